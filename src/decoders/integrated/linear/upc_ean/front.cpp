// Where a UPC/EAN symbol is found and how its reading starts. Every scan line's crossing lists are tested for an
// outer guard with its quiet zone and a first character; the fine scan's peaks are tested too. A find becomes a
// tracked symbol: the scan segment is cut down to the first character, the trackers are set up on it, the grey of
// the guard seeds the levels, the guard's bars tell how much ink spread, and the first character must read with the
// guard and quiet zone beyond it.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/run_extraction.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/match/elements.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"
#include "decoders/integrated/linear/upc_ean/decode.h"
#include "decoders/integrated/linear/upc_ean/saved.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'E';
constexpr uint8_t kFineScanModifier = '-';
constexpr int kRegionWindow = 12;
constexpr float kRefineFraction = 1.0f / 14;
constexpr int kBothEndsRefined = 5;

// ---- The crossing-list test ----

// The quiet zone, the guard (bar, space, bar) and the first character, oldest crossing first: x[0]..x[1] is the
// quiet zone, x[1]..x[4] the guard, x[4]..x[8] the character.
using GuardWindow = std::array<int32_t, 9>;

// Fail rejects one window and the scan moves on to the next. EndOfList gives up the rest of the
// list.
enum class WindowVerdict { Pass, Fail, EndOfList };

constexpr int32_t kMinQuietZone = 8;  // pixels
constexpr int32_t kMinSpan = 9;
// Tested as 10 x quiet zone against 4.5 x span, so a span of 40 pixels needs a quiet zone of at
// least 18.
constexpr double kQuietZoneModules = 4.5;  // of the 10 modules of guard and character
// With c as 7 modules, 28 x a width / c is that width in quarter modules. The bounds from here to
// kCharPairHigh are in that unit, and an ideal guard pair of 2 modules gives 8.
constexpr int32_t kPairLow = 6;            // 28 x a pair against c: 1.5 modules
constexpr int32_t kGuardPairHighForward = 12;
constexpr int32_t kGuardPairHighBackward = 10;
// The two guard pairs together are 4 modules, 16 in this unit, so 14 to 20 allows 3.5 to 5
// modules.
constexpr int32_t kGuardSumLow = 14;
constexpr int32_t kGuardSumHigh = 20;
constexpr int32_t kCharPairHigh = 22;  // 5.5 modules
constexpr int32_t kPairScale = 28;     // four times the character's 7 modules

// Adjacent elements are measured in pairs, from one edge to the next of the same kind, so an even
// spread of ink cancels out. At 4 pixels a module c is 28 and each guard pair 8 pixels: 224 lies
// within 168 to 336, and the sum 448 within 392 to 560. Bounds are multiplied by c rather than
// divided by it, so a zero c needs no test.
WindowVerdict TestGuardWindow(const GuardWindow& x, int32_t guardPairHigh) {
  const int32_t q = x[1] - x[0];
  const int32_t span = x[8] - x[1];
  const int32_t c = x[8] - x[4];
  if (q <= kMinQuietZone || span <= kMinSpan || 10.0 * q < kQuietZoneModules * span) return WindowVerdict::Fail;
  const int32_t g1 = kPairScale * (x[3] - x[1]);
  const int32_t g2 = kPairScale * (x[4] - x[2]);
  for (const int32_t g : {g1, g2}) {
    if (g < kPairLow * c || g > guardPairHigh * c) return WindowVerdict::Fail;
  }
  // Pairs that add up to more than 1170 pixels pass 32767 when scaled by 28 and wrap negative,
  // which ends the list through the lower bound.
  const int32_t sum = static_cast<int16_t>(g1 + g2);  // kept to 16 bits, as the crossings are
  if (sum < kGuardSumLow * c || sum > kGuardSumHigh * c) return WindowVerdict::EndOfList;
  // The three overlapping pairs of the character's four elements must each be 1.5 to 5.5 modules.
  for (int i = 4; i < 7; ++i) {
    const int32_t pair = kPairScale * (x[static_cast<size_t>(i + 2)] - x[static_cast<size_t>(i)]);
    if (pair < kPairLow * c || pair > kCharPairHigh * c) return WindowVerdict::Fail;
  }
  return WindowVerdict::Pass;
}

// The candidate must be accepted by registration before it is decoded, and with RegisterOnly set
// it goes no further. The decoder's result is dropped, so the caller goes on to the next window
// either way.
void DecodeIfAccepted(IntgDecodeContext& ctx, int32_t start, int32_t end) {
  if (!IntgRegisterLinearCandidate(ctx, start, end, kLetter, 0)) return;
  if (IntgEngineSettings()[IntgSetting::RegisterOnly] != 0) return;
  IntgDecodeUpcEanCandidate(ctx, false, false);
}

