// The Japan Post customer barcode: two start bars, 21 characters of three bars (twenty data characters and a check
// character) and two stop bars. The values are the digits, "-" and eight control characters, and all 21 add up to a
// multiple of 19. The symbol's start is found by how well a frame and characters fit there; the characters are then
// the best string meeting the check.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "decoders/integrated/postal/postal_decoders.h"
#include "decoders/integrated/postal/report.h"
#include "decoders/integrated/postal/trellis.h"

namespace kestro {
namespace {

constexpr int kCharacters = 21;  // the check character last
constexpr int kDataCharacters = 20;
constexpr int kPostcodeDigits = 7;
constexpr int kValues = 19;
constexpr int kDigits = 10;
constexpr int kHyphen = 10;
constexpr int kLetterShiftFirst = 11;  // CC1, CC2, CC3: a letter A..J, K..T, U..Z with the digit that follows
constexpr int kLetterShiftLast = 13;
constexpr int kFirstFiller = 14;  // CC4..CC8 end the text
constexpr int kSymbolBars = 67;
constexpr int kCharacterBars = 3 * kCharacters;

// Bars as 1 full, 2 ascender, 3 descender, 4 tracker: one more than the measured state.
using Pattern = std::array<int8_t, 3>;
constexpr std::array<Pattern, kValues> kPatterns{{
    {1, 4, 4}, {1, 1, 4}, {1, 3, 2}, {3, 1, 2}, {1, 2, 3}, {1, 4, 1},
    {3, 2, 1}, {2, 1, 3}, {2, 3, 1}, {4, 1, 1}, {4, 1, 4},  // "-"
    {3, 2, 4}, {3, 4, 2}, {2, 3, 4},                        // CC1..CC3
    {4, 3, 2}, {2, 4, 3}, {4, 2, 3}, {4, 4, 1}, {1, 1, 1},  // CC4..CC8
}};
// What each value becomes when the symbol is read turned by a half turn.
constexpr std::array<int, kValues> kTurned{17, 9, 6, 3, 8, 5, 2, 7, 4, 1, 10, 14, 12, 16, 11, 15, 13, 0, 18};
// Measured states to bar values, as read and turned.
constexpr std::array<std::array<int8_t, 4>, 2> kBarValue{{{1, 2, 3, 4}, {1, 3, 2, 4}}};

constexpr int32_t kExcluded = -10000;
constexpr int32_t kStartEvidenceRatio = 32;
constexpr int32_t kFrameEvidenceRatio = 24;
constexpr float kBestShare = 0.99f;
constexpr float kRunnerUpShare = 0.98f;

bool HasAscender(int8_t bar) { return bar == 1 || bar == 2; }
bool HasDescender(int8_t bar) { return bar == 1 || bar == 3; }

struct Reader {
  const IntgPostalBars& bars;
  std::array<int32_t, kIntgPostalMaxBars> digitBest{}, anyBest{}, turnsToDigitBest{};

  int32_t Top(int i) const { return bars.topMargin[static_cast<size_t>(i)]; }
  int32_t Bottom(int i) const { return bars.bottomMargin[static_cast<size_t>(i)]; }
  bool Weak(int i) const { return bars.weakClass[static_cast<size_t>(i)] == 1; }
  int32_t Lightness(int i) const { return Top(i) + Bottom(i); }  // light in both zones: no extender
  int32_t Lean(int i) const { return Top(i) - Bottom(i); }       // lighter above than below: a descender

  // How well the bars with these margins match a pattern: lighter where it has no extender, darker where it has.
  static int32_t Score(const Pattern& p, const std::array<int32_t, 3>& top, const std::array<int32_t, 3>& bottom) {
    int32_t s = 0;
    for (size_t k = 0; k < 3; ++k) {
      s += HasAscender(p[k]) ? -top[k] : top[k];
      s += HasDescender(p[k]) ? -bottom[k] : bottom[k];
    }
    return s;
  }

