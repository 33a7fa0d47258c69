// Pharmacode (one track), reported as X'1': narrow and wide bars between two quiet zones, with no start or stop
// pattern; bar k counts 2^k when narrow and twice that when wide. The decoder reads whole lines across the symbol,
// parallel to each other down its bars, and reports the value most of them agree on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/track/tracker.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;

inline constexpr int kIntgX1MaxSamples = 860;
inline constexpr int kIntgX1MinSamples = 160;

// What one line across the symbol gave.
struct IntgX1LineRead {
  int leadingQuiet = 0;   // index of the light run before the bars
  int trailingQuiet = 0;  // and after them
  int bars = 0;
  int32_t meanSpace = 0;  // the widths in 1/256 sample
  int32_t meanNarrow = 0;
  int32_t meanWide = 0;
  int32_t threshold = 0;  // narrow below it
  int64_t value = 0;
};

// The light runs of a line, first and past-the-end profile index each.
struct IntgX1Run {
  int32_t start;
  int32_t end;
  int32_t Length() const { return end - start; }
};

struct IntgX1State {
  IntgDecodeContext* ctx = nullptr;
  IntgPointF start, step;  // the line: sample i at start + i step
  int samples = 0;
  int parallelOffset = 0;  // of the accumulated lines
  bool singleLine = false;

  std::array<int32_t, kIntgX1MaxSamples> raw{};
  std::array<int32_t, kIntgX1MaxSamples> profile{};  // filtered: entry j belongs to sample j + 5
  std::array<int32_t, kIntgX1MaxSamples> thresholds{};
  std::array<IntgX1Run, kIntgX1MaxSamples / 2 + 1> runs{};
  int runCount = 0;
  IntgX1LineRead read;

  IntgScanTracker tracker;  // for the row step
};

// The bar and space widths of a line in whole samples, from its light runs: the reading of one line.
struct IntgX1Limits {
  int minBars;
  int maxBars;
  int64_t minValue;
  int64_t maxValue;
  bool fromLast;  // weights run from the last bar
};
std::optional<IntgX1LineRead> IntgX1ReadRuns(std::span<const IntgX1Run> runs, const IntgX1Limits& limits);

void IntgScanX1(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgDecodeX1(IntgDecodeContext& ctx);

// True: the line from the state's start gave a value within the limits, kept in read.
bool IntgX1ReadLine(IntgX1State& s);
// Moves point along the line onto bound (x for axis 0, y for axis 1) by whole steps, taking them off the count.
void IntgX1ClipPoint(IntgX1State& s, IntgPointF& point, int axis, float bound);

void IntgInstallPharmacode(IntgLinearScanWrappers& wrappers);

}  // namespace kestro