// Forward, the window is the ten crossings before p less the last; backward, the nine before p seen in a mirror.
template <bool kForward>
void ScanGuards(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  constexpr int kLength = kForward ? 10 : 9;
  const int16_t* p = edgesEnd;
  // Stepping by two crossings keeps every window starting on the same kind of edge. The oldest
  // crossing of the window is the first to reach the sentinel, so testing that one protects all
  // the others.
  for (uint32_t k = pairs; k > 0 && p[-kLength] != kIntgEdgeSentinel; --k, p -= 2) {
    GuardWindow x{};
    for (int i = 0; i < 9; ++i) {
      // Negating the backward crossings keeps them ascending after their order is reversed, so one
      // test serves both directions.
      x[static_cast<size_t>(i)] = kForward ? p[-10 + i] : -static_cast<int32_t>(p[-1 - i]);
    }
    const WindowVerdict verdict = TestGuardWindow(x, kForward ? kGuardPairHighForward : kGuardPairHighBackward);
    if (verdict == WindowVerdict::EndOfList) return;
    if (verdict != WindowVerdict::Pass) continue;
    if (kForward) {
      DecodeIfAccepted(ctx, x[1], x[8]);
    } else {
      // The negation is undone here. The candidate runs from the guard's outer edge to the far
      // side of the character, so its end is the smaller coordinate when read backward.
      DecodeIfAccepted(ctx, -x[1], -x[8]);
    }
  }
}

// ---- The fine scan's peaks ----

struct PeakRow {
  // Limits on (p3 - p2) / (p2 - p1) for the three peaks named in positions. Peaks at 0, 12 and 40
  // give 28 / 12 = 2.33, which both rows accept.
  float ratioLow, ratioHigh;
  // Both ends are included in the count of weak peaks.
  int weakFrom, weakTo;  // entries
  std::array<int, 3> positions;
};
constexpr PeakRow kPeakRowA{1.5f, 3.5f, 3, 7, {0, 3, 8}};
constexpr PeakRow kPeakRowB{1.25f, 3.75f, 2, 5, {0, 1, 5}};
constexpr size_t kFewestPeaks = 8;
// Row A reads peak 8, so it needs nine peaks; row B reaches no further than peak 5.
constexpr size_t kPeaksOfRowA = 9;
constexpr int32_t kShortestPeakSpan = 4;

bool TryPeakRow(std::span<const IntgFinePeak> peaks, int32_t threshold, int direction, const PeakRow& row,
                int allowance, IntgDecodeContext& ctx) {
  int weak = 0;
  for (int i = row.weakFrom; i <= row.weakTo; ++i) {
    // A peak exactly at the threshold counts as weak, the opposite of the strong test in
    // IntgTestUpcEanPattern.
    if (std::abs(peaks[static_cast<size_t>(i)].value) <= threshold) ++weak;
  }
  if (weak > allowance) return false;
  const auto at = [&](int i) {
    return std::abs(peaks[static_cast<size_t>(row.positions[static_cast<size_t>(i)])].index);
  };
  const int32_t p1 = at(0), p2 = at(1), p3 = at(2);
  // Two peaks at the same index would make the ratio divide by zero.
  if (p2 == p1) return false;
  const float ratio = static_cast<float>(p3 - p2) / static_cast<float>(p2 - p1);
  if (ratio < row.ratioLow || ratio > row.ratioHigh) return false;
  // Peak indices count quarters of the segment's coordinate unit, so the shift by two brings them
  // to that unit; direction then gives the sign.
  const int32_t length = direction * (p3 >> 2);
  if (length >= -kShortestPeakSpan && length <= kShortestPeakSpan) return false;
  const int32_t origin =
      ctx.line.direction != IntgLineDirection::Horizontal ? ctx.segment.start.y : ctx.segment.start.x;
  const int32_t start = origin + direction * (p1 >> 2);
  // A refused registration returns false, which lets the caller try the other row. Once
  // registered, the result is true even if nothing is read, so the peaks are not tried twice.
  if (!IntgRegisterLinearCandidate(ctx, start, start + length, kLetter, kFineScanModifier)) return false;
  if (IntgEngineSettings()[IntgSetting::RegisterOnly] == 0) IntgDecodeUpcEanCandidate(ctx, false, true);
  return true;
}

// Fits the test to the entry hook, which is installed with no result to return.
void PeakTest(std::span<const IntgFinePeak> peaks, int32_t threshold, int direction, IntgDecodeContext& ctx) {
  IntgTestUpcEanPattern(peaks, threshold, direction, ctx);
}

// ---- The first character ----

IntgUpcEanState& Work() {
  // Tens of kilobytes: kept once rather than on the scan thread's stack.
  static const auto work = std::make_unique<IntgUpcEanState>();
  // Every call gets the same object, so one decode must be done with it before the next begins.
  // What a decode leaves behind stays until IntgDecodeUpcEan resets it.
  return *work;
}

// Turns the line round: it now starts at the character's inner end and ends where the character
// meets the guard. From 100..140 it becomes 140..112. The guard and quiet zone then lie beyond the
// line's end, which is where SeedLevels, MeasureGuardGrowth and the outer guard test look for
// them.
void TurnSegmentToFirstCharacter(IntgDecodeContext& ctx) {
  // The guard and first character span 10 modules; the character is the last 7.
  const Point a = ctx.segment.start, b = ctx.segment.end;
  const auto part = [](int32_t from, int32_t to) {
    // Integer division truncates toward zero, so the 5 takes the sign of d to round alike in both
    // directions.
    const int32_t d = to - from;
    return from + (3 * d + (d < 0 ? -5 : 5)) / 10;
  };
  ctx.segment.start = b;
  ctx.segment.end = {part(a.x, b.x), part(a.y, b.y)};
}

