// The four-state codes on the RM4SCC character set: four bars a character, two of them with an ascender (the row)
// and two with a descender (the column). RM4SCC adds a start bar, a check character and a stop bar, and its rows and
// columns are each decoded as the best string meeting the check; KIX has neither and is checked by the form of its
// text.
#include <array>
#include <string>
#include <string_view>

#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/session/settings.h"
#include "decoders/integrated/postal/postal_decoders.h"
#include "decoders/integrated/postal/report.h"
#include "decoders/integrated/postal/trellis.h"

namespace kestro {
namespace {

constexpr int kBarsPerCharacter = 4;
constexpr int kValues = 6;  // rows, and columns
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool ReachesTop(int32_t state) { return state == kIntgBarFull || state == kIntgBarAscender; }
bool ReachesBottom(int32_t state) { return state == kIntgBarFull || state == kIntgBarDescender; }

// A bar of the quiet zone: a weak minimum that reaches neither zone.
bool Weak(const IntgPostalBars& bars, int i) { return bars.weakClass[static_cast<size_t>(i)] == 1; }
bool QuietBar(const IntgPostalBars& bars, int i) {
  return Weak(bars, i) && bars.state[static_cast<size_t>(i)] == kIntgBarTracker;
}
int32_t State(const IntgPostalBars& bars, int i) { return bars.state[static_cast<size_t>(i)]; }
// KIX has no check character, so a code cut off at the end of the strip, or at a tracker bar too faint to count,
// would read short: the blank beside it must be a weak tracker bar with a weak bar beyond it.
bool BlankBeside(const IntgPostalBars& bars, int next, int beyond) {
  return QuietBar(bars, next) && Weak(bars, beyond);
}
int WeakCount(const IntgPostalBars& bars, int from, int to) {
  int n = 0;
  for (int i = from; i <= to; ++i) n += Weak(bars, i) ? 1 : 0;
  return n;
}

// --- RM4SCC ---------------------------------------------------------------------------------------------------------

constexpr int kShortestRm4scc = 18;  // bars: three characters and the check
constexpr int kLongestRm4scc = 86;
constexpr int32_t kLeastScorePerCharacter = 120;
constexpr float kCheckedShare = 0.97f;
constexpr int kRelaxedEnds = 9;  // bars from the line's end where a relaxed search looks for the symbol's end

enum class Zone { Rows, Columns };

// The score of each row (or column) value for a character whose four margins are m.
int32_t ValueScore(int value, const std::array<int32_t, 4>& m) {
  switch (value) {
    case 0:
      return m[2] + m[3] - m[0] - m[1];
    case 1:
      return m[0] + m[1] - m[2] - m[3];
    case 2:
      return m[0] + m[2] - m[1] - m[3];
    case 3:
      return m[0] + m[3] - m[1] - m[2];
    case 4:
      return m[1] + m[2] - m[0] - m[3];
    default:
      return m[1] + m[3] - m[0] - m[2];
  }
}

struct Rm4sccReader {
  IntgPostalContext& ctx;
  const IntgPostalBars& bars = ctx.bars;
  IntgCyclicTrellis trellis;
  int successes = 0;
  std::string text;
  bool turned = false;

  // The row or column values of the data characters of the n-bar candidate after bar s, or nothing.
  bool DecodeLine(int s, int n, Zone zone, bool turnedRead, std::array<int32_t, kIntgTrellisMostPositions>& out) {
    const bool top = (zone == Zone::Rows) != turnedRead;
    const int characters = (n - 2) / kBarsPerCharacter;
    const auto margin = [&](int k) {
      const auto bar = static_cast<size_t>(turnedRead ? s + n - 1 - k : s + 2 + k);
      return top ? bars.topMargin[bar] : bars.bottomMargin[bar];
    };
    trellis.modulus = kValues;
    trellis.length = characters;
    for (int c = 0; c < characters; ++c) {
      std::array<int32_t, 4> m{};
      for (int k = 0; k < kBarsPerCharacter; ++k) m[static_cast<size_t>(k)] = margin(c * kBarsPerCharacter + k);
      for (int v = 0; v < kValues; ++v) {
        // The check character's scores are mirrored, so that the check becomes a sum of 0.
        const int scored = c == characters - 1 && v > 0 ? kValues - v : v;
        trellis.score[static_cast<size_t>(c)][static_cast<size_t>(v)] = ValueScore(scored, m);
      }
    }
    IntgTrellisBestPath(trellis);
    const int32_t bestAny = trellis.BestAny();
    const int32_t best = trellis.BestChecked();
    const int32_t second = trellis.SecondChecked();
    if (bestAny < kLeastScorePerCharacter * characters) return false;
    if (best < static_cast<int32_t>(kCheckedShare * static_cast<float>(bestAny))) return false;
    if (int64_t{1000} * second > int64_t{best} * ((1000 * characters - 500) / characters)) return false;
    if (IntgEngineSettings()[IntgSetting::Rm4sccStrictSecondBest] > 0 &&
        second > static_cast<int32_t>(kCheckedShare * static_cast<float>(best))) {
      return false;
    }
    IntgTrellisReadPath(trellis);
    out = trellis.values;
    return true;
  }

