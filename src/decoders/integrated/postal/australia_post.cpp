// The Australia Post customer barcodes of 37, 52 and 67 bars: start and stop bars, codewords of three bars corrected
// by a Reed-Solomon code over GF(64) with four check words. Every start and codeword count is tried in both reading
// directions; the best candidate is reported when it is clearly ahead of the next.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "decoders/integrated/core/math/reed_solomon.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/session/settings.h"
#include "decoders/integrated/postal/postal_decoders.h"
#include "decoders/integrated/postal/report.h"

namespace kestro {
namespace {

constexpr int32_t kFiller = 4;  // a state beyond the measured bars
constexpr int kFillerBars = 5;
constexpr std::array<int32_t, 5> kTurnedState{0, 2, 1, 3, 4};
constexpr int kMostBars = 200;
constexpr int kCheckWords = 4;
constexpr std::array<int, 3> kCodewordCounts{11, 16, 21};                    // 37, 52 and 67 bars
constexpr std::array<int32_t, 2> kFrame{kIntgBarAscender, kIntgBarTracker};  // start and stop bars alike

// The format control code's digits and the delivery point identifier, from bar pairs; customer information also
// from bar triples.
constexpr std::string_view kNTable = "012?345?678?9???";
constexpr std::string_view kCTable = "ABC DEF#GHIabcdeJKLfMNOgPQRhijklSTUmVWXnYZ0opqrs123t456u789vwxyz";
constexpr std::array<int32_t, 4> kDifferenceWeight{0, 1, 1, 2};  // by read state XOR corrected state

constexpr int kFccFirstBar = 2;
constexpr int kDpidFirstBar = 6;
constexpr int kDpidDigits = 8;
constexpr int kCustomerFirstBar = 22;

constexpr int32_t kNoScore = -1000000;
constexpr int32_t kLeastScore = -1000;
constexpr int32_t kLeastLead = 29;

struct Candidate {
  int mismatches = 0;
  int fillerMismatches = 0;
  int32_t differences = 0;
  int fillersInData = 0;
  int32_t score = kNoScore;
  int bars = 0;
  std::array<int32_t, kMostBars> read{};
  std::array<int32_t, kMostBars> corrected{};
  bool turned = false;
};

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

char PairDigit(const std::array<int32_t, kMostBars>& s, int first) {
  return kNTable[static_cast<size_t>(4 * s[static_cast<size_t>(first)] + s[static_cast<size_t>(first + 1)])];
}
int32_t Triple(const std::array<int32_t, kMostBars>& s, int first) {
  return 16 * s[static_cast<size_t>(first)] + 4 * s[static_cast<size_t>(first + 1)] + s[static_cast<size_t>(first + 2)];
}

struct Search {
  const IntgGaloisField& gf = IntgGetGaloisField(IntgFieldId::Gf64);
  Candidate best;
  Candidate second;

  void Offer(const Candidate& c) {
    if (c.score > best.score) {
      second = best;
      best = c;
    } else if (c.score > second.score) {
      second = c;
    }
  }

  void Run(const std::array<int32_t, kMostBars>& states, int length, bool turned) {
    for (const int words : kCodewordCounts) {
      const int n = 3 * words + 4;
      for (int s = 0; s + n <= length; ++s) Try(states, s, words, turned);
    }
  }