// The geometry of one tracker. The step is a fraction of the tracked line's length, and lead
// counts the samples taken before the line's start. Every row has a profile ten samples shorter
// than its sample count.
struct TrackerSpec {
  float stepFraction;
  int lead;
  int samples;
  int profile;
  int rangeStart;
  int rangeCount;
  int edges;
  int modules;
  float moduleFraction;
  float tolerance;
};

constexpr float kCharStep = 1.0f / 35;  // 5 samples a module over a 7-module line
// Also 5 samples a module, but over a line of 5 modules.
constexpr float kGuardStep = 1.0f / 25;
constexpr float kSpanTolerance = 0.2f;
constexpr float kSamplerTolerance = 100.0f;  // they only sample
constexpr float kPerModule = 1.0f / upc::kDigitModules;
constexpr int kAddOnSearchEdges = 12;

// Rows are in the order of the tracker indices, and the scratch tracker, which has no row, must
// come after them all. The first row takes 25 samples before the line, 35 on it and 25 after: five
// modules of margin at each end.
constexpr std::array<TrackerSpec, kUpcScratchTracker> kTrackerSpecs = {{
    {kCharStep, 25, 85, 75, 20, 17, 5, 7, kPerModule, kSpanTolerance},
    {kCharStep, 15, 130, 120, 0, 22, 5, 7, kPerModule, kSamplerTolerance},
    {kCharStep, 95, 145, 135, 90, 22, 5, 7, kPerModule, kSamplerTolerance},
    {kCharStep, 65, 115, 105, 60, 22, 5, 7, kPerModule, kSamplerTolerance},
    {kGuardStep, 15, 55, 45, 10, 12, 6, 5, 0.2f, kSpanTolerance},
    {kCharStep, 15, 180, 170, 0, 22, kAddOnSearchEdges, 7, kPerModule, kSamplerTolerance},
}};
constexpr int kLongAddOnSamples = 270;
constexpr int kLongAddOnProfile = 260;

constexpr int kSamplesPerModule = 5;
constexpr int kRangeStride = 2;
constexpr int kMinContrast = 32;
constexpr int kFirstEdge = 1;
constexpr int kFirstAttemptRows = 4;
constexpr int kPatternEndSearch = kIntgFindRightEnd;
constexpr int kLineEndSearch = kIntgFindLeftEnd | kIntgFindRightEnd;

void ConfigureTrackers(IntgUpcEanState& s, IntgDecodeContext& ctx) {
  const IntgLineF line = ctx.refined.cross;
  for (int i = 0; i < kUpcScratchTracker; ++i) {
    const TrackerSpec& layout = kTrackerSpecs[static_cast<size_t>(i)];
    IntgScanTracker& t = s.trackers[static_cast<size_t>(i)];
    // Clears what the last symbol left. The buffers are attached after this loop because the
    // assignment would wipe them out again.
    t = IntgScanTracker{};
    t.ctx = &ctx;
    t.user = &s;
    t.line = line;
    t.stepFraction = layout.stepFraction;
    t.leadSamples = layout.lead;
    t.sampleCount = layout.samples;
    t.samplesPerModule = kSamplesPerModule;
    t.profileLength = layout.profile;
    t.rangeStart = layout.rangeStart;
    t.rangeStride = kRangeStride;
    t.rangeCount = layout.rangeCount;
    t.edgesPerChar = layout.edges;
    t.modulesPerChar = layout.modules;
    t.moduleFraction = layout.moduleFraction;
    t.tolerance = layout.tolerance;
    t.minContrast = kMinContrast;
    t.endSearch = kIntgFindLeftEnd;
    t.defaultFirstEdge = kFirstEdge;
    t.lastResortAllowed = true;
  }
  // Must follow the loop, which writes the ordinary lengths from the table.
  if (s.Option(upc_ean_option::kLongAddOnBit)) {
    s.trackers[kUpcAddOnSearchTracker].sampleCount = kLongAddOnSamples;
    s.trackers[kUpcAddOnSearchTracker].profileLength = kLongAddOnProfile;
  }
  // The centre guard begins with a space where a character begins with a bar.
  s.trackers[kUpcCentreGuardTracker].defaultFirstEdge = 0;
  s.latticeBuffers.Attach(s.trackers[kUpcLatticeTracker]);
  s.outerGuardBuffers.Attach(s.trackers[kUpcOuterGuardTracker]);
  s.upcEEndBuffers.Attach(s.trackers[kUpcEEndGuardTracker]);
  s.addOnEndBuffers.Attach(s.trackers[kUpcAddOnEndTracker]);
  s.centreGuardBuffers.Attach(s.trackers[kUpcCentreGuardTracker]);
  s.addOnSearchBuffers.Attach(s.trackers[kUpcAddOnSearchTracker]);
  IntgScanTracker& scratch = s.trackers[kUpcScratchTracker];
  scratch = IntgScanTracker{};
  scratch.ctx = &ctx;
  s.scratchBuffers.Attach(scratch);

  IntgScanTracker& t = s.Lattice();
  // Replaces the left-end search the loop gave every tracker. A fine-scan candidate searches for
  // the right end only, other candidates for both.
  t.endSearch = s.fromPattern ? kPatternEndSearch : kLineEndSearch;
  t.decode = IntgUpcMatcherReader() ? IntgUpcReadCharacterMatch : IntgUpcReadCharacterTd;
  t.reset = IntgUpcResetHook;
  IntgTrackLattice& lattice = t.lattice;
  lattice.rows = kIntgUpcRows;
  lattice.columns = kIntgUpcColumns;
  // The first attempt is held to four rows a column, whatever the lattice has room for.
  lattice.maxPerColumn = kFirstAttemptRows;
  // The lattice works in storage owned by the state, so the state must outlive the tracker's use
  // of it.
  lattice.cells = s.cells;
  lattice.queue = s.queue;
  lattice.columnCounts = s.columnCounts;
  lattice.cell = IntgUpcStoreCellMeasure;
  lattice.postRecord = IntgEngineSettings()[IntgSetting::StrictUpcEanColumns] > 0 ? IntgUpcColumnAgrees : nullptr;
}