  void ScoreAllPositions() {
    for (int p = 3; p <= bars.count - 6; ++p) {
      const std::array<int32_t, 3> top{Top(p), Top(p + 1), Top(p + 2)};
      const std::array<int32_t, 3> bottom{Bottom(p), Bottom(p + 1), Bottom(p + 2)};
      int32_t digit = kExcluded * 100, any = kExcluded * 100, turns = kExcluded * 100;
      for (int v = 0; v < kValues; ++v) {
        const int32_t s = Score(kPatterns[static_cast<size_t>(v)], top, bottom);
        any = std::max(any, s);
        if (v < kDigits) digit = std::max(digit, s);
      }
      for (int d = 0; d < kDigits; ++d)
        turns = std::max(turns, Score(kPatterns[static_cast<size_t>(kTurned[static_cast<size_t>(d)])], top, bottom));
      digitBest[static_cast<size_t>(p)] = digit;
      anyBest[static_cast<size_t>(p)] = any;
      turnsToDigitBest[static_cast<size_t>(p)] = turns;
    }
  }

  int32_t SumOver(const std::array<int32_t, kIntgPostalMaxBars>& best, int s, int first, int last) const {
    int32_t sum = 0;
    for (int c = first; c <= last; ++c) sum += best[static_cast<size_t>(s + 3 * c)];
    return sum;
  }

  // The bars that frame the characters from bar s: a quiet space, two start bars (full, then a descender), the
  // characters, two stop bars (a descender, then full) and a quiet space.
  struct FrameBars {
    int quietBefore, startFull, startSecond, stopFirst, stopFull, quietAfter;
  };
  static constexpr FrameBars FrameAt(int s) {
    return {s - 3, s - 2, s - 1, s + kCharacterBars, s + kCharacterBars + 1, s + kCharacterBars + 2};
  }

  // Weak bars among the start bars and the first character bar, or the last character bar and the stop bars.
  bool EndsTooWeak(const FrameBars& f) const {
    const auto weakIn = [&](int from) { return Weak(from) + Weak(from + 1) + Weak(from + 2); };
    const int start = weakIn(f.startFull), end = weakIn(f.stopFirst - 1);
    return (start > 0 && end > 0) || start == 3 || end == 3;
  }

  struct Start {
    int s = -1;
    bool turned = false;
    int32_t total = 0;
  };

  Start FindStart() const {
    Start best;
    const auto counts = [](int32_t total, int32_t start, int32_t end) {
      return total <= kStartEvidenceRatio * start || total <= kStartEvidenceRatio * end ||
             total <= kFrameEvidenceRatio * (start + end);
    };
    for (int s = 3; FrameAt(s).quietAfter < bars.count; ++s) {
      const FrameBars f = FrameAt(s);
      if (EndsTooWeak(f)) continue;
      const int32_t quietAndFull = Lightness(f.quietBefore) - Lightness(f.startFull);
      const int32_t fullAndQuiet = Lightness(f.quietAfter) - Lightness(f.stopFull);
      const int32_t start = quietAndFull + Lean(f.startSecond);
      const int32_t end = Lean(f.stopFirst) + fullAndQuiet;
      const int32_t total = SumOver(digitBest, s, 0, kPostcodeDigits - 1) +
                            SumOver(anyBest, s, kPostcodeDigits, kCharacters - 1) + start + end;
      if (counts(total, start, end) && (best.s < 0 || total > best.total)) best = {s, false, total};

      const int32_t startTurned = quietAndFull - Lean(f.startSecond);
      const int32_t endTurned = -Lean(f.stopFirst) + fullAndQuiet;
      const int32_t totalTurned = SumOver(anyBest, s, 0, kCharacters - kPostcodeDigits - 1) +
                                  SumOver(turnsToDigitBest, s, kCharacters - kPostcodeDigits, kCharacters - 1) +
                                  startTurned + endTurned;
      if (counts(totalTurned, startTurned, endTurned) && (best.s < 0 || totalTurned > best.total)) {
        best = {s, true, totalTurned};
      }
    }
    return best;
  }

  // Bar k of the 63 character bars in reading order: its margins, top and bottom as read.
  int CharacterBar(const Start& st, int k) const { return st.turned ? st.s + kCharacterBars - 1 - k : st.s + k; }