  void Try(const std::array<int32_t, kMostBars>& states, int s, int words, bool turned) {
    const int n = 3 * words + 4;
    Candidate c;
    c.bars = n;
    c.turned = turned;
    std::copy_n(states.begin() + s, n, c.read.begin());
    for (const int at : {0, n - 2}) {
      for (int k = 0; k < 2; ++k) {
        const int32_t state = c.read[static_cast<size_t>(at + k)];
        if (state == kFrame[static_cast<size_t>(k)]) continue;
        if (state == kFiller) {
          ++c.fillerMismatches;
        } else {
          ++c.mismatches;
        }
      }
    }
    if (c.fillerMismatches + 2 * c.mismatches > 2) return;

    std::array<int32_t, 32> codewords{};
    for (int w = 0; w < words; ++w) {
      const int first = 2 + 3 * w;
      const bool erased =
          std::any_of(c.read.begin() + first, c.read.begin() + first + 3, [](int32_t v) { return v == kFiller; });
      codewords[static_cast<size_t>(words - 1 - w)] = erased ? -1 : Triple(c.read, first);
    }
    if (IntgRsDecode(gf, std::span(codewords).first(static_cast<size_t>(words)), kCheckWords).status < 0) return;

    c.corrected[0] = kFrame[0];
    c.corrected[1] = kFrame[1];
    for (int w = 0; w < words; ++w) {
      const int32_t v = codewords[static_cast<size_t>(words - 1 - w)];
      c.corrected[static_cast<size_t>(2 + 3 * w)] = (v >> 4) & 3;
      c.corrected[static_cast<size_t>(3 + 3 * w)] = (v >> 2) & 3;
      c.corrected[static_cast<size_t>(4 + 3 * w)] = v & 3;
    }
    c.corrected[static_cast<size_t>(n - 2)] = kFrame[0];
    c.corrected[static_cast<size_t>(n - 1)] = kFrame[1];

    const char high = PairDigit(c.corrected, kFccFirstBar);
    const char low = PairDigit(c.corrected, kFccFirstBar + 2);
    if (high == '?' || low == '?') return;
    const char fcc[] = {high, low};
    if (!FccFitsLength(Fcc(std::string_view(fcc, 2)), n)) return;
    for (int d = 0; d < kDpidDigits; ++d) {
      if (PairDigit(c.corrected, kDpidFirstBar + 2 * d) == '?') return;
    }
    for (int i = 2; i <= n - 3; ++i) {
      const int32_t r = c.read[static_cast<size_t>(i)];
      if (r == kFiller) {
        ++c.fillersInData;
      } else {
        c.differences += kDifferenceWeight[static_cast<size_t>((r ^ c.corrected[static_cast<size_t>(i)]) & 3)];
      }
    }
    c.score = 100 - 20 * c.mismatches - 10 * c.fillerMismatches - 10 * c.differences - 5 * c.fillersInData;
    Offer(c);
  }
};

std::string Text(const Candidate& c) {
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
      for (int i = kCustomerFirstBar; i + 2 <= last; i += 3) text += kCTable[static_cast<size_t>(Triple(s, i))];
    } else {
      for (int i = kCustomerFirstBar; i <= last; ++i) text += static_cast<char>('0' + s[static_cast<size_t>(i)]);
    }
  }
  if (settings.On(IntgSetting::AusPostAppendParity)) {
    text += ',';
    for (int w = 0; w < kCheckWords; ++w) {
      const int32_t v = Triple(s, n - 2 - 3 * kCheckWords + 3 * w);
      if (w > 0) text += ' ';
      text += static_cast<char>('0' + v / 10);
      text += static_cast<char>('0' + v % 10);
    }
  }
  return text;
}

}  // namespace

void IntgDecodeAustraliaPost(IntgPostalContext& ctx) {
  const IntgPostalBars& bars = ctx.bars;
  int first = 0, last = bars.count - 1;
  while (first <= last && bars.weakClass[static_cast<size_t>(first)] == 1) ++first;
  while (last >= first && bars.weakClass[static_cast<size_t>(last)] == 1) --last;
  const int kept = last - first + 1;
  if (kept <= 0 || kept + 2 * kFillerBars > kMostBars) return;

  std::array<int32_t, kMostBars> states{};
  std::fill(states.begin(), states.end(), kFiller);
  for (int i = 0; i < kept; ++i)
    states[static_cast<size_t>(kFillerBars + i)] = bars.state[static_cast<size_t>(first + i)];
  const int length = kept + 2 * kFillerBars;
  std::array<int32_t, kMostBars> turned{};
  for (int i = 0; i < length; ++i)
    turned[static_cast<size_t>(i)] = kTurnedState[static_cast<size_t>(states[static_cast<size_t>(length - 1 - i)])];

  Search search;
  search.Run(states, length, false);
  search.Run(turned, length, true);
  if (search.best.score < kLeastScore || search.best.score <= search.second.score + kLeastLead) return;

  const std::string text = Text(search.best);
  if (text.empty()) return;
  // The record's size says 208 bytes, room for a byte a bar that the host does not read; only the bar count is kept.
  IntgPostalReport(ctx, {.modifier = '2',
                         .text = text,
                         .orientation = search.best.turned ? 1U : 0U,
                         .details = IntgResultDetails({208, search.best.bars})});
}

}  // namespace kestro
