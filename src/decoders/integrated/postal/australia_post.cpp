// The Australia Post customer barcodes of 37, 52 and 67 bars: start and stop bars, codewords of three bars corrected
// by a Reed-Solomon code over GF(64) with four check words. Every start and codeword count is tried in both reading
// directions; the best candidate is reported when it is clearly ahead of the next.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/session/settings.h"
#include "decoders/integrated/postal/four_state_search.h"
#include "decoders/integrated/postal/postal_decoders.h"
#include "decoders/integrated/postal/report.h"

namespace kestro {
namespace {

constexpr int kFillerBars = 5;
constexpr int kCheckWords = 4;
// The result record's size says a byte a bar that the host does not read; only the bar count is kept.
constexpr int32_t kRecordBytes = 208;
constexpr std::array<IntgFourStateLayout, 3> kLayouts{{{11, kCheckWords}, {16, kCheckWords}, {21, kCheckWords}}};

// The format control code's digits and the delivery point identifier are bar pairs; customer information may also be
// read as bar triples, through the shared character table.
constexpr std::string_view kPairDigits = "012?345?678?9???";
constexpr char kNoDigit = '?';

constexpr int kFccFirstBar = 2;
constexpr int kDpidFirstBar = 6;
constexpr int kDpidDigits = 8;
constexpr int kCustomerFirstBar = 22;
constexpr int kBarsAfterCustomer = kIntgFourStateCodewordBars * kCheckWords + kIntgFourStateFrameBars;

// The symbol lengths; the shortest carries no customer information.
constexpr int kStandardBars = 37;
constexpr int kCustomer2Bars = 52;

// How the customer information is written, as the setting selects.
constexpr int32_t kCustomerAsDigits = 1;      // from bar pairs
constexpr int32_t kCustomerAsCharacters = 2;  // from bar triples
// Any other value writes every bar as its state.

using States = std::array<int32_t, kIntgFourStateMostBars>;

bool FccFitsLength(int fcc, int bars) {
  switch (bars) {
    case kStandardBars:
      return (fcc >= 1 && fcc <= 32) || (fcc >= 34 && fcc <= 37) || fcc == 45 || fcc == 92;
    case kCustomer2Bars:
      return fcc == 0 || fcc == 33 || (fcc >= 38 && fcc <= 43) || (fcc >= 46 && fcc <= 61) || fcc == 72;
    default:
      return fcc == 0 || fcc == 44 || (fcc >= 62 && fcc <= 99 && fcc != 72 && fcc != 92);
  }
}

char PairDigit(const States& s, int first) {
  return kPairDigits[static_cast<size_t>(4 * s[static_cast<size_t>(first)] + s[static_cast<size_t>(first + 1)])];
}

char BarDigit(int32_t state) { return static_cast<char>('0' + state); }

// The format control code must suit the symbol's length, and the delivery point identifier be digits.
bool Acceptable(const IntgFourStateCandidate& c) {
  const char high = PairDigit(c.corrected, kFccFirstBar);
  const char low = PairDigit(c.corrected, kFccFirstBar + 2);
  if (high == kNoDigit || low == kNoDigit) return false;
  if (!FccFitsLength(10 * (high - '0') + (low - '0'), c.bars)) return false;
  for (int d = 0; d < kDpidDigits; ++d) {
    if (PairDigit(c.corrected, kDpidFirstBar + 2 * d) == kNoDigit) return false;
  }
  return true;
}

void AppendCustomerInformation(std::string& text, const States& s, int bars, int32_t form) {
  const int last = bars - kBarsAfterCustomer - 1;
  if (form == kCustomerAsDigits) {
    for (int i = kCustomerFirstBar; i + 1 <= last; i += 2) text += PairDigit(s, i);
  } else if (form == kCustomerAsCharacters) {
    for (int i = kCustomerFirstBar; i + 2 <= last; i += kIntgFourStateCodewordBars) {
      text += kIntgFourStateCharacters[static_cast<size_t>(IntgCodewordAt(s, i))];
    }
  } else {
    for (int i = kCustomerFirstBar; i <= last; ++i) text += BarDigit(s[static_cast<size_t>(i)]);
  }
}

// The check words as two-digit numbers, separated by blanks.
void AppendCheckWords(std::string& text, const States& s, int bars) {
  const int first = bars - kIntgFourStateFrameBars - kIntgFourStateCodewordBars * kCheckWords;
  for (int w = 0; w < kCheckWords; ++w) {
    const int32_t v = IntgCodewordAt(s, first + kIntgFourStateCodewordBars * w);
    if (w > 0) text += ' ';
    text += static_cast<char>('0' + v / 10);
    text += static_cast<char>('0' + v % 10);
  }
}

std::string Text(const IntgFourStateCandidate& c) {
  const IntgSettings& settings = IntgEngineSettings();
  std::string text;
  const States& s = c.corrected;
  if (settings.On(IntgSetting::AusPostRawBars)) {
    for (int i = 0; i < c.bars; ++i) text += BarDigit(s[static_cast<size_t>(i)]);
    return text;
  }
  text += PairDigit(s, kFccFirstBar);
  text += PairDigit(s, kFccFirstBar + 2);
  if (text == "00" && !settings.On(IntgSetting::AusPostReportFcc0)) return {};
  text += ',';
  for (int d = 0; d < kDpidDigits; ++d) text += PairDigit(s, kDpidFirstBar + 2 * d);
  if (c.bars > kStandardBars) {
    text += ',';
    AppendCustomerInformation(text, s, c.bars, settings[IntgSetting::AusPostCustomerInfo]);
  }
  if (settings.On(IntgSetting::AusPostAppendParity)) {
    text += ',';
    AppendCheckWords(text, s, c.bars);
  }
  return text;
}

}  // namespace

void IntgDecodeAustraliaPost(IntgPostalContext& ctx) {
  const IntgPostalStateList states = IntgTrimmedStates(ctx.bars, kFillerBars);
  if (states.length == 0) return;
  IntgFourStateSearch search(kLayouts, Acceptable);
  const IntgFourStateCandidate* best = search.FindBest(states);
  if (best == nullptr) return;
  const std::string text = Text(*best);
  if (text.empty()) return;
  IntgPostalReport(ctx, {.modifier = '2',
                         .text = text,
                         .orientation = best->turned ? 1U : 0U,
                         .details = IntgResultDetails({kRecordBytes, best->bars})});
}

}  // namespace kestro