  bool Decode(const Start& st, IntgCyclicTrellis& trellis) const {
    trellis.modulus = kValues;
    trellis.length = kCharacters;
    for (int c = 0; c < kCharacters; ++c) {
      std::array<int32_t, 3> top{}, bottom{};
      for (int k = 0; k < 3; ++k) {
        const int bar = CharacterBar(st, 3 * c + k);
        top[static_cast<size_t>(k)] = st.turned ? Bottom(bar) : Top(bar);
        bottom[static_cast<size_t>(k)] = st.turned ? Top(bar) : Bottom(bar);
      }
      for (int v = 0; v < kValues; ++v) {
        trellis.score[static_cast<size_t>(c)][static_cast<size_t>(v)] =
            c < kPostcodeDigits && v >= kDigits ? kExcluded : Score(kPatterns[static_cast<size_t>(v)], top, bottom);
      }
    }
    IntgTrellisBestPath(trellis);
    const int32_t all = SumOver(anyBest, st.s, 0, kCharacters - 1);
    const int32_t best = trellis.BestChecked();
    if (best < static_cast<int32_t>(kBestShare * static_cast<float>(all))) return false;
    if (trellis.SecondChecked() > static_cast<int32_t>(kRunnerUpShare * static_cast<float>(best))) return false;
    IntgTrellisReadPath(trellis);
    return true;
  }

  bool Exact(const Start& st, const IntgCyclicTrellis& trellis) const {
    for (int i = st.s - 2; i <= st.s + kCharacterBars + 1; ++i) {
      if (Weak(i)) return false;
    }
    const auto& map = kBarValue[st.turned ? 1 : 0];
    const auto value = [&](int bar) { return map[static_cast<size_t>(bars.state[static_cast<size_t>(bar)])]; };
    if (value(st.s - 2) != 1 || value(st.s - 1) != 3) return false;
    if (value(st.s + kCharacterBars) != 3 || value(st.s + kCharacterBars + 1) != 1) return false;
    for (int c = 0; c < kCharacters; ++c) {
      const Pattern& p = kPatterns[static_cast<size_t>(trellis.values[static_cast<size_t>(c)])];
      for (int k = 0; k < 3; ++k) {
        if (value(CharacterBar(st, 3 * c + k)) != p[static_cast<size_t>(k)]) return false;
      }
    }
    return true;
  }
};

// The text of the twenty data values, or nothing when a letter shift is not followed by a letter's digit.
std::optional<std::string> Text(const std::array<int32_t, kIntgTrellisMostPositions>& values) {
  std::string text;
  for (int i = 0; i < kDataCharacters; ++i) {
    const int32_t v = values[static_cast<size_t>(i)];
    if (v >= kFirstFiller) break;
    if (v < kDigits) {
      text += static_cast<char>('0' + v);
    } else if (v == kHyphen) {
      text += '-';
    } else if (i + 1 < kDataCharacters) {
      const int32_t d = values[static_cast<size_t>(++i)];
      if (d >= kDigits) return std::nullopt;
      const int32_t letter = 10 * (v - kLetterShiftFirst) + d;
      if (letter >= 26) return std::nullopt;
      text += static_cast<char>('A' + letter);
    }
    static_assert(kLetterShiftLast == kFirstFiller - 1);
  }
  return text;
}

}  // namespace

void IntgDecodeJapanPost(IntgPostalContext& ctx) {
  const IntgPostalBars& bars = ctx.bars;
  if (bars.count < kSymbolBars + 2) return;
  Reader reader{bars};
  reader.ScoreAllPositions();
  const Reader::Start start = reader.FindStart();
  if (start.s < 0 || start.total < 0) return;
  IntgCyclicTrellis trellis;
  if (!reader.Decode(start, trellis)) return;
  const auto text = Text(trellis.values);
  if (!text) return;
  const int32_t exact = reader.Exact(start, trellis) ? 1 : 0;
  IntgPostalReport(ctx, {.modifier = '1',
                         .text = *text,
                         .orientation = start.turned ? 1U : 0U,
                         .details = IntgResultDetails::Sized({exact})});
}

}  // namespace kestro
