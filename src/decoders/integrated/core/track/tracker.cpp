/*
 * Reads one character along a short line in the image. Grey samples are filtered into a
 * second-difference profile, the profile becomes edges at one level after another, and a hook and
 * then the symbology's decode callback judge each set of edges until a value comes back. All
 * stages share the IntgScanTracker record. A restart must come first, because it sets the gain,
 * samples, range and level list that later steps read; each further step looks for the next
 * acceptable edges on the same profile. A setting chooses between the normal path and the
 * three-offset path, which arbitrates between several readings.
 */
#include "decoders/integrated/core/track/tracker.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/image/swath.h"
#include "decoders/integrated/core/locate/light_runs.h"
#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/math/profiles.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/run_extraction.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/core/track/tracker_hooks.h"

namespace kestro {
namespace {

// The level table: 0 asks for run extraction, above 1 for the adaptive level, the rest are fractions of the
// profile's range.
constexpr float kLevelStep = 0.01f;
constexpr std::array<float, 4> kLevels{0.0f, 1.0f + kLevelStep, 0.35f, 0.65f};
constexpr float kZeroLevel = 1e-8f;
constexpr float kAdaptiveFloor = 0.35f, kAdaptiveMiddle = 0.50f, kAdaptiveCeiling = 0.65f;

// The three levels and lateral offsets of the three-offset mode, in the order they are tried.
constexpr std::array<float, 3> kOffsetModeLevels{0.5f, 0.35f, 0.65f};
constexpr std::array<int, 3> kLateralOffsets{1, 0, 2};
constexpr int kOffsetModeCollection = 3;  // IntgSetting::UpcEanCollection's value for the mode

constexpr int kFineModuleMilli = 1200;  // below it modules are sampled bicubic
constexpr int kCoarseModuleMilli = 1000;
constexpr int kSwathPairs = 7;
constexpr float kDegenerateStep = 1e-7f;
constexpr int kBicubicFractionBits = 1;
constexpr int kBilinearFractionBits = 9;
constexpr int kWideBand = 5;  // a gain above it samples two parallel lines
// A decode callback that keeps asking for a retry without giving up is answered this often, then the read fails.
constexpr int kMostRetries = 8;

const IntgSettings& Settings() { return IntgEngineSettings(); }

bool OffsetMode() { return Settings()[IntgSetting::UpcEanCollection] == kOffsetModeCollection; }

IntgPointF Step(const IntgScanTracker& t) { return {t.stepX, t.stepY}; }

std::span<int32_t> Head(std::span<int32_t> buffer, int n) {
  return buffer.first(static_cast<size_t>(std::clamp(n, 0, static_cast<int>(buffer.size()))));
}

// Every sampler must leave its bit count in fractionBits, because the adaptive level shifts
// levelReference down by it. Bilinear sampling gives 9 at gain 5 and 8 at gain 6.
int FractionBits(const IntgScanTracker& t) {
  return (t.fineModules ? kBicubicFractionBits : kBilinearFractionBits) - (t.gain > kWideBand ? 1 : 0);
}

void SampleParallel(IntgScanTracker& t, IntgPointF start, std::span<int32_t> out) {
  IntgAddParallelProfile(t.ctx->image, t.gain, t.fineModules, start, Step(t), out);
  t.fractionBits = FractionBits(t);
}

// One line is read whatever the gain, so the count is not lowered for a wide band as in
// FractionBits.
void SampleSingleLine(IntgScanTracker& t, IntgPointF start, std::span<int32_t> out) {
  if (t.fineModules) {
    IntgSampleLineBicubicF(t.ctx->image, start, Step(t), out);
    t.fractionBits = kBicubicFractionBits;
  } else {
    IntgSampleLineF(t.ctx->image, start, Step(t), out);
    t.fractionBits = kBilinearFractionBits;
  }
}

// Samples swept along the bars, which the bar ends near the line show.
void SweepSwath(IntgScanTracker& t, IntgPointF start, IntgPointF step, std::span<int32_t> out) {
  // The limit is on the squared step, so a step under about 0.0003 pixel has no usable direction
  // and falls back to parallel lines.
  const bool degenerate = step.x * step.x + step.y * step.y < kDegenerateStep;
  const auto bars = degenerate ? std::nullopt : IntgTrackerEdgeDirection(t, start, t.sampleCount, step);
  if (!bars) {
    SampleParallel(t, start, out);
    return;
  }
  const IntgSwath swath{.width = t.gain,
                        .fine = t.fineModules,
                        .start = start,
                        .step = step,
                        .across = bars->direction,
                        .pairs = kSwathPairs};
  IntgSampleSwathF(t.ctx->image, swath, out);
  t.fractionBits = FractionBits(t);
}

// Floats are keyed by their bit patterns, so a start that differs in the last bit is swept anew.
// The count is part of the key because a hit copies all the kept samples into the output.
IntgSwathMemo::Key SwathKey(const IntgScanTracker& t, IntgPointF start, IntgPointF step, size_t n) {
  const IntgDecodeContext& ctx = *t.ctx;
  return {.image = ctx.image,
          .direction = static_cast<int32_t>(ctx.line.direction),
          .layout = ctx.params != nullptr ? ctx.params->layout : 0,
          .startX = std::bit_cast<uint32_t>(start.x),
          .startY = std::bit_cast<uint32_t>(start.y),
          .stepX = std::bit_cast<uint32_t>(step.x),
          .stepY = std::bit_cast<uint32_t>(step.y),
          .length = t.sampleCount,
          .width = t.gain,
          .fine = t.fineModules,
          .count = static_cast<int32_t>(n)};
}

// The swept samples, taken from the memo when the last sweep had the same inputs.
void SampleSwath(IntgScanTracker& t, IntgPointF start, std::span<int32_t> out) {
  const IntgPointF step = Step(t);
  IntgSwathMemo& memo = t.ctx->swathMemo;
  const IntgSwathMemo::Key key = SwathKey(t, start, step, out.size());
  if (const IntgSwathMemo::Entry* kept = memo.Find(key)) {
    std::copy(kept->samples.begin(), kept->samples.end(), out.begin());
    // Copying samples does not restore their scale, and an earlier sampler may have left another
    // bit count.
    t.fractionBits = FractionBits(t);
    return;
  }
  SweepSwath(t, start, step, out);
  memo.Keep(key, out);
}

// The demanded range grows with the gain. With gain 6 and minContrast 10, a range of 39 fails and
// 40 passes.
bool ContrastTooLow(const IntgScanTracker& t) { return t.profileMax - t.profileMin < t.minContrast * (t.gain - 2); }

// The list in force, and where a search other than for the character's ends starts in it: at the last level of the
// table (its index in the list, which lacks the extraction level when run extraction is off).
int ChooseLevels(IntgScanTracker& t) {
  constexpr int kLastTableLevel = 3;
  if (!t.customLevels.empty()) {
    t.levelList = t.customLevels;
    t.levelCount = std::clamp(t.customLevelCount, 0, static_cast<int>(t.customLevels.size()));
    return kLastTableLevel;
  }
  if (!Settings().On(IntgSetting::TrackerRunExtraction)) {
    t.levelList = std::span(kLevels).subspan(1);
    // A non-zero customLevelCount without a custom list cuts the table to its first entry: the
    // adaptive level here, run extraction below.
    t.levelCount = t.customLevelCount != 0 ? 1 : 3;
    return kLastTableLevel - 1;
  }
  t.levelList = kLevels;
  t.levelCount = t.customLevelCount != 0 ? 1 : 4;
  return kLastTableLevel;
}

bool Restart(IntgScanTracker& t) {
  if (t.ctx == nullptr) return false;
  const float length = TrackLength(TrackLineVector(t.line));
  // A 20-pixel line with moduleFraction 1/8 has modules of 2.5 pixels, so moduleMilli is 2500 and
  // the gain starts at 2 + 4 = 6. Both must be settled before sampling, which depends on them.
  const float module = length * t.moduleFraction;
  t.moduleMilli = SaturatingTrunc(module * 1000.0f);
  t.fineModules = t.moduleMilli < kFineModuleMilli;
  t.gain = SaturatingTrunc(module) + 4 + t.extraGain;
  if (Settings().On(IntgSetting::TrackerLowerGain)) t.gain -= 1;
  if (OffsetMode()) t.gain -= 5;
  // The offset mode would take a gain of 6 down to 1. The floor keeps gain - 2 positive for the
  // contrast test and the adaptive level.
  t.gain = std::max(t.gain, 3);
  IntgTrackerSampleProfile(t);
  IntgTrackerFilterProfile(t);
  IntgTrackerProfileRange(t);
  if (!t.valuesOut.empty()) t.valuesOut[0] = -1;
  // This fails before the levels are chosen, so levelList and levelIndex still belong to an
  // earlier line and no further step should follow.
  if (ContrastTooLow(t)) return false;
  const int lastLevel = ChooseLevels(t);
  t.levelIndex = t.mode != kIntgTrackSearchEnds ? lastLevel : 0;
  return true;
}

// After the hook found the span off in the three-offset mode: one narrow bar-space pair too many may have been
// split off a wide element, so the narrower of the first two pairs is dropped. 0 when the span then fits.
int DropNarrowPair(IntgScanTracker& t) {
  std::span<int32_t> e = t.edges;
  const int a = t.firstEdge, b = t.lastEdge;
  // The shift below reads up to edge a + 6.
  if (a < 0 || b < a || a + 6 >= t.edgeCount || b >= t.edgeCount) return kIntgHookTooFewEdges;
  if (e[b] - e[a] > 27) return kIntgHookTooFewEdges;
  const int w1 = e[a + 2] - e[a + 1], w2 = e[a + 4] - e[a + 3];
  if (std::min(w1, w2) > 2 || t.edgeCount - b <= 2) return kIntgHookTooFewEdges;
  // Either edges a + 1 and a + 2 go or a + 3 and a + 4 do, while lastEdge and edgeCount stay. With
  // a = 0 and b = 4, edges 0 5 6 11 13 17 20 have widths 1 and 2 and begin 0 11 13 17 20
  // afterwards. The span from a to b grows from 13 to 20, which at a stepFraction of 0.05 takes
  // the error from 0.35 to about 0.
  if (w1 <= w2) {
    std::copy(e.begin() + a + 3, e.begin() + a + 7, e.begin() + a + 1);
  } else {
    e[a + 3] = e[a + 5];
    e[a + 4] = e[a + 6];
  }
  const float off = 1.0f - static_cast<float>(e[b] - e[a]) * t.stepFraction;
  return std::abs(off) > t.tolerance ? kIntgHookTooFewEdges : kIntgHookAccepted;
}

// Edges of the current level, and the hook that judges them.
IntgTrackerHook ReadLevel(IntgScanTracker& t) {
  const bool extraction = Settings().On(IntgSetting::TrackerRunExtraction);
  const bool zero = std::abs(t.level) < kZeroLevel;
  if (extraction && zero) {
    if (t.extractHook != nullptr) {
      t.extractHook(t);
      // The decoder's stepHook judges only edges that its own extractHook made; all other edges go
      // to the default hook.
      return t.stepHook != nullptr ? t.stepHook : IntgTrackerDefaultHook;
    }
    IntgExtractRunsMerged(t);
    return IntgTrackerDefaultHook;
  }
  IntgTrackerAdaptLevel(t);
  IntgTrackerThresholdRuns(t, t.level);
  if (extraction) {
    // Values from an earlier extraction belong to other edges, so they are marked as absent.
    if (!t.edgeValues.empty()) t.edgeValues[0] = kIntgNoEdgeValues;
    // The index already points past this level. Setting it to the count ends the loop after this
    // reading and leaves the last resort for the next step.
    if (t.moduleMilli < kCoarseModuleMilli) t.levelIndex = t.levelCount;  // small modules: no further level
  }
  // Thresholding gives whole sample positions, and the hooks expect 1/64 sample: 10 becomes 640.
  IntgArrayShl6(t.edges.data(), t.edgeCount, t.edges.data());
  return IntgTrackerDefaultHook;
}

// Once the levels have run out: one run extraction on fine modules, judged by the fine-module hook.
bool LastResort(IntgScanTracker& t) {
  // With the index beyond levelCount, the following step returns false instead of extracting once
  // more.
  t.levelIndex += 1;
  if (!t.fineModules || !t.lastResortAllowed) return false;
  t.moduleMilli = 0;
  if (!t.edgeValues.empty()) t.edgeValues[0] = kIntgNoEdgeValues;
  t.level = 0.0f;
  IntgExtractRuns(t);
  return IntgTrackerFindEnds(t) == kIntgHookAccepted;
}

bool NextReading(IntgScanTracker& t) {
  while (t.levelIndex < t.levelCount) {
    IntgTrackerHook hook = IntgTrackerDefaultHook;  // walking pairs: the same edges, the next pair
    if (t.mode != kIntgTrackNextPair) {
      t.level = t.levelList[static_cast<size_t>(t.levelIndex)];
      t.levelIndex += 1;
      // Only a custom list can bring a zero here, since the table is used without its first entry
      // when run extraction is off.
      if (!Settings().On(IntgSetting::TrackerRunExtraction) && std::abs(t.level) < kZeroLevel) {
        if (t.levelIndex >= t.levelCount) return false;
        continue;
      }
      hook = ReadLevel(t);
    }
    const int r = hook(t);
    if (r == kIntgHookAccepted) return true;
    // The dropped pair settles this step at once; no other level is tried in it.
    if (r == kIntgHookSpanOff && OffsetMode()) return DropNarrowPair(t) == kIntgHookAccepted;
    // Both pair-walking modes have bit 0 set. The change makes the next pass load a new level; in
    // next-pair mode the loop would go on calling the hook with the same used-up edges.
    if (r == kIntgHookTooFewEdges && (t.mode & 1) != 0) t.mode = kIntgTrackRestartPairs;
  }
  if (t.levelIndex == t.levelCount) return LastResort(t);
  return false;
}

// The line is read from its end while reverse is set; this exchanges it and the end-search bits.
void TurnForReading(IntgScanTracker& t) {
  t.line = TrackLineReversed(t.line);
  // The right end becomes the left one when read backwards: 1 turns into 2, 2 into 1, and 3 stays
  // 3.
  t.endSearch = ((t.endSearch & kIntgFindRightEnd) != 0 ? kIntgFindLeftEnd : 0) |
                ((t.endSearch & kIntgFindLeftEnd) != 0 ? kIntgFindRightEnd : 0);
}

// Goes through all remaining levels, moving on whenever the callback rejects a reading. When a
// step fails and the callback has set retryFlag, it is called again with the flag at 2 and no
// newly accepted edges. Eight such failures are answered; the ninth returns -1.
int DecodeOneLevel(IntgScanTracker& t) {
  int retries = 0;
  for (;;) {
    if (IntgTrackerStep(t, false)) {
      const int d = t.decode(t);
      if (d >= 0) return d;
      continue;
    }
    if (t.retryFlag == 0 || retries++ == kMostRetries) return -1;
    t.retryFlag = 2;
    const int d = t.decode(t);
    if (d >= 0) return d;
  }
}

int DecodeNormal(IntgScanTracker& t) {
  t.retryFlag = 0;
  if (t.reset != nullptr) t.reset(t);
  if (t.reverse) TurnForReading(t);
  const int d = IntgTrackerStep(t, true) ? DecodeOneLevel(t) : -1;
  if (d >= 0) {
    if (Settings().On(IntgSetting::TrackerRunExtraction)) IntgTrackerContrastLevels(t);
    IntgTrackerUpdateEnds(t);
    // A failed read keeps the lastValue of an earlier character, so callers must go by the return
    // value.
    t.lastValue = d;
  }
  // This also runs after a failure, so the line always regains its scan direction.
  if (t.reverse) t.line = TrackLineReversed(t.line);
  return d;
}

// Up to nine readings, three levels at three lateral offsets each, arbitrated as they come.
int DecodeOffsets(IntgScanTracker& t) {
  // customLevels points at this local array, so both returns go through finish, which takes the
  // span off the tracker.
  std::array<float, 1> levelSlot{};
  t.customLevels = levelSlot;
  t.customLevelCount = 1;
  const auto finish = [&t] {
    t.customLevels = {};
    t.customLevelCount = 0;
    t.lateralOffset = 0;
  };
  if (!IntgTrackerStep(t, true)) {
    finish();
    t.lastValue = -1;
    return -1;
  }
  std::array<int, 9> results;
  results.fill(kIntgReadingPending);
  std::array<IntgLineF, 9> lines{};
  const float tolerance = t.tolerance;
  int cursor = 0, next = 0;
  bool decided = false;
  for (const float level : kOffsetModeLevels) {
    // The list has one entry, so rewinding the index thresholds the same filtered profile at the
    // new level without sampling again.
    t.levelIndex = 0;
    levelSlot[0] = level;
    if (!IntgTrackerStep(t, false)) {
      // A failed level still fills its three places, which keeps the position tied to level and
      // offset. If 0.5 fails, places 0 to 2 get -1 and 0.35 starts at 3.
      for (int j = 0; j < 3; ++j) results[static_cast<size_t>(next++)] = -1;
      decided = IntgTrackerArbitrate(t, results, lines, cursor);
    } else {
      for (const int offset : kLateralOffsets) {
        t.lateralOffset = offset;
        const int d = t.decode(t);
        results[static_cast<size_t>(next)] = d;
        if (d >= 0) {
          IntgTrackerUpdateEnds(t);
          lines[static_cast<size_t>(next)] = t.line;
        }
        ++next;
        decided = IntgTrackerArbitrate(t, results, lines, cursor);
        if (decided) break;
      }
    }
    if (decided) break;
  }
  // Once decided, the result is whatever the arbitration left in lastValue.
  if (!decided) t.lastValue = -1;
  finish();
  t.tolerance = tolerance;
  return t.lastValue;
}

}  // namespace

void IntgTrackerSampleProfile(IntgScanTracker& t) {
  if (t.ctx == nullptr) return;
  const IntgPointF step = TrackPointScaled(TrackLineVector(t.line), t.stepFraction);
  t.stepX = step.x;
  t.stepY = step.y;
  // Sample number leadSamples falls on the line's start. For a line from (100, 50) to (140, 50)
  // with a stepFraction of 0.025 and 10 lead samples, sampling starts at (90, 50).
  const IntgPointF start =
      TrackPointDifference(t.line.start, TrackPointScaled(step, static_cast<float>(t.leadSamples)));
  const auto out = Head(t.samples, std::min(t.sampleCount, kIntgMaxSwathSamples));
  if (!Settings().On(IntgSetting::SwathSampler)) {
    // A non-zero samplerOverride leads to the single line in either case, while TrackerSingleLine
    // counts only with the swath sampler off.
    if (Settings()[IntgSetting::TrackerSingleLine] == 0 && t.samplerOverride == 0) {
      SampleParallel(t, start, out);
      return;
    }
  } else if (t.samplerOverride == 0) {
    SampleSwath(t, start, out);
    return;
  }
  SampleSingleLine(t, start, out);
}

void IntgTrackerFilterProfile(IntgScanTracker& t) {
  if (t.ctx == nullptr) return;
  const int spm = t.samplesPerModule;
  const int len = std::min(t.sampleCount, static_cast<int>(t.samples.size()));
  // Each value reaches two module steps ahead, so 200 samples with 5 per module give at most 190
  // values.
  const int n = std::clamp(std::min(t.profileLength, len - 2 * spm), 0, static_cast<int>(t.profile.size()));
  if (n == 0) return;
  // Smoothing needs scratch room for all len samples; with less, the plain difference is taken.
  if (static_cast<int>(t.ctx->profileScratch.values.size()) >= len) {
    IntgSmoothedSecondDifference(t.ctx->profileScratch, t.samples.data(), t.profile.data(), t.gain, spm, len, n);
  } else {
    IntgSecondDifference(t.samples.data(), t.profile.data(), t.gain, spm, n);
  }
}

// profileMin and profileMax are not renewed here, so the range must be taken again before
// thresholding.
void IntgTrackerSecondDifference(IntgScanTracker& t) {
  const int spm = t.samplesPerModule;
  const int len = std::min(t.sampleCount, static_cast<int>(t.samples.size()));
  const int n = std::clamp(std::min(t.profileLength, len - 2 * spm), 0, static_cast<int>(t.profile.size()));
  if (n > 0) IntgSecondDifference(t.samples.data(), t.profile.data(), t.gain, spm, n);
}

void IntgTrackerProfileRange(IntgScanTracker& t) {
  const int length = std::min(t.profileLength, static_cast<int>(t.profile.size()));
  const int stride = std::max(t.rangeStride, 1);
  if (t.rangeStart < 0 || t.rangeStart >= length) {
    t.profileMin = t.profileMax = 0;  // no contrast: the restart fails
    return;
  }
  // The last index read stays inside the profile. With length 100, start 10 and stride 4, at most
  // 23 values are taken, the last at 98.
  const int count = std::clamp(t.rangeCount, 1, (length - 1 - t.rangeStart) / stride + 1);
  t.profileMax = IntgArrayMaxStrided(t.profile.data() + t.rangeStart, stride, count);
  t.profileMin = IntgArrayMinStrided(t.profile.data() + t.rangeStart, stride, count);
}

void IntgTrackerAdaptLevel(IntgScanTracker& t) {
  // A level above 1 is a request, not a fraction. Only t.level is replaced, so the list entry
  // serves the next line again.
  if (t.level <= 1.0f) return;
  if (t.levelReference == 0 || t.profileMax == t.profileMin) {
    t.level = kAdaptiveMiddle;
    return;
  }
  // The reference is scaled by gain - 2 to match the profile. With gain 6, 8 fraction bits,
  // reference 25600 and a profile from 100 to 900, it is 4 x 100 - 100 = 300, and 300 / 800 gives
  // level 0.375.
  const float reference = static_cast<float>((t.gain - 2) * (t.levelReference >> t.fractionBits) - t.profileMin);
  t.level = std::clamp(reference / static_cast<float>(t.profileMax - t.profileMin), kAdaptiveFloor, kAdaptiveCeiling);
}

void IntgTrackerThresholdRuns(IntgScanTracker& t, float level) {
  // Level 0.5 on a profile from 100 to 900 gives a threshold of 500.
  t.thresholdValue =
      SaturatingTrunc(level * static_cast<float>(t.profileMax) + (1.0f - level) * static_cast<float>(t.profileMin));
  constexpr int kRunListRoom = 4;  // the runs of n values take at most n + 4 words
  const int n = std::clamp(std::min(t.profileLength, static_cast<int>(t.edges.size()) - kRunListRoom), 0,
                           static_cast<int>(t.profile.size()));
  if (t.edges.size() < kRunListRoom) {
    t.edgeCount = 0;
    return;
  }
  t.edgeCount = IntgFindRunsAbove(t.profile.data(), t.edges.data(), n, t.thresholdValue);
}

bool IntgTrackerStep(IntgScanTracker& t, bool restart) { return restart ? Restart(t) : NextReading(t); }

bool IntgTrackerNext(IntgScanTracker& t) {
  if (!IntgTrackerStep(t, false)) return false;
  IntgTrackerPairModules(t);
  return true;
}

int IntgTrackerDecode(IntgScanTracker& t) {
  if (t.decode == nullptr || t.ctx == nullptr) return -1;
  // The offset path does not call reset, turn the line for reverse or answer retryFlag; only the
  // normal path does.
  return OffsetMode() ? DecodeOffsets(t) : DecodeNormal(t);
}

}  // namespace kestro