  // Counts a candidate that decodes; keeps the text of the first.
  void Try(int s, int n, bool turnedRead) {
    std::array<int32_t, kIntgTrellisMostPositions> rows{}, columns{};
    if (!DecodeLine(s, n, Zone::Rows, turnedRead, rows) || !DecodeLine(s, n, Zone::Columns, turnedRead, columns)) {
      return;
    }
    if (++successes > 1) return;
    const int data = (n - 2) / kBarsPerCharacter - 1;
    text.clear();
    for (int c = 0; c < data; ++c) {
      const auto one = [](int32_t v) { return v == 0 ? kValues : v; };
      text += kAlphabet[static_cast<size_t>(kValues * (one(rows[static_cast<size_t>(c)]) - 1) +
                                            one(columns[static_cast<size_t>(c)]) - 1)];
    }
    turned = turnedRead;
  }

  void SearchClean() {
    for (int n = kShortestRm4scc; n <= kLongestRm4scc && successes < 2; n += kBarsPerCharacter) {
      for (int s = 0; s < bars.count - n - 1 && successes < 2; ++s) {
        if (!QuietBar(bars, s) || !QuietBar(bars, s + n + 1) || Weak(bars, s + 1) || Weak(bars, s + n)) continue;
        const int32_t start = State(bars, s + 1), stop = State(bars, s + n);
        if (start == kIntgBarAscender && stop == kIntgBarFull) Try(s, n, false);
        if (start == kIntgBarFull && stop == kIntgBarDescender) Try(s, n, true);
      }
    }
  }

  // The symbol's end lies near the line's end and its start is not clean.
  void SearchFromEnd(int n) {
    for (int e = bars.count - 2; e >= bars.count - 10 && successes < 2; --e) {
      const int s = e - n;
      if (s + 1 < 3) break;
      if (s + 1 > kRelaxedEnds) continue;
      // A start bar too faint to count is no start bar at all but the quiet zone: the check character would fill in
      // a first character that the bars do not show.
      if (!QuietBar(bars, e + 1) || Weak(bars, e) || !Weak(bars, s - 1) || QuietBar(bars, s + 1)) continue;
      if (WeakCount(bars, e - 4, e - 1) > 1 || WeakCount(bars, s + 2, s + n - 1) > (n - 2) / 8) continue;
      const bool cleanStart = QuietBar(bars, s) && !Weak(bars, s + 1);
      for (const bool turnedRead : {false, true}) {
        if (State(bars, e) != (turnedRead ? kIntgBarDescender : kIntgBarFull)) continue;
        if (cleanStart && State(bars, s + 1) == (turnedRead ? kIntgBarDescender : kIntgBarFull)) continue;
        Try(s, n, turnedRead);
      }
    }
  }