void SetThresholdTables(IntgUpcEanState& s) {
  constexpr std::array<int32_t, 6> kLowVotes = {-2, -1, 0, 1, 2, 2};
  constexpr int kNeverAmbiguous = 255;
  for (int k = 0; k < kIntgUpcVotesTable; ++k) {
    // Gives -2, -1, 0, 1, 2, 2 for 0 to 5, then 2 at 6, 3 at 7 and one more for each step.
    s.ambiguity[static_cast<size_t>(k)] = k < 6 ? kLowVotes[static_cast<size_t>(k)] : k - 4;
    // Below 5 the entry is 255, which stands for never ambiguous; from 5 on it is 0, 1, 2 and so
    // forth.
    s.partialAmbiguity[static_cast<size_t>(k)] = k < 5 ? kNeverAmbiguous : k - 5;
  }
}

// ---- Levels from the grey of the outer guard ----

constexpr int kSeedSamples = 25;
constexpr float kSeedFromEnd = 4.0f / 7;  // of the character line beyond its outer end: in the quiet zone
constexpr float kSeedSpan = 5.0f / 7;     // quiet zone, guard and a module of the character
constexpr float kSeedStep = 0.04f;        // of the span: 0.2 module
constexpr int kSeedModuleSamples = 5;
constexpr int kSeedDarkRun = 12;  // samples from the guard's first fall to near its last rise
constexpr int kSeedNoRise = 15;
constexpr int kSeedLast = 23;
constexpr int kSeedReplaceUntil = 10;

// Samples from the quiet zone inward, 4 modules beyond the line's end and 0.2 module a step, so 25
// samples cover a module of quiet zone, the guard and a module of the character. It then finds the
// falls and rises and takes dark and light from between them. An early return leaves the levels as
// ConfigureTrackers reset them.
void SeedLevels(IntgUpcEanState& s) {
  IntgScanTracker& t = s.Lattice();
  const IntgPointF d = TrackLineVector(t.line);
  const IntgPointF origin = TrackPointSum(t.line.end, TrackPointScaled(d, kSeedFromEnd));
  const IntgPointF step = TrackPointScaled(d, -kSeedSpan * kSeedStep);
  const ImageDescriptor& image = s.ctx->image;
  std::array<int32_t, kSeedSamples> first{};
  IntgSampleLineBicubicF(image, origin, step, first);
  int i0 = 0;
  int32_t best = INT32_MIN;
  // Finds the steepest fall in grey over one module. The second sampling starts two steps before
  // it, so that the guard's first fall comes near the start of v.
  for (int i = 0; i + kSeedModuleSamples < kSeedSamples; ++i) {
    const int32_t f = first[static_cast<size_t>(i)] - first[static_cast<size_t>(i + kSeedModuleSamples)];
    if (f > best) {
      best = f;
      i0 = i;
    }
  }
  // 25 differences need 26 samples, and 24 second differences one more.
  std::array<int32_t, kSeedSamples + 2> v{};
  IntgSampleLineBicubicF(image, TrackPointSum(origin, TrackPointScaled(step, static_cast<float>(i0 - 2))), step, v);
  std::array<int32_t, kSeedSamples> d1{};
  std::array<int32_t, kSeedSamples - 1> d2{};
  for (size_t i = 0; i < d1.size(); ++i) d1[i] = v[i] - v[i + 1];
  for (size_t i = 0; i < d2.size(); ++i) d2[i] = d1[i] - d1[i + 1];
  // A sixteenth of the steepest change is the least that counts as an edge, which keeps ripple in
  // flat areas out of the marks.
  const int32_t m = std::max(*std::max_element(d1.begin(), d1.end()), -*std::min_element(d1.begin(), d1.end())) >> 4;
  std::array<int, kSeedSamples> marks{};  // +k a fall (light to dark) at k, -k a rise
  int count = 0;
  for (int k = 1; k <= kSeedLast; ++k) {
    const int32_t before = d2[static_cast<size_t>(k - 1)], here = d2[static_cast<size_t>(k)];
    // A second difference going from not positive to positive marks a peak of d1, the steepest
    // point of a fall. The branch for rises finds the troughs in the same way, and needs a mark
    // already there, so marks[0] is always a fall.
    if (before <= 0 && here > 0 && d1[static_cast<size_t>(k)] > m) {
      // While no rise has followed, a later fall up to sample 10 replaces the first one, so the
      // mark moves to the fall nearest the bar.
      if (count == 1 && k <= kSeedReplaceUntil) {
        marks[0] = k;
      } else {
        marks[static_cast<size_t>(count++)] = k;
      }
    } else if (before > 0 && here <= 0 && count > 0 && d1[static_cast<size_t>(k)] < -m) {
      marks[static_cast<size_t>(count++)] = -k;
    }
  }
  if (count == 0) return;
  const int a = marks[0];
  // A negative b means that no rise has been taken yet. If none is found, its absolute value, a +
  // 15, serves as the end: a fall at 4 gives 19.
  int b = -kSeedNoRise - a;
  for (int i = 0; i < count; ++i) {
    const int r = marks[static_cast<size_t>(i)];
    // Of the rises, the one nearest a + 12 wins, so a rise inside the guard loses to one near its
    // end.
    if (r < 0 && (b < 0 ? true : std::abs(-r - (a + kSeedDarkRun)) < std::abs(b - (a + kSeedDarkRun)))) b = -r;
  }
  b = std::min(std::abs(b), kSeedLast);
  if (b <= a) return;
  int32_t dark = INT32_MAX;
  for (int i = a; i < b; ++i) dark = std::min(dark, v[static_cast<size_t>(i)]);
  // The light of the guard's space: between the first rise and the fall after it.
  int32_t light = INT32_MIN;
  for (int i = 0; i + 1 < count; ++i) {
    if (marks[static_cast<size_t>(i)] >= 0 || marks[static_cast<size_t>(i + 1)] <= 0) continue;
    for (int j = -marks[static_cast<size_t>(i)]; j <= marks[static_cast<size_t>(i + 1)]; ++j) {
      light = std::max(light, v[static_cast<size_t>(j)]);
    }
    break;
  }
  if (light == INT32_MIN) {
    const int32_t top = *std::max_element(v.begin(), v.begin() + kSeedSamples);
    // With no space found between two bars, light is put a quarter of the way from dark to the
    // brightest sample: dark 40 and top 200 give 80.
    light = dark + (top - dark) / 4;
  }
  // The tracker's levels are in grey x 512.
  t.levelReference = dark + light + 1;
  // The reference is the sum of dark and light, twice their midpoint, so each level is doubled to
  // match. Dark 40 and light 80 give a reference of 121 between 160 and 80.
  t.thresholdA = 2 * light;
  t.thresholdB = 2 * dark;
}

