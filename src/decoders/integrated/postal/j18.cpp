// The J18 four-state code: 75 bars (25 codewords) or a shortened 57 (19 codewords), no start or stop bars, codewords
// of three bars protected by twelve Reed-Solomon check words over GF(64). The thirteen data codewords give 78 bits
// of fields, printed as a 24-character text.
#include <algorithm>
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
constexpr int kCodewordBits = 6;

// A field of the data bits: count bits from position, most significant first.
struct BitField {
  int position;
  int count;
};
constexpr BitField kFormat{0, 4};
constexpr BitField kLettersHigh{4, 8};
constexpr BitField kFirstMarker{12, 6};
constexpr BitField kLettersLow{18, 8};
constexpr std::array<BitField, 3> kHexDigits{{{26, 4}, {30, 4}, {34, 4}}};
constexpr BitField kFirstChoiceField{38, 2};
constexpr BitField kNumberHigh{40, 20};  // the number form's twelve digits, with kNumberLow
constexpr BitField kDateAndTime{40, 16};
constexpr BitField kDateSerialHigh{56, 4};  // the date form's five digits, with kNumberLow
constexpr BitField kSecondMarker{60, 6};
constexpr BitField kLastChoiceField{66, 2};
constexpr BitField kNumberLow{68, 10};
constexpr int64_t kFirstMarkerValue = 22;
constexpr int64_t kSecondMarkerValue = 38;
constexpr int kNumberDigits = 12;
constexpr int kDateSerialDigits = 5;

// The date and time field: month, day and hour, then a tenth of the hour.
constexpr int64_t kMonthSpan = 5120;
constexpr int64_t kDaySpan = 160;
constexpr int64_t kHourSpan = 6;

// The 78 data bits, six a codeword, most significant first.
class DataBits {
 public:
  explicit DataBits(const std::array<int32_t, kBlock>& block) {
    for (int w = 0; w < kDataWords; ++w) {
      for (int b = 0; b < kCodewordBits; ++b) {
        bits_[static_cast<size_t>(kCodewordBits * w + b)] =
            (block[static_cast<size_t>(w)] >> (kCodewordBits - 1 - b)) & 1;
      }
    }
  }
  int64_t operator()(BitField field) const {
    int64_t v = 0;
    for (int i = field.position; i < field.position + field.count; ++i) v = 2 * v + bits_[static_cast<size_t>(i)];
    return v;
  }

 private:
  std::array<int, kCodewordBits * kDataWords> bits_{};
};

void Digits(std::string& text, int64_t value, int width) {
  std::string d(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i, value /= 10) d[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
  text += d;
}

int64_t Joined(const DataBits& bits, BitField high, BitField low) { return (bits(high) << low.count) + bits(low); }

// Three letters of base 40; false when one is beyond the alphabet.
bool AppendLetters(std::string& text, const DataBits& bits) {
  const int64_t v = Joined(bits, kLettersHigh, kLettersLow);
  const std::array<int64_t, 3> letters{v / 1600, v % 1600 / 40, v % 40};
  for (const int64_t l : letters) {
    if (l >= static_cast<int64_t>(kBase40.size())) return false;
    text += kBase40[static_cast<size_t>(l)];
  }
  return true;
}

// Month, day, hour and its tenth, then the serial; false when the date is no date.
bool AppendDate(std::string& text, const DataBits& bits) {
  const int64_t t = bits(kDateAndTime);
  const int64_t month = t / kMonthSpan + 1, day = t % kMonthSpan / kDaySpan, hour = t % kDaySpan / kHourSpan;
  if (month > 12 || day < 1 || day > 31 || hour >= 24) return false;
  Digits(text, month, 2);
  Digits(text, day, 2);
  Digits(text, hour, 2);
  Digits(text, t % kDaySpan - kHourSpan * hour, 1);
  Digits(text, Joined(bits, kDateSerialHigh, kNumberLow), kDateSerialDigits);
  return true;
}

std::optional<std::string> Text(const DataBits& bits) {
  if (bits(kFirstMarker) != kFirstMarkerValue || bits(kSecondMarker) != kSecondMarkerValue) return std::nullopt;
  const int64_t format = bits(kFormat);
  if (format != kDateFormat && format != kNumberFormat) return std::nullopt;
  std::string text = "J18";
  text += static_cast<char>('A' + format);
  if (!AppendLetters(text, bits)) return std::nullopt;
  for (const BitField digit : kHexDigits) text += kHex[static_cast<size_t>(bits(digit))];
  text += kFirstChoice[static_cast<size_t>(bits(kFirstChoiceField))];
  if (format == kNumberFormat) {
    Digits(text, Joined(bits, kNumberHigh, kNumberLow), kNumberDigits);
  } else if (!AppendDate(text, bits)) {
    return std::nullopt;
  }
  text += kLastChoice[static_cast<size_t>(bits(kLastChoiceField))];
  return text;
}

constexpr int kLeadingDataWords = 10;  // the symbol's first codewords; its last three complete the data
constexpr int kTrailingDataWords = kDataWords - kLeadingDataWords;
constexpr int kCodewordBars = 3;
constexpr int32_t kErased = -1;
constexpr int32_t kFullScore = 100;

// The codewords of the symbol from bar start in the order of the Reed-Solomon block: the data, then the check words;
// the short form's missing words erased.
std::array<int32_t, kBlock> Block(const IntgPostalStateList& list, int start, int words) {
  std::array<int32_t, kBlock> block{};
  block.fill(kErased);
  const auto at = [&](int c) { return list.Codeword(start + kCodewordBars * c); };
  int k = 0;
  for (int c = 0; c < kLeadingDataWords; ++c) block[static_cast<size_t>(k++)] = at(c);
  for (int c = words - kTrailingDataWords; c < words; ++c) block[static_cast<size_t>(k++)] = at(c);
  for (int c = kLeadingDataWords; c < words - kTrailingDataWords; ++c) block[static_cast<size_t>(k++)] = at(c);
  return block;
}

bool TryList(IntgPostalContext& ctx, const IntgPostalStateList& list, int words, bool turned) {
  const IntgGaloisField& gf = IntgGetGaloisField(IntgFieldId::Gf64);
  for (int start = 0; start <= list.length - kCodewordBars * words; ++start) {
    // The correction takes the block last word first.
    std::array<int32_t, kBlock> block = Block(list, start, words);
    std::reverse(block.begin(), block.end());
    const IntgRsOutcome outcome = IntgRsDecode(gf, block, kChecks);
    if (outcome.status < 0 || outcome.erasures > kChecks - 1) continue;
    std::reverse(block.begin(), block.end());
    const auto text = Text(DataBits(block));
    if (!text) continue;

    const bool shortForm = words == kShortForm;
    const int added = shortForm ? kMissingInShortForm : 0;
    const int damage = 2 * (outcome.status - outcome.erasures) + (outcome.erasures - added);
    const int room = shortForm ? kChecks - kMissingInShortForm : kChecks;
    IntgPostalReport(ctx, {.modifier = static_cast<uint8_t>(shortForm ? '6' : '7'),
                           .text = *text,
                           .orientation = turned ? 1U : 0U,
                           .details = IntgResultDetails::Sized({kFullScore - kFullScore * damage / room})});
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
