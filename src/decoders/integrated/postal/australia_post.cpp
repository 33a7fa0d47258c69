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
constexpr std::array<IntgFourStateLayout, 3> kLayouts{{{11, kCheckWords}, {16, kCheckWords}, {21, kCheckWords}}};

// The format control code's digits and the delivery point identifier, from bar pairs; customer information also
// from bar triples.
constexpr std::string_view kNTable = "012?345?678?9???";
constexpr std::string_view kCTable = "ABC DEF#GHIabcdeJKLfMNOgPQRhijklSTUmVWXnYZ0opqrs123t456u789vwxyz";

constexpr int kFccFirstBar = 2;
constexpr int kDpidFirstBar = 6;
constexpr int kDpidDigits = 8;
constexpr int kCustomerFirstBar = 22;

using States = std::array<int32_t, kIntgFourStateMostBars>;

int Fcc(std::string_view digits) { return (digits[0] - '0') * 10 + (digits[1] - '0'); }

bool FccFitsLength(int fcc, int bars) {
  switch (bars) {
    case 37:
      return (fcc >= 1 && fcc <= 32) || (fcc >= 34 && fcc <= 37) || fcc == 45 || fcc == 92;
    case 52:
      return fcc == 0 || fcc == 33 || (fcc >= 38 && fcc <= 43) || (fcc >= 46 && fcc <= 61) || fcc == 72;
    default:
      return fcc == 0 || fcc == 44 || (fcc >= 62 && fcc <= 99 && fcc != 72 && fcc != 92);
  }
}

char PairDigit(const States& s, int first) {
  return kNTable[static_cast<size_t>(4 * s[static_cast<size_t>(first)] + s[static_cast<size_t>(first + 1)])];
}

// The format control code must suit the symbol's length, and the delivery point identifier be digits.
bool Acceptable(const IntgFourStateCandidate& c) {
  const char high = PairDigit(c.corrected, kFccFirstBar);
  const char low = PairDigit(c.corrected, kFccFirstBar + 2);
  if (high == '?' || low == '?') return false;
  const char fcc[] = {high, low};
  if (!FccFitsLength(Fcc(std::string_view(fcc, 2)), c.bars)) return false;
  for (int d = 0; d < kDpidDigits; ++d) {
    if (PairDigit(c.corrected, kDpidFirstBar + 2 * d) == '?') return false;
  }
  return true;
}

std::string Text(const IntgFourStateCandidate& c) {
  const IntgSettings& settings = IntgEngineSettings();
  std::string text;
  const auto& s = c.corrected;
  const int n = c.bars;
  if (settings.On(IntgSetting::AusPostRawBars)) {
    for (int i = 0; i < n; ++i) text += static_cast<char>('0' + s[static_cast<size_t>(i)]);
    return text;
  }
  text += PairDigit(s, kFccFirstBar);
  text += PairDigit(s, kFccFirstBar + 2);
  if (text == "00" && !settings.On(IntgSetting::AusPostReportFcc0)) return {};
  text += ',';
  for (int d = 0; d < kDpidDigits; ++d) text += PairDigit(s, kDpidFirstBar + 2 * d);
  if (n > 37) {
    text += ',';
    const int last = n - 15;  // the customer information runs to here
    const int32_t form = settings[IntgSetting::AusPostCustomerInfo];
    if (form == 1) {
      for (int i = kCustomerFirstBar; i + 1 <= last; i += 2) text += PairDigit(s, i);
    } else if (form == 2) {
      for (int i = kCustomerFirstBar; i + 2 <= last; i += 3) text += kCTable[static_cast<size_t>(IntgCodewordAt(s, i))];
    } else {
      for (int i = kCustomerFirstBar; i <= last; ++i) text += static_cast<char>('0' + s[static_cast<size_t>(i)]);
    }
  }
  if (settings.On(IntgSetting::AusPostAppendParity)) {
    text += ',';
    for (int w = 0; w < kCheckWords; ++w) {
      const int32_t v = IntgCodewordAt(s, n - 2 - 3 * kCheckWords + 3 * w);
      if (w > 0) text += ' ';
      text += static_cast<char>('0' + v / 10);
      text += static_cast<char>('0' + v % 10);
    }
  }
  return text;
}

}  // namespace

void IntgDecodeAustraliaPost(IntgPostalContext& ctx) {
  const IntgPostalStateList states = IntgTrimmedStates(ctx.bars, kFillerBars);
  if (states.length == 0) return;
  IntgFourStateSearch search(kLayouts, Acceptable);
  search.Run(states, false);
  search.Run(states.Turned(), true);
  const IntgFourStateCandidate* best = search.Winner();
  if (best == nullptr) return;
  const std::string text = Text(*best);
  if (text.empty()) return;
  // The record's size says 208 bytes, room for a byte a bar that the host does not read; only the bar count is kept.
  IntgPostalReport(ctx, {.modifier = '2',
                         .text = text,
                         .orientation = best->turned ? 1U : 0U,
                         .details = IntgResultDetails({208, best->bars})});
}

}  // namespace kestro