  // The symbol's start lies near the line's start and its end is not clean.
  void SearchFromStart(int n) {
    for (int s = 0; s <= kRelaxedEnds - 1 && s < bars.count - n - 2 && successes < 2; ++s) {
      const int e = s + n;
      if (e < bars.count - 10) continue;
      if (!QuietBar(bars, s) || Weak(bars, s + 1) || !Weak(bars, e + 2)) continue;
      if (WeakCount(bars, e - 4, e - 1) > 1 || WeakCount(bars, s + 1, s + n - 2) > (n - 2) / 8) continue;
      const bool cleanEnd = !Weak(bars, e) && QuietBar(bars, e + 1);
      for (const bool turnedRead : {false, true}) {
        if (State(bars, s + 1) != (turnedRead ? kIntgBarFull : kIntgBarAscender)) continue;
        if (cleanEnd && State(bars, e) == (turnedRead ? kIntgBarDescender : kIntgBarFull)) continue;
        Try(s, n, turnedRead);
      }
    }
  }
};

// --- KIX ------------------------------------------------------------------------------------------------------------

constexpr int kShortestKix = 24;  // bars: six characters
constexpr int kLongestKix = 72;
constexpr std::string_view kKixTurned = "ZTHNB5YSGMA4WQEK82XRFL93VPDJ71UOCI60";
constexpr std::array<std::string_view, 5> kKixFixedTexts{"XD5555QI", "XDEEEEQI", "XDZZOOQI", "XAAAAI", "RETOURSTICKER"};

enum class KixForm { Invalid = 0, Postcode = 1, Fixed = 2 };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

int IntgValidateKix(std::string_view text) {
  const auto fixed = [&] {
    for (const std::string_view f : kKixFixedTexts) {
      if (f == text) return static_cast<int>(KixForm::Fixed);
    }
    return static_cast<int>(KixForm::Invalid);
  };
  const size_t c = text.size();
  const size_t p = text.starts_with("XB") || text.starts_with("XC") ? 2 : 0;
  if (c < p + 6) return fixed();
  for (size_t i = p; i < p + 4; ++i) {
    if (!IsDigit(text[i])) return fixed();
  }
  if (!IsLetter(text[p + 4]) || !IsLetter(text[p + 5])) return fixed();
  if (c <= p + 12) return static_cast<int>(KixForm::Postcode);
  // The house number: 1 to 5 digits, then the end or "X" and a suffix of 1 to 6 characters.
  size_t i = p + 6;
  while (i < c && i < p + 11 && IsDigit(text[i])) ++i;
  const size_t digits = i - (p + 6);
  if (digits == 0) return fixed();
  if (i == c) return static_cast<int>(KixForm::Postcode);
  if (text[i] != 'X') return fixed();
  const size_t suffix = c - i - 1;
  return suffix >= 1 && suffix <= 6 ? static_cast<int>(KixForm::Postcode) : fixed();
}

void IntgDecodeRm4scc(IntgPostalContext& ctx) {
  if (ctx.bars.count == 0) return;
  Rm4sccReader reader{ctx};
  reader.SearchClean();
  if (reader.successes == 0) {
    for (int n = kShortestRm4scc; n <= kLongestRm4scc && reader.successes < 2; n += kBarsPerCharacter) {
      reader.SearchFromEnd(n);
      reader.SearchFromStart(n);
    }
  }
  if (reader.successes != 1) return;
  IntgPostalReport(ctx, {.modifier = '4', .text = reader.text, .orientation = reader.turned ? 1U : 0U});
}

void IntgDecodeKix(IntgPostalContext& ctx) {
  const IntgPostalBars& bars = ctx.bars;
  if (bars.count == 0) return;
  for (int n = kShortestKix; n <= kLongestKix; n += kBarsPerCharacter) {
    // The blank beside the code is measured (the first and last bar of the list are weak by assignment) and more
    // than one faint tracker bar wide.
    for (int s = 2; s + n < bars.count - 1; ++s) {
      if (!BlankBeside(bars, s - 1, s - 2) || !BlankBeside(bars, s + n, s + n + 1) || Weak(bars, s) ||
          Weak(bars, s + n - 1)) {
        continue;
      }
      std::string sampled;
      bool paired = true;
      for (int k = 0; k < n && paired; k += kBarsPerCharacter) {
        int top = 0, bottom = 0, row = 0, column = 0;
        for (int b = 0; b < kBarsPerCharacter; ++b) {
          const int32_t state = State(bars, s + k + b);
          top += ReachesTop(state) ? 1 : 0;
          bottom += ReachesBottom(state) ? 1 : 0;
          if (b < 3) {
            row = 2 * row + (ReachesTop(state) ? 1 : 0);
            column = 2 * column + (ReachesBottom(state) ? 1 : 0);
          }
        }
        paired = top == 2 && bottom == 2;
        if (paired) sampled += kAlphabet[static_cast<size_t>(kValues * (row - 1) + column - 1)];
      }
      if (!paired) continue;

      std::string turned(sampled.rbegin(), sampled.rend());
      for (char& c : turned) c = kKixTurned[kAlphabet.find(c)];
      const int sampledForm = IntgValidateKix(sampled);
      const auto report = [&](const std::string& text, uint32_t orientation, int32_t pairedFlag) {
        IntgPostalReport(
            ctx,
            {.modifier = '5', .text = text, .orientation = orientation, .details = IntgResultDetails({pairedFlag})});
      };
      if (sampledForm == static_cast<int>(KixForm::Fixed)) {
        report(sampled, 0, 0);
      } else if (sampledForm == static_cast<int>(KixForm::Postcode)) {
        const bool both = IntgValidateKix(turned) != static_cast<int>(KixForm::Invalid);
        report(sampled, 0, both ? 1 : 0);
        if (both) report(turned, 1, 0);
      } else if (IntgValidateKix(turned) != static_cast<int>(KixForm::Invalid)) {
        report(turned, 1, 0);
      }
    }
  }
}

}  // namespace kestro
