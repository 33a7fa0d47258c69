// POSTNET and PLANET: a tall frame bar, five bars a digit, a tall frame bar. Every digit pattern has two tall bars
// (POSTNET) or two short ones (PLANET); the digits are scored softly from the bar margins and the best digit string
// whose sum is a multiple of ten wins. A symbol may be read as sampled, tall bars reaching up, or turned by a half
// turn, tall bars reaching down.
#include "decoders/integrated/postal/postal_decoders.h"

#include <array>
#include <string_view>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/session/settings.h"
#include "decoders/integrated/postal/report.h"
#include "decoders/integrated/postal/trellis.h"

namespace kestro {
namespace {

constexpr int kBarsPerDigit = 5;
constexpr int kDigits = 10;
constexpr int kMostDigits = 14;
constexpr int kRejected = -1;  // text length that rejects the whole line

enum class PatternSet { Postnet, Planet };
constexpr std::array<PatternSet, 2> kPatternSets{PatternSet::Postnet, PatternSet::Planet};

using DigitPatterns = std::array<std::string_view, kDigits>;
constexpr DigitPatterns kPostnetDigits{"TTSSS", "SSSTT", "SSTST", "SSTTS", "STSST",
                                       "STSTS", "STTSS", "TSSST", "TSSTS", "TSTSS"};
constexpr DigitPatterns kPlanetDigits{"SSTTT", "TTTSS", "TTSTS", "TTSST", "TSTTS",
                                      "TSTST", "TSSTT", "STTTS", "STTST", "STSTT"};
const DigitPatterns& Patterns(PatternSet set) { return set == PatternSet::Postnet ? kPostnetDigits : kPlanetDigits; }

struct SymbolLength {
  int bars;
  bool postnet;
  bool planet;
  bool extra;  // only with the longer POSTNET lengths switched on
};
constexpr std::array<SymbolLength, 6> kLengths{{
    {32, true, false, false},
    {37, true, false, true},
    {47, true, false, true},
    {52, true, false, false},
    {62, true, true, false},
    {72, false, true, false},
}};

// Which bar states count as tall, read as sampled (reaching up) and turned (reaching down).
constexpr std::array<std::array<bool, 4>, 2> kTall{{{true, true, false, false}, {true, false, true, false}}};
// A bar's state read turned by a half turn: ascender and descender swap.
constexpr std::array<int32_t, 4> kTurned{0, 2, 1, 3};

// The frame tests look at the marks of adjacent bar pairs.
constexpr int32_t kLightInBothZones = 3;  // a bar's POSTNET class: its tracker level is above both gaps' thresholds
enum class Mark : char { None = 'N', Rise = 'L', Fall = 'T', Level = 'U' };

// Minimum score per digit, and how much better the best checked string must be than the runner-up.
constexpr int32_t kLeastScorePerDigit = 150;
constexpr float kCheckedShare = 0.97f;
float RunnerUpShare(int digits, bool strongFrame) {
  switch (digits) {
    case 6:
      return strongFrame ? 0.90f : 0.84f;
    case 7:
      return strongFrame ? 0.91f : 0.88f;
    case 9:
      return strongFrame ? 0.92f : 0.90f;
    case 10:
      return strongFrame ? 0.93f : 0.91f;
    case 12:
      return 0.94f;
    default:
      return 0.95f;
  }
}
constexpr int kMostMismatches = 4;
constexpr int kFewDigits = 9;  // up to this many, a single mismatch also depends on the weak bars
constexpr int kZipDigits = 6;  // a ZIP code with its check digit, which a second symbol may extend

constexpr int kSettingsStrongFramesOnly = 3;  // bit of IntgSetting::IntelligentMailOptions
constexpr int kShrinkQuadBit = 0;             // bit of IntgSetting::EngineOptionBits

struct Reader {
  IntgPostalContext& ctx;
  const IntgPostalBars& bars;
  std::array<std::array<Mark, kIntgPostalMaxBars>, 2> marks{};
  std::array<char, kMostDigits * 2> text{};
  int length = 0;
  int direction = 0;
  PatternSet set = PatternSet::Postnet;
  IntgCyclicTrellis trellis;

  int32_t StateOf(int bar, int dir) const {
    const int32_t s = bars.state[static_cast<size_t>(bar)];
    return dir == 0 ? s : kTurned[static_cast<size_t>(s)];
  }