// ---- A fine-scan candidate: where the guard lies on the tracker's own profile ----

constexpr int kEdgeUnits = 64;  // a tracker's edges are in 1/64 sample
// At 5 samples a module a module is 320 units, so this is 2 to 4 modules: a guard whose three
// elements merged into one run.
constexpr int32_t kWideGuardLow = 640, kWideGuardHigh = 1280;
// 0.45 to 1.5 modules, for each element of a guard that was resolved.
constexpr int32_t kNarrowLow = 144, kNarrowHigh = 480;
// Edges count from 5 samples into the profile and the line starts at sample 25, so an edge less 20
// samples is its distance from the line's start.
constexpr int kLeadMinusRunStart = 20;
constexpr int32_t kSnapUnits = 5 * kEdgeUnits;
constexpr uint8_t kOpenEnd = 2;
constexpr int kPatternGuardGain = 4;  // the second difference's filter, before the tracker has measured its module

// Samples a profile along the rough line, looks for the guard at its far end and moves both ends
// of the line to fit. If no guard is recognised the line stays as it was, but the end statuses are
// set all the same.
void PlaceOnPatternGuard(IntgUpcEanState& s) {
  IntgScanTracker& t = s.Lattice();
  // Holds for this one profile only; it is cleared again once the runs are extracted.
  if (IntgEngineSettings()[IntgSetting::SwathSampler] == 0) t.samplerOverride = 1;
  t.gain = kPatternGuardGain;
  t.moduleMilli = 0;
  IntgTrackerSampleProfile(t);
  IntgTrackerSecondDifference(t);
  IntgExtractRunsMerged(t);
  t.samplerOverride = 0;
  if (t.edgeCount > 3) {
    const std::span<int32_t> e = t.edges;
    // The last edge with an even index: 8 edges give 6. More than three edges are required, so u
    // is at least 2 and the edge before it exists.
    const int u = (t.edgeCount - 1) & ~1;
    const int32_t w = e[static_cast<size_t>(u)] - e[static_cast<size_t>(u - 1)];
    const auto narrow = [&](int j) {
      const int32_t x = e[static_cast<size_t>(j)] - e[static_cast<size_t>(j - 1)];
      return x > kNarrowLow && x < kNarrowHigh;
    };
    int n = 0;
    if (w > kWideGuardLow && w < kWideGuardHigh) {
      n = 1;
    } else if (u >= 3 && narrow(u) && narrow(u - 1) && narrow(u - 2)) {
      n = 3;
    }
    if (n != 0) {
      const int i = u - n;
      int32_t from = e[static_cast<size_t>(i)];
      int32_t span = e[static_cast<size_t>(u)] - from;
      // A merged run comes out narrower than the guard, so it is widened by an eighth on each
      // side: 768 units become 960, exactly three modules.
      if (n == 1) {
        from -= span / 8;
        span += span / 4;
      }
      // The span is three modules, so 7 / 3 of it back from the guard's inner edge is where the
      // character should start: 2240 units for a span of 960.
      const int32_t target = IntgUpcSnapCharacterStart(e, i, from + (7 * span) / -3);
      const IntgPointF v = TrackPointScaled(TrackLineVector(t.line), kCharStep);
      // Copied before the line changes, because both new ends are measured from the old start.
      const IntgPointF start = t.line.start;
      t.line.end =
          TrackPointSum(start, TrackPointScaled(v, static_cast<float>(from) / kEdgeUnits - kLeadMinusRunStart));
      t.line.start =
          TrackPointSum(start, TrackPointScaled(v, static_cast<float>(target) / kEdgeUnits - kLeadMinusRunStart));
    }
  }
  t.leftStatus = kOpenEnd;
  t.rightStatus = 0;
}

}  // namespace

