// The interleaved GF(16) four-state code: 64 bars, a full and a tracker bar at each end around 30 bar pairs, each
// pair a 4-bit symbol, the pairs alternating between two Reed-Solomon blocks of 15 symbols. The blocks' check count
// (12, 10 or 8) is found by trying; the candidates of both reading directions compete, and the best is reported.
#include <array>
#include <optional>
#include <span>
#include <string>

#include "decoders/integrated/core/math/reed_solomon.h"
#include "decoders/integrated/postal/postal_decoders.h"
#include "decoders/integrated/postal/report.h"
#include "decoders/integrated/postal/state_list.h"

namespace kestro {
namespace {

constexpr int kFillers = 11;
constexpr int kBars = 64;
constexpr int kBlockSymbols = 15;
constexpr int32_t kErased = 16;
constexpr int32_t kWeakSymbol = 17;
constexpr std::array<int, 3> kCheckCounts{12, 10, 8};

using Block = std::array<int32_t, kBlockSymbols>;

struct Candidate {
  int checks = 0;
  int32_t score = -1;
  std::string text;
  bool turned = false;
};

int32_t PairSymbol(const IntgPostalStateList& list, int first) {
  const int32_t a = list.State(first), b = list.State(first + 1);
  if (a == kIntgFillerState || b == kIntgFillerState) return kErased;
  if (list.Weak(first) == 1 || list.Weak(first + 1) == 1) return kWeakSymbol;
  return 15 - 4 * a - b;
}

// Corrects one block with c check symbols; its score, or nothing.
std::optional<int32_t> CorrectBlock(Block& block, int c) {
  int erasures = 0, weak = 0;
  std::array<int32_t, kBlockSymbols> words{};
  for (int i = 0; i < kBlockSymbols; ++i) {
    const int32_t v = block[static_cast<size_t>(i)];
    erasures += v == kErased ? 1 : 0;
    weak += v == kWeakSymbol ? 1 : 0;
    words[static_cast<size_t>(kBlockSymbols - 1 - i)] = v >= kErased ? -1 : v;
  }
  if (erasures + 2 * weak >= c) return std::nullopt;
  const IntgRsOutcome outcome = IntgRsDecode(IntgGetGaloisField(IntgFieldId::Postal), words, c);
  if (outcome.status < 0 || outcome.erasures + 2 * outcome.status >= c) return std::nullopt;
  for (int i = 0; i < kBlockSymbols; ++i)
    block[static_cast<size_t>(i)] = words[static_cast<size_t>(kBlockSymbols - 1 - i)];
  return 100 - 100 * (outcome.erasures + 2 * outcome.status) / c;
}

std::string Digits(uint32_t value, int width) {
  std::string d(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i, value /= 10) d[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
  return d;
}

// The corrected data symbols as one bit string: block 0's first, then block 1's, each symbol most significant bit
// first. The fields of every check count are runs of it.
class DataBits {
 public:
  DataBits(const Block& first, const Block& second, int checks) : first_(first), second_(second) {
    symbols_ = kBlockSymbols - checks;
  }
  uint32_t operator()(int position, int count) const {
    uint32_t v = 0;
    for (int i = position; i < position + count; ++i) v = 2 * v + Bit(i);
    return v;
  }

 private:
  uint32_t Bit(int i) const {
    const int symbol = i / kSymbolBits;
    const Block& block = symbol < symbols_ ? first_ : second_;
    const int32_t value = block[static_cast<size_t>(symbol < symbols_ ? symbol : symbol - symbols_)];
    return static_cast<uint32_t>(value >> (kSymbolBits - 1 - i % kSymbolBits)) & 1;
  }

  static constexpr int kSymbolBits = 4;
  const Block& first_;
  const Block& second_;
  int symbols_ = 0;
};

// A field of the data bits, count bits from position.
struct BitField {
  int position;
  int count;
};

// The fields of the check count, or nothing when its format test fails.
std::optional<std::string> Fields(const Block& d0, const Block& d1, int c) {
  const DataBits data(d0, d1, c);
  const auto bits = [&](BitField field) { return data(field.position, field.count); };
  if (c == 12) {
    constexpr BitField kValue{0, 17}, kFormat{17, 5}, kDigit{22, 1}, kZero{23, 1};
    if (bits(kFormat) != 5 || bits(kZero) != 0) return std::nullopt;
    return Digits(bits(kValue), 5) + Digits(bits(kDigit), 1) + "0";
  }
  if (c == 8) {
    constexpr BitField kFirst{0, 27}, kSecond{27, 17}, kFormat{44, 5}, kThird{49, 6}, kZero{55, 1};
    if (bits(kFormat) != 13 || bits(kZero) != 0) return std::nullopt;
    return Digits(bits(kFirst), 8) + Digits(bits(kSecond), 5) + Digits(bits(kThird), 2) + "0";
  }
  // Ten check symbols: three layouts, told apart by the last bit and, when it is clear, by the five bits of kForm.
  constexpr BitField kWide{0, 27}, kHead{27, 12}, kForm{27, 5}, kTail{32, 7}, kOdd{39, 1};
  if (bits(kOdd) != 0) {
    constexpr BitField kMiddle{12, 15}, kSecond{6, 6}, kFirst{1, 5}, kLead{0, 1};
    return "1" + Digits(bits(kHead), 4) + Digits(bits(kMiddle), 5) + Digits(bits(kSecond), 2) +
           Digits(bits(kFirst), 2) + Digits(bits(kLead), 1);
  }
  if (bits(kForm) != 8) return "0" + Digits(bits(kHead), 4) + Digits(bits(kWide), 8);
  return Digits(bits(kWide), 8) + Digits(bits(kTail), 3) + "0";
}

class Collector {
 public:
  void Offer(const Candidate& c) {
    if (!best_ || c.score > best_->score || (c.score == best_->score && c.checks > best_->checks)) {
      best_ = c;
      ambiguous_ = false;
    } else if (c.score == best_->score && c.checks == best_->checks) {
      ambiguous_ = true;
    }
  }
  const Candidate* Winner() const { return best_ && !ambiguous_ ? &*best_ : nullptr; }

 private:
  std::optional<Candidate> best_;
  bool ambiguous_ = false;
};

void Search(const IntgPostalStateList& list, bool turned, Collector& out) {
  for (int s = 0; s < list.length - (kBars - 1); ++s) {
    const auto wrong = [&](int i, int32_t expected) { return list.Filler(i) || list.State(i) != expected; };
    const int startWrong = (wrong(s, kIntgBarFull) ? 1 : 0) + (wrong(s + 1, kIntgBarTracker) ? 1 : 0);
    const int endWrong = (wrong(s + 62, kIntgBarTracker) ? 1 : 0) + (wrong(s + 63, kIntgBarFull) ? 1 : 0);
    const bool startGood = startWrong == 0 && list.Filler(s - 1);
    const bool endGood = endWrong == 0 && list.Filler(s + 64);
    if (!(startGood && endGood) && !(startGood && endWrong == 1) && !(endGood && startWrong == 1)) continue;

    Block d0{}, d1{};
    for (int i = 0; i < kBlockSymbols; ++i) {
      d0[static_cast<size_t>(i)] = PairSymbol(list, s + 2 + 4 * i);
      d1[static_cast<size_t>(i)] = PairSymbol(list, s + 4 + 4 * i);
    }
    for (const int c : kCheckCounts) {
      Block b0 = d0, b1 = d1;
      const auto s0 = CorrectBlock(b0, c);
      if (!s0) continue;
      const auto s1 = CorrectBlock(b1, c);
      if (!s1) continue;
      const auto text = Fields(b0, b1, c);
      if (!text) continue;
      out.Offer({c, std::min(*s0, *s1), *text, turned});
    }
  }
}

}  // namespace

void IntgDecodeInterleavedCode(IntgPostalContext& ctx) {
  const IntgPostalStateList list = IntgTrimmedStates(ctx.bars, kFillers);
  if (list.length == 0) return;
  Collector collector;
  Search(list, false, collector);
  Search(list.Turned(), true, collector);
  const Candidate* best = collector.Winner();
  if (best == nullptr) return;
  IntgPostalReport(ctx, {.modifier = 'G',
                         .text = best->text,
                         .orientation = best->turned ? 1U : 0U,
                         .details = IntgResultDetails::Sized({best->score})});
}

}  // namespace kestro