  void MakeMarks() {
    for (int r = 0; r < 2; ++r) {
      for (int i = 0; i + 1 < bars.count; ++i) {
        const auto f = [&](int b) { return ((bars.postnetClass[static_cast<size_t>(b)] >> r) & 1) != 0; };
        const auto t = [&](int b) {
          return kTall[static_cast<size_t>(r)][static_cast<size_t>(bars.state[static_cast<size_t>(b)])];
        };
        Mark mark = Mark::None;
        if (f(i) && !f(i + 1)) {
          mark = !t(i) && t(i + 1) ? Mark::Rise : Mark::None;
        } else if (f(i) && f(i + 1)) {
          mark = !t(i) && !t(i + 1) ? Mark::Level : Mark::None;
        } else if (!f(i) && f(i + 1)) {
          mark = t(i) && !t(i + 1) ? Mark::Fall : Mark::None;
        }
        marks[static_cast<size_t>(r)][static_cast<size_t>(i)] = mark;
      }
    }
  }

  // The frame marks look at the tracker zone beside one zone's gaps only, and a faint short bar of the symbol passes
  // there for the quiet zone: with one bar of a symbol lost, a tail that begins at a tall data bar then frames itself
  // and, when the digits cut off sum to ten, checks. The quiet zone is light beside the gaps of both zones.
  bool Quiet(int bar) const { return bars.postnetClass[static_cast<size_t>(bar)] == kLightInBothZones; }

  bool WeakBar(int bar, int dir) const { return ((bars.weakClass[static_cast<size_t>(bar)] >> dir) & 1) != 0; }

  // The data bar k (0 = the first after the frame bar) of the symbol whose frame bar is bar s + 1, in reading order.
  int DataBar(int s, int n, int k, int dir) const { return dir == 0 ? s + 2 + k : s + n - 1 - k; }

  // Tries one symbol; answers false when the line is to be rejected.
  bool Try(int s, int n, int dir, PatternSet patterns) {
    const auto& mk = marks[static_cast<size_t>(dir)];
    const Mark open = mk[static_cast<size_t>(s)];
    const Mark close = mk[static_cast<size_t>(s + n)];
    const bool strong = open == Mark::Rise && close == Mark::Fall;
    const bool weakAllowed = !IntgEngineSettings().Bit(IntgSetting::IntelligentMailOptions, kSettingsStrongFramesOnly);
    const bool weakFrame = (open == Mark::Rise && close == Mark::Level) || (open == Mark::Level && close == Mark::Fall);
    if (!strong && !(weakAllowed && weakFrame)) return true;
    if (!Quiet(s) || !Quiet(s + n + 1)) return true;

    const auto allWeak = [&](int from) {
      for (int b = from; b < from + 4; ++b) {
        if (!WeakBar(b, dir)) return false;
      }
      return true;
    };
    if (allWeak(s + 1) || allWeak(s + n - 3)) return true;
    const int digits = n / kBarsPerDigit;
    int weak = 0;
    for (int b = s + 1; b <= s + n; ++b) weak += WeakBar(b, dir) ? 1 : 0;
    if (weak >= digits) return true;

    Score(s, n, dir, patterns, digits);
    IntgTrellisBestPath(trellis);
    const int32_t bestAny = trellis.BestAny();
    const int32_t best = trellis.BestChecked();
    if (bestAny < kLeastScorePerDigit * digits) return true;
    if (best < static_cast<int32_t>(kCheckedShare * static_cast<float>(bestAny))) return true;
    if (trellis.SecondChecked() > static_cast<int32_t>(RunnerUpShare(digits, strong) * static_cast<float>(best))) {
      return true;
    }
    IntgTrellisReadPath(trellis);
    if (!PatternsAgree(s, n, dir, patterns, digits, weak, strong)) return true;
    return Accept(s, n, dir, patterns, digits);
  }

  void Score(int s, int n, int dir, PatternSet patterns, int digits) {
    trellis.modulus = kDigits;
    trellis.length = digits;
    for (int c = 0; c < digits; ++c) {
      for (int v = 0; v < kDigits; ++v) {
        const std::string_view pattern = Patterns(patterns)[static_cast<size_t>(v)];
        int32_t score = 0;
        for (int k = 0; k < kBarsPerDigit; ++k) {
          const auto bar = static_cast<size_t>(DataBar(s, n, c * kBarsPerDigit + k, dir));
          const int32_t margin = dir == 0 ? bars.topMargin[bar] : bars.bottomMargin[bar];
          score += pattern[static_cast<size_t>(k)] == 'S' ? margin : -margin;
        }
        trellis.score[static_cast<size_t>(c)][static_cast<size_t>(v)] = score;
      }
    }
  }