// Returns the edge nearest to expected among those two to four before the guard's, provided it is
// within one module (320 units); otherwise expected itself. Expected 640 with edges 300, 700 and
// 1000 gives 700. Four back is the start of a character with all its elements resolved, and on a
// tie the earlier edge is kept.
int32_t IntgUpcSnapCharacterStart(std::span<const int32_t> edges, int guard, int32_t expected) {
  int32_t start = expected;
  int32_t off = kSnapUnits + 1;
  for (int j = std::max(guard - 4, 0); j <= guard - 2 && j < static_cast<int>(edges.size()); ++j) {
    const int32_t d = std::abs(edges[static_cast<size_t>(j)] - expected);
    if (d < off) {
      off = d;
      start = edges[static_cast<size_t>(j)];
    }
  }
  return start;
}

namespace {

// ---- How much the guard's bars have spread ----

constexpr int kGrowthSamples = 60;

// Compares the guard's three widths with an even 1:1:1 pattern and leaves the shift in the lattice
// tracker's extraA. The scratch tracker borrows the lattice's level and module, so those must be
// set first.
void MeasureGuardGrowth(IntgUpcEanState& s) {
  IntgScanTracker& t = s.Lattice();
  IntgScanTracker& g = s.trackers[kUpcScratchTracker];
  const IntgPointF d = TrackLineVector(t.line);
  const IntgPointF origin = TrackPointSum(t.line.end, TrackPointScaled(d, kSeedFromEnd));
  const IntgPointF step = TrackPointScaled(d, -kSeedSpan * kSeedStep);
  // The same start and step as SeedLevels, but 60 samples reach 12 modules, past the end of the
  // character.
  IntgSampleLineBicubicF(s.ctx->image, origin, step, std::span(g.samples).first(kGrowthSamples));
  g.samplesPerModule = 0;
  g.profileLength = kGrowthSamples;
  g.levelReference = t.levelReference;
  g.moduleMilli = t.moduleMilli;
  IntgExtractRunsMerged(g);
  // Stays zero when the guard cannot be measured.
  t.extraA = 0;
  if (g.edgeCount <= 3) return;
  std::array<IntgElement, 3> guard{};
  for (int i = 0; i < 3; ++i)
    guard[static_cast<size_t>(i)].width = g.edges[static_cast<size_t>(i + 1)] - g.edges[static_cast<size_t>(i)];
  const int32_t w1 = guard[0].width, w2 = guard[1].width, w3 = guard[2].width;
  if (!IntgNormalizeWidths(guard, 3 * kIntgWidthUnit)) return;
  constexpr std::array<int32_t, 3> kEven = {kIntgWidthUnit, kIntgWidthUnit, kIntgWidthUnit};
  IntgMatchRecord rec;
  IntgPatternDistanceShifted(rec, {guard, 1, 0}, kEven);
  // The widths decide the sign: 300, 360, 300 has bars narrower than the space (600 < 720), so the
  // shift is negated.
  t.extraA = w1 + w3 < 2 * w2 ? -rec.shift : rec.shift;
}

}  // namespace

// ---- Guards ----

bool IntgUpcModuleTooSmall(const IntgLineF& line, float moduleFraction) {
  constexpr float kSmallestModuleMilli2 = 1211.0f;  // 1000 x (1.1 pixels)^2
  const float module = TrackLength(TrackLineVector(line)) * moduleFraction;
  // Compares squares: a 7-pixel character line has modules of 1 pixel and is too small (1000), an
  // 8-pixel one is not (about 1306).
  return 1000.0f * module * module < kSmallestModuleMilli2;
}

// A hint of zero means no hint. Small modules and replayed candidates get every level tried.
bool IntgUpcTryOnlyHintedLevel(int levelHint, bool smallModule) {
  constexpr int32_t kReplaying = 3;
  return levelHint != 0 && !smallModule && IntgEngineSettings()[IntgSetting::UpcEanCollection] != kReplaying;
}

namespace {

// Quarter modules, from a width in edge units and k = modules x 65536 / the character's width.
int32_t Quarters(int32_t k, int32_t width) { return IntgScaledDiff14(k, width, 0); }
constexpr int32_t kGuardPairLow = 6, kGuardPairHigh = 10;  // 1.5 to 2.5 modules
// In the quarter modules that Quarters returns, like the pair limits above.
constexpr int32_t kQuietConfirms = 15;                     // over 3.75 modules
constexpr int32_t kQuietWeak = 8;

}  // namespace

