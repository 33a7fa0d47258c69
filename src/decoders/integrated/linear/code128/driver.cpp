/*
 * Reads one line candidate as Code 128 from the end that the mode names. The tracker's first
 * character must be the one expected there and, unless an option waives it, must have its quiet
 * zone; only then is the lattice tracked, with a small row budget first and a larger one if that
 * gives no result. One static state carries tracker, samplers and results between the steps, so
 * configuring, level seeding, first read and quiet check have to keep their order. After two
 * failed passes a cut mark, an undecoded report or a column vote may still follow.
 */
#include <algorithm>
#include <array>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/code128/decode.h"

namespace kestro {
namespace {

constexpr int kRegionWindow = 12;
constexpr float kRefineFraction = 1.0f / 22;
constexpr int kBothEndsRefined = 5;

// The tracker covers one character of 11 modules in 55 samples, with 30 on either side.
constexpr float kStepFraction = 1.0f / 55;
constexpr int kSamplesPerModule = 5;
constexpr float kModuleFraction = 1.0f / code128::kCharacterModules;
constexpr int kEdgesPerChar = code128::kCharacterElements + 1;
constexpr float kSpanTolerance = 0.2f;
constexpr float kSamplerTolerance = 100.0f;  // the samplers only sample
constexpr int kMinContrast = 32;
constexpr int kFirstEdge = 1;

constexpr int kFirstPassRows = 3;
constexpr int kThoroughFirstPassRows = 5;
constexpr int kSecondPassRows = 20;

constexpr int kUndecodableCode128Bit = 4;
// Of these two bits alone, the value 1 means bit 0 set and bit 3 clear: options 1 ends a candidate
// that is no stack, while 0, 8 and 9 let it go on to the plain passes.
constexpr uint32_t kPlainAndShort = 9;  // option bits 0 and 3
constexpr uint32_t kStackedOnly = 1;

// Grey-level seeding: 25 samples over 5 of the first character's 11 modules.
constexpr int kSeedSamples = 25;
constexpr float kSeedModules = 5.0f;
constexpr float kSeedFromStop = 7.0f;   // modules into the stop's first six elements
constexpr float kSeedFromStart = 1.0f;  // into a start

// Every call shares the one instance, so decodes must not overlap or nest; what an earlier
// candidate left in it stays until the driver overwrites it.
IntgCode128State& Work() {
  // About 300 KB: kept once in static storage, rather than on the scan thread's stack or the heap.
  static IntgCode128State work;
  return work;
}

// The sampling of one character line and its margins: all three trackers of a candidate share the rest.
struct LineShape {
  int leadSamples;
  int sampleCount;
  int profileLength;
  int rangeStart;
  int rangeCount;
};

// Lead, 55 samples of character, tail: 30 + 55 + 30 = 115 here, 55 + 55 + 30 = 140 for the start
// sampler, which looks further ahead of the character, and 30 + 55 + 65 = 150 for the stop
// sampler, which looks further behind it.
constexpr LineShape kTrackerShape{30, 115, 105, 25, 27};
constexpr LineShape kStartSamplerShape{55, 140, 130, 55, 27};
constexpr LineShape kStopSamplerShape{30, 150, 140, 0, 70};

// Begins with a blank tracker, which also drops buffers and callbacks, so attaching buffers and
// setting further fields has to come after this call.
void Configure(IntgScanTracker& t, IntgDecodeContext& ctx, const LineShape& shape, float tolerance) {
  t = IntgScanTracker{};
  t.ctx = &ctx;
  t.stepFraction = kStepFraction;
  t.leadSamples = shape.leadSamples;
  t.sampleCount = shape.sampleCount;
  t.samplesPerModule = kSamplesPerModule;
  t.profileLength = shape.profileLength;
  t.rangeStart = shape.rangeStart;
  t.rangeStride = 2;
  t.rangeCount = shape.rangeCount;
  t.edgesPerChar = kEdgesPerChar;
  t.modulesPerChar = code128::kCharacterModules;
  t.tolerance = tolerance;
  t.minContrast = kMinContrast;
  t.endSearch = kIntgFindLeftEnd;
  t.defaultFirstEdge = kFirstEdge;
  t.lastResortAllowed = true;
}

void ConfigureTracker(IntgCode128State& s, IntgDecodeContext& ctx, bool fromSubEngine) {
  const IntgSettings& settings = IntgEngineSettings();
  IntgScanTracker& t = s.tracker;
  Configure(t, ctx, kTrackerShape, kSpanTolerance);
  s.trackerBuffers.Attach(t);
  t.user = &s;
  t.thresholdControl = kIntgKeepBandAboveLowReference;
  t.curvatureExtra = 1;
  t.moduleFraction = kModuleFraction;
  constexpr int kPatternReaderBit = 4;
  t.decode = settings.Bit(IntgSetting::PatternReaders, kPatternReaderBit) ? IntgCode128CharByMatcher
                                                                          : IntgCode128CharFromPairs;
  // A candidate of the fine scan has only one end placed; the other is left open for the tracker to find.
  constexpr uint8_t kOpenEnd = 2;
  if (!fromSubEngine) {
    t.endSearch = kIntgFindLeftEnd | kIntgFindRightEnd;
  } else if (s.mode == IntgCode128Mode::FromStart) {
    t.endSearch = kIntgFindLeftEnd;
    t.rightStatus = kOpenEnd;
  } else {
    t.endSearch = kIntgFindRightEnd;
    t.leftStatus = kOpenEnd;
  }

  IntgTrackLattice& lattice = t.lattice;
  lattice.rows = kIntgCode128Rows;
  lattice.columns = kIntgCode128Columns;
  lattice.maxPerColumn = settings[IntgSetting::ThoroughCode128] > 0 ? kThoroughFirstPassRows : kFirstPassRows;
  lattice.cells = s.cells;
  lattice.queue = s.queue;
  lattice.columnCounts = s.columnCounts;
  lattice.cell = IntgCode128CellHook;
  lattice.neighbourFilter = IntgCode128IsTerminal;
  t.line = ctx.refined.cross;
}

// Index of the first lowest sample in from..to-1. An empty or reversed range still looks at
// `from`, so the result is valid while `from` is below kSeedSamples.
int Darkest(const std::array<int32_t, kSeedSamples>& v, int from, int to) {
  return static_cast<int>(std::min_element(v.begin() + from, v.begin() + std::max(from + 1, to)) - v.begin());
}
int Brightest(const std::array<int32_t, kSeedSamples>& v, int from, int to) {
  return static_cast<int>(std::max_element(v.begin() + from, v.begin() + std::max(from + 1, to)) - v.begin());
}

// The tracker's first levels from the grey of the candidate's end character: a dark bar and the light beside it.
void SeedLevels(IntgCode128State& s, const IntgDecodeContext& ctx) {
  IntgScanTracker& t = s.tracker;
  const IntgPointF along = TrackLineVector(t.line);
  const bool fromStop = s.mode == IntgCode128Mode::FromStop;
  const float offset = (fromStop ? kSeedFromStop : kSeedFromStart) / code128::kCharacterModules;
  const IntgPointF start = TrackPointSum(t.line.start, TrackPointScaled(along, offset));
  const IntgPointF step = TrackPointScaled(along, kSeedModules / code128::kCharacterModules / kSeedSamples);
  std::array<int32_t, kSeedSamples> v{};  // grey x 256
  IntgSampleLineBicubicF(ctx.image, start, step, v);
  int32_t dark = 0;
  int32_t light = 0;
  if (fromStop) {
    // Bar, space, bar, space, bar: the light of the two spaces around the middle bar.
    const int a = Darkest(v, 0, 5);
    const int b = Darkest(v, 20, 25);
    // At 5 samples per module the outer bars lie near samples 2 and 22, so m = 12 falls in the
    // middle bar and parts the searches for the two spaces.
    const int m = (a + b) / 2;
    const int p = Brightest(v, a, m);
    const int q = Brightest(v, m, b);
    dark = v[static_cast<size_t>(Darkest(v, p, q))];
    light = (v[static_cast<size_t>(p)] + v[static_cast<size_t>(q)]) / 2;
  } else {
    // The start's first bar, then its light.
    const int a = Darkest(v, 0, 5);
    const int p = Brightest(v, 15, 25);
    // With the first bar at 2 and the light at 20, m is 9: the second bar is sought in 9 to 19,
    // and the light then comes from the space between the two bars.
    const int m = std::clamp((a + p) / 2 - 2, 0, p);
    const int d = Darkest(v, m, p);
    dark = v[static_cast<size_t>(d)];
    light = v[static_cast<size_t>(Brightest(v, a, d))];
  }
  // The tracker's levels are in grey x 512.
  t.levelReference = dark + light + 1;
  t.thresholdA = 2 * light;
  t.thresholdB = 2 * dark;
}

bool FirstCharacterFits(IntgCode128Mode mode, int value) {
  switch (mode) {
    case IntgCode128Mode::FromStop:
      return value == code128::kStop;
    case IntgCode128Mode::FromStart:
      return code128::IsStart(value);
    case IntgCode128Mode::ShortVariant:
      // In set C the value kCodeC is itself the digit pair 99, hence the + 1; a failed read, -1,
      // is refused.
      return value >= 0 && value < code128::kCodeC + 1;  // a set C digit pair
  }
  return false;
}

enum class Seed { Record, Reload };

// Runs one pass from the end cell in row 0; true means the candidate is finished. The first pass
// records the tracker as it stands. Tracking then moves it, so the second pass has to fetch that
// cell again.
bool TrackAndValidate(IntgCode128State& s, int rowBudget, Seed seed) {
  IntgScanTracker& t = s.tracker;
  t.lattice.maxPerColumn = rowBudget;
  IntgCode128ResetLattice(s);
  if (seed == Seed::Record) {
    IntgTrackerRecordCell(t, 0, s.initialColumn, -1, -1);
  } else {
    IntgTrackerReloadCell(t, 0, s.initialColumn);
  }
  IntgTrackerDecodeLattice(t);
  return IntgCode128ValidateRows(s);
}

}  // namespace

void IntgCode128ConfigureSamplers(IntgCode128State& s, IntgDecodeContext& ctx) {
  Configure(s.startSampler, ctx, kStartSamplerShape, kSamplerTolerance);
  s.startBuffers.Attach(s.startSampler);
  Configure(s.stopSampler, ctx, kStopSamplerShape, kSamplerTolerance);
  s.stopBuffers.Attach(s.stopSampler);
  s.stopSampler.moduleFraction = kModuleFraction;
}

void IntgDecodeCode128(IntgDecodeContext& ctx, IntgCode128Mode mode, bool fromSubEngine) {
  if (IntgIsRegionDecoded(ctx, kRegionWindow)) return;
  // Any result but both ends refined leads to a second try with other arguments. This has to
  // precede ConfigureTracker, which takes the line from ctx.refined.
  if (IntgRefineCorners(ctx, true, kRefineFraction) != kBothEndsRefined) IntgRefineCorners(ctx, false, 0.0f);

  IntgCode128State& s = Work();
  s.ctx = &ctx;
  s.mode = mode;
  s.options = ctx.params->code128Options;
  s.initialColumn = mode == IntgCode128Mode::FromStop ? kIntgCode128LastColumn : kIntgCode128FirstColumn;
  s.endColumn = kIntgCode128NoEnd;
  s.flags = 0;
  s.linkage = -1;
  s.codablockLike = false;
  s.codablockMode = false;
  s.codablockFirstPass = false;
  s.text.length = 0;
  ConfigureTracker(s, ctx, fromSubEngine);
  IntgCode128ConfigureSamplers(s, ctx);
  const IntgSettings& settings = IntgEngineSettings();
  // Needs the line that ConfigureTracker has set, and has to come before the first read, which
  // starts from these levels.
  if (settings.On(IntgSetting::TrackerRunExtraction)) SeedLevels(s, ctx);

  IntgScanTracker& t = s.tracker;
  if (!FirstCharacterFits(mode, IntgTrackerDecode(t))) return;
  if (!s.Option(code128_option::kNoQuietZonesBit)) {
    const IntgCode128Quiet quiet =
        mode == IntgCode128Mode::FromStop ? IntgCode128QuietAfter(s) : IntgCode128QuietBefore(s);
    // ShortAccepted is turned away as well: here only a full quiet zone will do.
    if (quiet != IntgCode128Quiet::Accepted) return;
  }
  // Rows of a stack begin with start A, so no other first character is worth the attempt. NotStack
  // falls through to the plain reading.
  if (s.Option(code128_option::kCodablockBit) && t.lastValue == code128::kStartA &&
      IntgDecodeCodablockF(s) == IntgCodablockOutcome::Finished) {
    return;
  }
  if ((static_cast<uint32_t>(s.options) & kPlainAndShort) == kStackedOnly) return;

  if (TrackAndValidate(s, t.lattice.maxPerColumn, Seed::Record)) return;
  if (TrackAndValidate(s, kSecondPassRows, Seed::Reload)) return;
  if (!IntgLatticeFewMisses(t)) IntgCode128MarkCutSymbol(s);
  if (mode == IntgCode128Mode::ShortVariant) return;
  if (settings.Bit(IntgSetting::UndecodableReports, kUndecodableCode128Bit)) {
    IntgLatticeToQuad(ctx, t, mode == IntgCode128Mode::FromStop ? 1 : 0);
  }
  // A last resort on the rows that the second pass left: it rests on agreement between rows, as no
  // row passed its check character.
  if (settings[IntgSetting::Code128MinPartialLength] >= 1 && mode == IntgCode128Mode::FromStart) {
    IntgCode128ColumnVoteRead(s);
  }
}

}  // namespace kestro