  // A weak frame stands for a frame bar that was not seen tall: it disagrees with the symbol like a data bar would.
  // Counted so, a symbol whose bars shifted by one (a bar lost on a tilted label, a faint bar of the quiet zone taken
  // for the frame bar) cannot also have a data bar disagree beside a faint bar: two digits then change together and
  // the digit sum still checks.
  bool PatternsAgree(int s, int n, int dir, PatternSet patterns, int digits, int weak, bool strongFrame) const {
    int mismatches = strongFrame ? 0 : 1;
    for (int c = 0; c < digits; ++c) {
      const std::string_view pattern = Patterns(patterns)[static_cast<size_t>(trellis.values[static_cast<size_t>(c)])];
      for (int k = 0; k < kBarsPerDigit; ++k) {
        const int bar = DataBar(s, n, c * kBarsPerDigit + k, dir);
        const bool tall = pattern[static_cast<size_t>(k)] == 'T';
        if (tall != (StateOf(bar, dir) < 2)) ++mismatches;
      }
    }
    if (mismatches > kMostMismatches) return false;
    if (digits <= kFewDigits && mismatches == 1 && weak > 2) return false;
    // At every length: the digit sum lets two misread digits make up for each other, and faint bars are where they
    // hide.
    if (mismatches >= 2 && weak != 0) return false;
    return true;
  }

  // Appends the digits; false when the line holds more than a ZIP code and its extension.
  bool Accept(int s, int n, int dir, PatternSet patterns, int digits) {
    const auto edge = [&](int bar) { return bars.position[static_cast<size_t>(bar)] + 2; };
    if (length == 0) {
      ctx.symbolFirst = edge(s + 1);
      ctx.symbolLast = edge(s + n);
    } else if (length == kZipDigits && (digits == 7 || digits == 9)) {
      ctx.symbolFirst = std::min(ctx.symbolFirst, edge(s + 1));
      ctx.symbolLast = std::max(ctx.symbolLast, edge(s + n));
    } else {
      length = kRejected;
      return false;
    }
    for (int c = 0; c < digits; ++c)
      text[static_cast<size_t>(length + c)] = static_cast<char>('0' + trellis.values[static_cast<size_t>(c)]);
    length += digits;
    direction = dir;
    set = patterns;
    return true;
  }

  bool Allowed(const SymbolLength& l, PatternSet patterns) const {
    const bool longFormsOnly = (ctx.type & kIntgPostnetLongFormsOnly) != 0;
    if (longFormsOnly) return patterns == PatternSet::Postnet && (l.bars == 47 || l.bars == 72);
    if (l.extra && (ctx.type & kIntgPostnetExtraLengths) == 0) return false;
    const bool byLength = patterns == PatternSet::Postnet ? l.postnet : l.planet;
    const IntgPostalType t = ctx.Type();
    const bool byType =
        t == IntgPostalType::PostnetOrPlanet || (t == IntgPostalType::Postnet) == (patterns == PatternSet::Postnet);
    return byLength && byType;
  }

  void Search() {
    for (const SymbolLength& l : kLengths) {
      for (int dir = 0; dir < 2; ++dir) {
        for (int s = 0; s + l.bars + 2 <= bars.count; ++s) {
          for (const PatternSet patterns : kPatternSets) {
            if (!Allowed(l, patterns)) continue;
            if (!Try(s, l.bars, dir, patterns)) return;
          }
        }
      }
    }
  }

  void Report() {
    IntgPostalReport(ctx, {.modifier = static_cast<uint8_t>(set == PatternSet::Postnet ? '0' : '3'),
                           .text = std::string_view(text.data(), static_cast<size_t>(length)),
                           .orientation = static_cast<uint32_t>(direction),
                           .details = IntgResultDetails::Sized({bars.count}),
                           .shrinkToSymbol = IntgEngineSettings().Bit(IntgSetting::EngineOptionBits, kShrinkQuadBit)});
  }
};

}  // namespace

void IntgDecodePostnet(IntgPostalContext& ctx) {
  if (ctx.bars.count == 0) return;
  Reader reader{ctx, ctx.bars};
  reader.MakeMarks();
  reader.Search();
  if (reader.length >= 1) reader.Report();
}

}  // namespace kestro