// Used where modules are too small to measure the guard's own elements: it finds only the guard's
// outer edge by position and judges the width of the element beyond it.
UpcGuard IntgUpcQuietElementClass(IntgScanTracker& t, int guardModules, bool beforeCharacter) {
  constexpr int kWideModules = 5, kWeakModules = 2;
  const int32_t unit = kSamplesPerModule * kEdgeUnits;
  // The guard's outer end: beyond the character guardModules + 7 modules after the line's start, before it (the
  // UPC-E end guard, which the lead-in covers) guardModules before it. Edges count from a module into the samples.
  const int modules = beforeCharacter ? -(guardModules + 1) : guardModules + upc::kDigitModules - 1;
  // With a lead of 15 and a guard of 3 modules this is (15 + 5 x 9) x 64 = 3840.
  const int32_t expected = (t.leadSamples + kSamplesPerModule * modules) * kEdgeUnits;
  int nearest = -1;
  // The first and last edges are left out so that the element on either side of the chosen edge
  // has both its edges.
  for (int i = 1; i + 1 < t.edgeCount; ++i) {
    const int32_t off = std::abs(t.edges[static_cast<size_t>(i)] - expected);
    if (off <= unit && (nearest < 0 || off < std::abs(t.edges[static_cast<size_t>(nearest)] - expected))) nearest = i;
  }
  if (nearest < 0) return UpcGuard::Missing;
  const int from = beforeCharacter ? nearest - 1 : nearest;
  const int32_t w = t.edges[static_cast<size_t>(from + 1)] - t.edges[static_cast<size_t>(from)];
  if (w > kWideModules * unit) return UpcGuard::Confirmed;
  return w > kWeakModules * unit ? UpcGuard::Weak : UpcGuard::Missing;
}

// Tries the tracker's levels in turn until one confirms the guard and quiet zone. A weak result is
// remembered while later levels may still confirm it. The line comes from the given cell, or from
// the lattice tracker when there is none.
UpcGuard IntgUpcFindOuterGuard(IntgUpcEanState& s, int levelHint, const IntgTrackCell* cell) {
  IntgScanTracker& t = s.trackers[kUpcOuterGuardTracker];
  if (cell == nullptr) {
    IntgTrackerCopyLine(t, s.Lattice());
  } else {
    IntgTrackerFromCell(t, *cell);
  }
  const bool small = IntgUpcModuleTooSmall(t.line, kPerModule);
  const bool onlyHinted = IntgUpcTryOnlyHintedLevel(levelHint, small);
  bool weak = false;
  if (!IntgTrackerStep(t, true)) return UpcGuard::Missing;
  // Set after the first step, which prepares the tracker, so that the next step takes the hinted
  // level.
  if (onlyHinted) t.levelIndex = levelHint;
  while (IntgTrackerStep(t, false)) {
    if (onlyHinted && t.levelIndex - 1 != levelHint) break;
    if (small) {
      const UpcGuard g = IntgUpcQuietElementClass(t, upc::kGuardElements, false);
      if (g == UpcGuard::Confirmed) return g;
      weak = weak || g == UpcGuard::Weak;
    } else {
      const int f = t.firstEdge;
      const int last = f + upc::kDigitElements;
      // Asks for edges up to f + 9, so the quiet element from f + 7 to f + 8 is never the last run
      // of the profile.
      if (t.edgeCount - 1 - last > 4) {
        const std::span<int32_t> e = t.edges;
        const int32_t width = e[static_cast<size_t>(last)] - e[static_cast<size_t>(f)];
        if (width > 0) {
          const int32_t k = upc::kDigitModules * 65536 / width;
          const int32_t a = Quarters(k, e[static_cast<size_t>(f + 6)] - e[static_cast<size_t>(f + 4)]);
          const int32_t b = Quarters(k, e[static_cast<size_t>(f + 7)] - e[static_cast<size_t>(f + 5)]);
          if (a >= kGuardPairLow && a <= kGuardPairHigh && b >= kGuardPairLow && b <= kGuardPairHigh) {
            const int32_t q = Quarters(k, e[static_cast<size_t>(f + 8)] - e[static_cast<size_t>(f + 7)]);
            if (q > kQuietConfirms) return UpcGuard::Confirmed;
            weak = weak || q >= kQuietWeak;
          }
        }
      }
    }
    if (onlyHinted) break;
  }
  return weak ? UpcGuard::Weak : UpcGuard::Missing;
}

// ---- Finding ----

void IntgScanUpcEanForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  ScanGuards<true>(edgesEnd, pairs, ctx);
}

void IntgScanUpcEanBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  ScanGuards<false>(edgesEnd, pairs, ctx);
}

bool IntgTestUpcEanPattern(std::span<const IntgFinePeak> peaks, int32_t threshold, int direction,
                           IntgDecodeContext& ctx) {
  if (peaks.size() < kFewestPeaks) return false;
  const auto strong = [&](size_t i) { return std::abs(peaks[i].value) > threshold; };
  if (!strong(0)) return false;
  const bool b1 = strong(1), b2 = strong(2);
  // Row A comes first. It tolerates one weak peak when both peaks after the first are strong,
  // three otherwise; row B is tried only if it fails.
  if (peaks.size() >= kPeaksOfRowA && TryPeakRow(peaks, threshold, direction, kPeakRowA, b1 && b2 ? 1 : 3, ctx)) {
    return true;
  }
  return TryPeakRow(peaks, threshold, direction, kPeakRowB, b1 ? 3 : 2, ctx);
}

