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

// The fields of the check count, or nothing when its format test fails.
std::optional<std::string> Fields(const Block& d0, const Block& d1, int c) {
  const auto a = [&](int i) { return static_cast<uint32_t>(d0[static_cast<size_t>(i)]); };
  const auto b = [&](int i) { return static_cast<uint32_t>(d1[static_cast<size_t>(i)]); };
  if (c == 12) {
    if ((b(1) & 7) * 4 + ((b(2) >> 2) & 3) != 5 || (b(2) & 1) != 0) return std::nullopt;
    const uint32_t value = (a(0) << 13) + (a(1) << 9) + a(2) * 32 + b(0) * 2 + ((b(1) >> 3) & 1);
    return Digits(value, 5) + Digits((b(2) >> 1) & 1, 1) + "0";
  }
  if (c == 8) {
    if (b(4) * 2 + ((b(5) >> 3) & 1) != 13 || (b(6) & 1) != 0) return std::nullopt;
    const uint32_t first =
        (a(0) << 23) + (a(1) << 19) + (a(2) << 15) + (a(3) << 11) + (a(4) << 7) + a(5) * 8 + ((a(6) >> 1) & 7);
    const uint32_t second = ((a(6) & 1) << 16) + (b(0) << 12) + (b(1) << 8) + (b(2) << 4) + b(3);
    const uint32_t third = (b(5) & 7) * 8 + ((b(6) >> 1) & 7);
    return Digits(first, 8) + Digits(second, 5) + Digits(third, 2) + "0";
  }
  const uint32_t g = (b(4) & 14) >> 1;
  const uint32_t head = ((b(1) & 1) << 11) + (b(2) << 7) + b(3) * 8 + g;
  const uint32_t wide = (a(0) << 23) + (a(1) << 19) + (a(2) << 15) + (a(3) << 11) + (a(4) << 7) + b(0) * 8;
  if ((b(4) & 1) != 0) {
    return "1" + Digits(head, 4) + Digits((a(3) << 11) + (a(4) << 7) + b(0) * 8 + ((b(1) >> 1) & 7), 5) +
           Digits((a(1) & 3) * 16 + a(2), 2) + Digits((a(0) & 7) * 4 + ((a(1) >> 2) & 3), 2) +
           Digits((a(0) >> 3) & 1, 1);
  }
  const uint32_t f = b(2) + ((b(1) & 1) << 4);
  if (f != 8) return "0" + Digits(head, 4) + Digits(wide + ((b(1) & 14) >> 1), 8);
  return Digits(wide + ((b(1) & 14) >> 1), 8) + Digits(b(3) * 8 + g, 3) + "0";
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
