#include <algorithm>
#include <array>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/run_extraction.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/code39/decode.h"

namespace kestro {
namespace {

constexpr int kRegionWindow = 12;

// The tracker covers one character in 75 samples, with 50 on either side. A character spans 15 modules with its gap
// at a wide-to-narrow ratio of 3.
constexpr float kStepFraction = 1.0f / 75;
constexpr int kLeadSamples = 50;
constexpr int kSampleCount = 175;
constexpr int kSamplesPerModule = 5;
constexpr int kProfileLength = 165;
constexpr int kRangeStart = 45;
constexpr int kRangeStride = 2;
constexpr int kRangeCount = 37;
constexpr int kCharacterModules = 15;
constexpr int kEdgesPerChar = code39::kCharacterElements + 1;
constexpr float kSpanTolerance = 0.2f;
constexpr float kTightSpanTolerance = 0.15f;
constexpr int kMinContrast = 32;
constexpr int kFirstEdge = 1;

constexpr int kFirstPassRows = 5;
constexpr int kSubEnginePassRows = 10;
constexpr int kLastPassRows = 20;

// Settings bits.
constexpr int kTightToleranceBit = 2;  // Code39ReaderOptionsB
constexpr int kMatcherBit = 5;         // PatternReaders
constexpr int kUndecodablePlainBit = 5;
constexpr int kUndecodableDollarBit = 3;

// Grey-level seeding: 60 samples from a fifteenth of the character before its start to eleven fifteenths into it.
constexpr int kSeedSamples = 60;
constexpr float kSeedFrom = -1.0f / 15;
constexpr float kSeedTo = 11.0f / 15;

IntgCode39State& Work() {
  // Some 250 KB: kept once in static storage, rather than on the scan thread's stack or the heap.
  static IntgCode39State work;
  return work;
}

void ConfigureTracker(IntgCode39State& s, IntgDecodeContext& ctx) {
  const IntgSettings& settings = IntgEngineSettings();
  IntgScanTracker& t = s.tracker;
  t = IntgScanTracker{};
  t.ctx = &ctx;
  t.stepFraction = kStepFraction;
  t.leadSamples = kLeadSamples;
  t.sampleCount = kSampleCount;
  t.extraGain = -1;
  t.samplesPerModule = kSamplesPerModule;
  t.profileLength = kProfileLength;
  t.rangeStart = kRangeStart;
  t.rangeStride = kRangeStride;
  t.rangeCount = kRangeCount;
  t.thresholdControl = kIntgKeepBandBelowHighReference;
  t.curvatureExtra = 1;
  t.edgesPerChar = kEdgesPerChar;
  t.modulesPerChar = kCharacterModules;
  t.moduleFraction = 1.0f / kCharacterModules;
  t.tolerance =
      settings.Bit(IntgSetting::Code39ReaderOptionsB, kTightToleranceBit) ? kTightSpanTolerance : kSpanTolerance;
  t.minContrast = kMinContrast;
  t.endSearch = kIntgFindLeftEnd | kIntgFindRightEnd;
  t.defaultFirstEdge = kFirstEdge;
  s.trackerBuffers.Attach(t);
  t.user = &s;

  IntgTrackLattice& lattice = t.lattice;
  lattice.rows = kIntgCode39Rows;
  lattice.columns = kIntgCode39Columns;
  lattice.maxPerColumn = kFirstPassRows;
  lattice.cells = s.cells;
  lattice.queue = s.queue;
  lattice.columnCounts = s.columnCounts;
  lattice.cell = IntgCode39CellHook;
  lattice.neighbourFilter = IntgCode39IsTerminal;
  lattice.keepEdgePoints = true;
  t.line = ctx.refined.cross;
}

int Darkest(const std::array<int32_t, kSeedSamples>& v, int from, int to) {
  from = std::clamp(from, 0, kSeedSamples - 1);
  to = std::clamp(to, from + 1, kSeedSamples);
  return static_cast<int>(std::min_element(v.begin() + from, v.begin() + to) - v.begin());
}
int Brightest(const std::array<int32_t, kSeedSamples>& v, int from, int to) {
  from = std::clamp(from, 0, kSeedSamples - 1);
  to = std::clamp(to, from + 1, kSeedSamples);
  return static_cast<int>(std::max_element(v.begin() + from, v.begin() + to) - v.begin());
}

// The tracker's first levels from the grey of the start or stop character: the light before it, and its first bar.
void SeedLevels(IntgCode39State& s, const IntgDecodeContext& ctx) {
  IntgScanTracker& t = s.tracker;
  const IntgPointF along = TrackLineVector(t.line);
  const IntgPointF start = TrackPointSum(t.line.start, TrackPointScaled(along, kSeedFrom));
  const IntgPointF step = TrackPointScaled(along, (kSeedTo - kSeedFrom) / kSeedSamples);
  std::array<int32_t, kSeedSamples> v{};  // grey x 256
  IntgSampleLineBicubicF(ctx.image, start, step, v);
  const int a = Brightest(v, 10, 30);
  const int b = Darkest(v, a, a + 30);
  const int m = (a + b + 1) / 2;
  const int32_t dark = v[static_cast<size_t>(Darkest(v, a, m + 2))];
  const int32_t light = v[static_cast<size_t>(Brightest(v, m - 3, b))];
  // The tracker's levels are in grey x 512.
  t.levelReference = dark + light + 1;
  t.thresholdA = 2 * light;
  t.thresholdB = 2 * dark;
}

enum class Seed { Record, Reload };
enum class Readers { Normal, SubEngine };

bool TrackAndValidate(IntgCode39State& s, int rowBudget, Seed seed, Readers readers = Readers::Normal) {
  IntgScanTracker& t = s.tracker;
  IntgCode39TrackerSetup(s);
  if (readers == Readers::SubEngine) IntgCode39SubEngineSetup(s);
  t.lattice.maxPerColumn = rowBudget;
  IntgCode39ResetLattice(s);
  s.seeding = true;
  if (seed == Seed::Record) {
    IntgTrackerRecordCell(t, 0, s.startColumn, -1, -1);
  } else {
    IntgTrackerReloadCell(t, 0, s.startColumn);
  }
  s.seeding = false;
  IntgTrackerDecodeLattice(t);
  return IntgCode39ValidateRows(s);
}

// A candidate without a quiet zone that reads nothing after its character forward is read backward instead.
bool TrackShortMargin(IntgCode39State& s) {
  IntgScanTracker& t = s.tracker;
  IntgCode39TrackerSetup(s);
  t.lattice.maxPerColumn = kFirstPassRows;
  IntgCode39ResetLattice(s);
  s.seeding = true;
  IntgTrackerRecordCell(t, 0, s.startColumn, -1, -1);
  s.seeding = false;
  IntgTrackerDecodeLattice(t);
  if (s.columnCounts[static_cast<size_t>(s.startColumn + 1 - 1)] == 0) {
    constexpr int kBackwardColumn = kIntgCode39DollarLastColumn;
    const IntgTrackCell seed = s.Lattice().At(0, s.startColumn);
    IntgCode39ResetLattice(s);
    s.Lattice().At(0, kBackwardColumn) = seed;
    s.backward = true;
    s.startColumn = kBackwardColumn;
    s.seeding = true;
    IntgTrackerReloadCell(t, 0, s.startColumn);
    s.seeding = false;
    IntgTrackerDecodeLattice(t);
  }
  return IntgCode39ValidateRows(s);
}

// Where the reading starts and which way it goes; false when the start or stop lacks its quiet zone.
bool PlaceReading(IntgCode39State& s) {
  const IntgLineF found = s.tracker.line;
  switch (s.side) {
    case IntgCode39Side::Before:
    case IntgCode39Side::After: {
      // A find of the fine scan may have taken its character for the wrong end: it tries the other once.
      const int tries = s.fromSubEngine ? 2 : 1;
      for (int i = 0; i < tries; ++i) {
        const bool before = (s.side == IntgCode39Side::Before) == (i == 0);
        s.backward = !before;
        if (before) {
          s.startColumn = s.variant ? kIntgCode39DollarFirstColumn : kIntgCode39FirstColumn;
        } else {
          s.startColumn = s.variant ? kIntgCode39DollarLastColumn : kIntgCode39LastColumn;
        }
        if (IntgCode39QuietTest(s, found, before) == IntgCode39Quiet::Accepted) return true;
      }
      return false;
    }
    case IntgCode39Side::None:
      s.backward = false;
      s.startColumn = kIntgCode39DollarFirstColumn;
      s.shortMargin = !s.variant;
      return true;
  }
  return false;
}

}  // namespace

void IntgCode39TrackerSetup(IntgCode39State& s) {
  IntgScanTracker& t = s.tracker;
  if (IntgEngineSettings().Bit(IntgSetting::PatternReaders, kMatcherBit)) {
    t.decode = IntgCode39CharByMatcher;
    t.extractHook = IntgExtractRuns;
  } else {
    t.decode = IntgCode39CharByClasses;
    t.extractHook = nullptr;  // the tracker's own extraction, not the sub-engine mode's
  }
  t.edgesPerChar = kEdgesPerChar;
  t.stepHook = nullptr;
  t.reset = nullptr;
  t.customLevels = {};
  t.customLevelCount = 0;
  t.valuesOut = s.trackerBuffers.valuesOut;
  t.lattice.noNeighbourStep = false;
  s.subEngineMode = false;
}

IntgCode39Quiet IntgCode39QuietTest(IntgCode39State& s, const IntgLineF& line, bool before) {
  constexpr int kLongQuiet = 32;
  constexpr int kShortQuiet = 10;
  const int bit = s.variant ? code39_option::kDollarShortQuietBit : code39_option::kShortQuietBit;
  const bool shortAllowed = s.tracker.lattice.maxPerColumn == kLastPassRows && s.Option(bit);
  // On the tracker itself, so that the light is sampled as wide as the character was.
  const IntgQuietZone zone =
      IntgTrackerSetLine(s.tracker, !before, kLongQuiet, shortAllowed ? kShortQuiet : INT32_MAX, line);
  switch (zone) {
    case IntgQuietZone::Long:
      return IntgCode39Quiet::Accepted;
    case IntgQuietZone::Partial:
      return IntgCode39Quiet::Short;
    case IntgQuietZone::Short:
      return IntgCode39Quiet::Rejected;
  }
  return IntgCode39Quiet::Rejected;
}

void IntgDecodeCode39(IntgDecodeContext& ctx, IntgCode39Side side, bool variant, bool fromSubEngine) {
  if (IntgIsRegionDecoded(ctx, kRegionWindow)) return;
  IntgRefineCorners(ctx, false, 0.0f);

  IntgCode39State& s = Work();
  s.ctx = &ctx;
  s.side = side;
  s.variant = variant;
  s.fromSubEngine = fromSubEngine;
  s.options = ctx.params->code39Options;
  s.expectedEnd = variant ? kIntgCode39Dollar : code39::kStartStop;
  s.endColumn = kIntgCode39NoEnd;
  s.moduleRatioSum = 0;
  s.moduleRatioCount = 0;
  s.seeding = false;
  s.shortMargin = false;
  s.subEngineMode = false;
  s.filtered.keptThreshold = 0;
  s.backward = false;
  s.codablockLike = false;
  s.codablockRowMode = false;
  s.codablockFirstPass = false;
  s.text.length = 0;
  ConfigureTracker(s, ctx);
  // A find of the fine scan has one end placed: the tracker looks for the character's other end.
  if (fromSubEngine) s.tracker.endSearch = side == IntgCode39Side::Before ? kIntgFindLeftEnd : kIntgFindRightEnd;
  IntgScanTracker& t = s.tracker;
  if (fromSubEngine) {
    IntgCode39SubEngineSetup(s);
    if (!IntgCode39InitialRead(t, false)) return;
  }
  // From the character itself: a find of the fine scan has only now been placed on it.
  const IntgSettings& settings = IntgEngineSettings();
  if (settings.On(IntgSetting::TrackerRunExtraction)) SeedLevels(s, ctx);
  IntgCode39TrackerSetup(s);
  if (IntgTrackerDecode(t) != s.expectedEnd) {
    // The filtered profile may still find the character that thresholds could not.
    IntgCode39SubEngineSetup(s);
    if (IntgTrackerDecode(t) != s.expectedEnd) return;
  }
  IntgCode39TrackerSetup(s);
  if (!PlaceReading(s)) return;
  if (!variant && s.Option(code39_option::kCodablockBit) &&
      IntgDecodeCodablockA(s) == IntgCodablockAOutcome::Finished) {
    return;
  }
  if (!variant && s.Option(code39_option::kPlainOffBit)) return;

  if (side == IntgCode39Side::None) {
    if (TrackShortMargin(s)) return;
  } else if (TrackAndValidate(s, kFirstPassRows, Seed::Record)) {
    return;
  }
  if (TrackAndValidate(s, kSubEnginePassRows, Seed::Reload, Readers::SubEngine)) return;
  if (TrackAndValidate(s, kLastPassRows, Seed::Reload)) return;
  if (!IntgLatticeFewMisses(t)) IntgCode39MarkCutSymbol(s);
  const bool undecodable = variant ? settings.Bit(IntgSetting::UndecodableReportsOther, kUndecodableDollarBit)
                                   : settings.Bit(IntgSetting::UndecodableReports, kUndecodablePlainBit);
  if (undecodable) IntgLatticeToQuad(ctx, t, s.backward ? 1 : 0);
  if (settings[IntgSetting::Code39MinPartialLength] >= 1 && !variant &&
      !(s.backward && s.Option(code39_option::kFullAsciiBit))) {
    IntgCode39ColumnVoteRead(s);
  }
}

}  // namespace kestro