// Decodes the saved candidates again without refining or saving them a second time. The setting
// reads 3 meanwhile, which turns off the hinted-level shortcut.
void IntgReplayUpcEanCandidates(IntgDecodeContext& ctx) {
  IntgSettings& settings = IntgEngineSettings();
  if (settings[IntgSetting::UpcEanCollection] == 0) return;
  constexpr int32_t kReplaying = 3, kCollected = 1;
  settings[IntgSetting::UpcEanCollection] = kReplaying;
  const UpcEanSavedCandidates& saved = IntgUpcEanSaved();
  for (int i = 0; i < saved.count; ++i) {
    const UpcEanSavedCandidate& c = saved.records[static_cast<size_t>(i)];
    // Whole pixels are enough for the check against found regions; the trackers get the saved line
    // itself, through ctx.refined.cross.
    ctx.segment = {{static_cast<int32_t>(c.line.start.x), static_cast<int32_t>(c.line.start.y)},
                   {static_cast<int32_t>(c.line.end.x), static_cast<int32_t>(c.line.end.y)}};
    ctx.bandOffsetY = 0;
    if (IntgLineHitsFoundRegion(ctx, false)) continue;
    ctx.line.direction = c.direction;
    ctx.refined.cross = c.line;
    ctx.quad[0] = c.corner0;
    ctx.quad[1] = c.corner1;
    IntgDecodeUpcEanCandidate(ctx, true, false);
    if (IntgHostMayContinue() == kIntgHostStop) IntgAbandonDecode();
  }
  // Any non-zero value held on entry ends up as 1.
  settings[IntgSetting::UpcEanCollection] = kCollected;
}

// The composite flags are cleared first so that nothing from an earlier candidate reaches the
// linked step. The result reports that step alone, not whether the UPC/EAN symbol was read.
bool IntgDecodeUpcEanCandidate(IntgDecodeContext& ctx, bool replay, bool fromPattern) {
  ctx.composite.flags = kIntgNoComposite;
  IntgDecodeUpcEan(ctx, replay, fromPattern);
  const auto linked = IntgEntries().decodeLinkedComposite;
  return linked != nullptr && linked(ctx);
}

// A new candidate is turned, refined and saved before decoding, so one that fails here can still
// be replayed; a replayed one brings its refined line with it. Reading then needs the first
// character, and after it the confirmed outer guard, before the rest of the symbol is tried.
void IntgDecodeUpcEan(IntgDecodeContext& ctx, bool replay, bool fromPattern) {
  const IntgSettings& settings = IntgEngineSettings();
  if (!replay) {
    if (IntgIsRegionDecoded(ctx, kRegionWindow)) return;
    TurnSegmentToFirstCharacter(ctx);
    // Unless both ends were refined, the corners are worked out again in the other mode with no
    // fraction.
    if (IntgRefineCorners(ctx, true, kRefineFraction) != kBothEndsRefined) IntgRefineCorners(ctx, false, 0.0f);
    UpcEanSavedCandidates& saved = IntgUpcEanSaved();
    if (settings[IntgSetting::UpcEanCollection] != 0 && settings[IntgSetting::RegisterOnly] == 0) {
      saved.Add({ctx.line.direction, ctx.quad[0], ctx.quad[1], ctx.refined.cross});
    }
  }
  IntgUpcEanState& s = Work();
  s.ctx = &ctx;
  s.options = ctx.params->upcEanOptions;
  s.fromPattern = fromPattern;
  // The state outlives each symbol, so everything a previous one may have set is cleared here.
  s.secondAttempt = false;
  s.reloading = false;
  s.cornersFromRows = false;
  s.kind = UpcEanSymbolKind::None;
  s.mainKind = UpcEanSymbolKind::None;
  s.moduleSum = 0;
  s.moduleCount = 0;
  s.textLength = 0;
  s.addOnLength = 0;
  ConfigureTrackers(s, ctx);
  SetThresholdTables(s);
  if (settings.On(IntgSetting::TrackerRunExtraction)) SeedLevels(s);
  if (fromPattern) PlaceOnPatternGuard(s);
  // Comes after the seeding and the placing, because it uses the level and the line they leave
  // behind.
  MeasureGuardGrowth(s);
  IntgScanTracker& t = s.Lattice();
  if (IntgTrackerDecode(t) < 0) return;
  // The level index has already moved past the level that read the character, hence the less one.
  // A weak guard is not enough to go on.
  if (IntgUpcFindOuterGuard(s, t.levelIndex - 1, nullptr) != UpcGuard::Confirmed) return;
  IntgUpcDecodeSymbol(s);
}

void IntgInstallUpcEan(IntgLinearScanWrappers& wrappers) {
  Work();  // made with the engine, so that no scan pays for it
  wrappers.upcEan = {IntgScanUpcEanForward, IntgScanUpcEanBackward};
  IntgEntries().upcEanFinePeaks = PeakTest;
}

}  // namespace kestro
