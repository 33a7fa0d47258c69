// The J18 four-state code: 75 bars (25 codewords) or a shortened 57 (19 codewords), no start or stop bars, codewords
// of three bars protected by twelve Reed-Solomon check words over GF(64). The thirteen data codewords give 78 bits
// of fields, printed as a 24-character text.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "decoders/integrated/core/math/reed_solomon.h"
#include "decoders/integrated/postal/postal_decoders.h"
#include "decoders/integrated/postal/report.h"
#include "decoders/integrated/postal/state_list.h"

namespace kestro {
namespace {

constexpr int kFillers = 12;
constexpr int kBlock = 25;
constexpr int kChecks = 12;
constexpr int kDataWords = kBlock - kChecks;
constexpr int kShortForm = 19;
constexpr int kMissingInShortForm = kBlock - kShortForm;

constexpr std::string_view kBase40 = "ZYXWVUTSRQPONMLKJIHGFEDCBA9876543210";
constexpr std::string_view kHex = "0123456789ABCDEF";
constexpr std::string_view kFirstChoice = "NLHU";
constexpr std::string_view kLastChoice = "TFDN";
constexpr int kDateFormat = 2;
constexpr int kNumberFormat = 3;

// The 78 data bits, six a codeword, most significant first.
class DataBits {
 public:
  explicit DataBits(const std::array<int32_t, kBlock>& block) {
    for (int w = 0; w < kDataWords; ++w) {
      for (int b = 5; b >= 0; --b) bits_[static_cast<size_t>(6 * w + 5 - b)] = (block[static_cast<size_t>(w)] >> b) & 1;
    }
  }
  int64_t operator()(int position, int count) const {
    int64_t v = 0;
    for (int i = position; i < position + count; ++i) v = 2 * v + bits_[static_cast<size_t>(i)];
    return v;
  }

 private:
  std::array<int, 6 * kDataWords> bits_{};
};

void Digits(std::string& text, int64_t value, int width) {
  std::string d(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i, value /= 10) d[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
  text += d;
}

std::optional<std::string> Text(const DataBits& bits) {
  if (bits(12, 6) != 22 || bits(60, 6) != 38) return std::nullopt;
  const int64_t format = bits(0, 4);
  if (format != kDateFormat && format != kNumberFormat) return std::nullopt;
  std::string text = "J18";
  text += static_cast<char>('A' + format);
  const int64_t v = bits(4, 8) * 256 + bits(18, 8);
  const std::array<int64_t, 3> letters{v / 1600, v % 1600 / 40, v % 40};
  for (const int64_t l : letters) {
    if (l >= static_cast<int64_t>(kBase40.size())) return std::nullopt;
    text += kBase40[static_cast<size_t>(l)];
  }
  for (const int at : {26, 30, 34}) text += kHex[static_cast<size_t>(bits(at, 4))];
  text += kFirstChoice[static_cast<size_t>(bits(38, 2))];
  if (format == kNumberFormat) {
    Digits(text, bits(40, 20) * 1024 + bits(68, 10), 12);
  } else {
    const int64_t t = bits(40, 16);
    const int64_t month = t / 5120 + 1, day = t % 5120 / 160, hour = t % 160 / 6;
    if (month > 12 || day < 1 || day > 31 || hour >= 24) return std::nullopt;
    Digits(text, month, 2);
    Digits(text, day, 2);
    Digits(text, hour, 2);
    Digits(text, t % 160 - 6 * hour, 1);
    Digits(text, bits(56, 4) * 1024 + bits(68, 10), 5);
  }
  text += kLastChoice[static_cast<size_t>(bits(66, 2))];
  return text;
}

// The codewords of the symbol from bar s in the order of the Reed-Solomon block; the short form's missing words
// erased.
std::array<int32_t, kBlock> Block(const IntgPostalStateList& list, int s, int words) {
  std::array<int32_t, kBlock> block{};
  block.fill(-1);
  const auto at = [&](int c) { return list.Codeword(s + 3 * c); };
  int k = 0;
  for (int c = 0; c < 10; ++c) block[static_cast<size_t>(k++)] = at(c);
  for (int c = words - 3; c < words; ++c) block[static_cast<size_t>(k++)] = at(c);
  for (int c = 10; c < words - 3; ++c) block[static_cast<size_t>(k++)] = at(c);
  return block;
}

bool TryList(IntgPostalContext& ctx, const IntgPostalStateList& list, int words, bool turned) {
  const IntgGaloisField& gf = IntgGetGaloisField(IntgFieldId::Gf64);
  for (int s = 0; s <= list.length - 3 * words; ++s) {
    const std::array<int32_t, kBlock> block = Block(list, s, words);
    std::array<int32_t, kBlock> reversed{};
    for (int i = 0; i < kBlock; ++i) reversed[static_cast<size_t>(i)] = block[static_cast<size_t>(kBlock - 1 - i)];
    const IntgRsOutcome outcome = IntgRsDecode(gf, reversed, kChecks);
    if (outcome.status < 0 || outcome.erasures > kChecks - 1) continue;
    std::array<int32_t, kBlock> corrected{};
    for (int i = 0; i < kBlock; ++i) corrected[static_cast<size_t>(i)] = reversed[static_cast<size_t>(kBlock - 1 - i)];
    const auto text = Text(DataBits(corrected));
    if (!text) continue;

    const bool shortForm = words == kShortForm;
    const int added = shortForm ? kMissingInShortForm : 0;
    const int damage = 2 * (outcome.status - outcome.erasures) + (outcome.erasures - added);
    const int room = shortForm ? kChecks - kMissingInShortForm : kChecks;
    IntgPostalReport(ctx, {.modifier = static_cast<uint8_t>(shortForm ? '6' : '7'),
                           .text = *text,
                           .orientation = turned ? 1U : 0U,
                           .details = IntgResultDetails::Sized({100 - 100 * damage / room})});
    return true;
  }
  return false;
}

}  // namespace

void IntgDecodeJ18(IntgPostalContext& ctx) {
  const IntgPostalStateList list = IntgTrimmedStates(ctx.bars, kFillers);
  if (list.length == 0) return;
  const IntgPostalStateList turned = list.Turned();
  for (const int words : {kBlock, kShortForm}) {
    if (TryList(ctx, list, words, false) || TryList(ctx, turned, words, true)) return;
  }
}

}  // namespace kestro
