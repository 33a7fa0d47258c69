#include "decoders/integrated/core/track/run_extraction.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace kestro {
namespace {

// The swing records of one call live on the stack; a longer profile is refused as an allocation would be.
constexpr int kMaxProfileLength = 1022;
constexpr int kMaxSwings = kMaxProfileLength + 2;

constexpr IntgRunParams kDefaultRunParams{};
constexpr int kCoarseModuleMilli = 1000;  // below it the filtered profile is read

// The curvature extractor's levels are sixteenths of a range; its band reaches four of them either side of the level,
// and a level pushed against an end of the range leaves the band open on that side.
constexpr int kLevelShift = 4;
constexpr int kLevelSteps = 1 << kLevelShift;
constexpr int kBandHalfWidth = 4;
constexpr int kLowestLevel = kBandHalfWidth + 1;
constexpr int kHighestLevel = kLevelSteps - kBandHalfWidth - 1;
constexpr int kOpenBelow = 0;
constexpr int kOpenAbove = kLevelSteps;

// The values that an extractor reads, with their extremes.
struct Range {
  const int32_t* data = nullptr;
  int n = 0;
  int min = 0;
  int max = 0;

  int operator[](int i) const { return data[i]; }
  int Span() const { return max - min; }
};

Range TakeRange(const int32_t* data, int n) {
  Range range{data, n, 0, 0};
  if (n > 0) {
    const auto [lo, hi] = std::minmax_element(data, data + n);
    range.min = *lo;
    range.max = *hi;
  }
  return range;
}

// The raw samples line up with the filtered profile once the second difference's step is skipped. Null when the
// buffers are too short for the profile length.
std::optional<Range> RawRange(const IntgScanTracker& t) {
  const int n = t.profileLength;
  if (n < 0 || t.samplesPerModule < 0 || static_cast<size_t>(t.samplesPerModule) + n > t.samples.size()) return {};
  return TakeRange(t.samples.data() + t.samplesPerModule, n);
}

// Small modules are read on the filtered profile, which must then be as long.
bool FilteredRangeFits(const IntgScanTracker& t) {
  return t.moduleMilli >= kCoarseModuleMilli || static_cast<size_t>(t.profileLength) <= t.profile.size();
}

struct Crossing {
  int position = 0;
  int level = 0;
};

// Where the swing from data[from] to data[to] (from < to) crosses `level`, after the level has been drawn towards
// the global level in proportion to the swing's height and kept clear of its two extremes.
Crossing CrossSwing(const Range& d, int from, int to, bool rising, int global, int level, int shift) {
  const int a = d[from], b = d[to];
  if (rising ? b <= a : b >= a) return {(from + to) << (shift - 1), (a + b) >> 1};
  const int height = std::abs(b - a);
  int64_t v = level;
  if (d.max != d.min) v += static_cast<int64_t>(height) * (v - global) / (d.min - d.max);
  const int margin = height >> (shift - 1);
  const int high = std::max(a, b), low = std::min(a, b);
  if (v >= high - margin) {
    v = high - margin - 1;
  } else if (v <= low + margin) {
    v = low + margin + 1;
  }
  int k = from;
  while (k != to && (rising ? d[k] < v : d[k] > v)) ++k;
  const int64_t here = d[k];
  const int64_t before = k > 0 ? d[k - 1] : here;
  int64_t position = static_cast<int64_t>(k) << shift;
  if (std::abs(here - before) <= 1) {
    position -= 1 << (shift - 1);
  } else if (rising) {
    const int64_t rise = here - before;
    position -= ((rise >> 1) + ((here - v) << shift)) / rise;
  } else {
    const int64_t fall = before - here;
    position -= ((fall >> 1) + ((v - here) << shift)) / fall;
  }
  return {static_cast<int>(position), static_cast<int>(v)};
}

// Writes edges and their values, keeping room for the two closing edges.
class EdgeWriter {
 public:
  explicit EdgeWriter(IntgScanTracker& t) : t_(t), capacity_(static_cast<int>(t.edges.size())) {}

  void Add(int position, int value, int amplitude = 0) {
    if (count_ >= capacity_ - 2) return;
    Put(position, value, amplitude);
  }
  // Ends the list with an even count.
  void Close(int position, int value, int amplitude = 0) {
    if (count_ < capacity_) Put(position, value, amplitude);
  }
  int Count() const { return count_; }
  void Finish() { t_.edgeCount = count_ & ~1; }

 private:
  void Put(int position, int value, int amplitude) {
    t_.edges[count_] = position;
    if (!t_.edgeValues.empty()) {
      if (static_cast<size_t>(count_) < t_.edgeValues.size()) t_.edgeValues[count_] = value;
      if (static_cast<size_t>(count_) < t_.amplitudes.size()) t_.amplitudes[count_] = amplitude;
    }
    ++count_;
  }

  IntgScanTracker& t_;
  int capacity_;
  int count_ = 0;
};

// ---- The curvature extractor ----

// No member initialisers: an extractor's array of a thousand swings is written before it is read, entry by entry,
// and clearing it on every call would cost more than the walk itself. A swing made from a list of fields still has
// every other field zero.
struct Swing {
  int value;  // 1: a fall from above the band; -1: a rise from below it
  int start;
  int end;
  int position;
  int level;
  bool rising;  // from a dark extreme to a light one
};

// Moves the band to where the level reference lies in the profile's range. False for a flat profile.
bool RunLevelSetup(const IntgScanTracker& t, Range& range, IntgRunParams& p) {
  if (t.levelReference != 0) {
    const int low = range.min << t.fractionBits;
    const int high = range.max << t.fractionBits;
    if (high == low) return false;
    p.level = static_cast<int>((kLevelSteps * static_cast<int64_t>(t.levelReference - low) + (high - low) / 2) /
                               (high - low));
  }
  if (p.level > kHighestLevel) {
    p.level = kHighestLevel;
    p.upper = kOpenAbove;
    p.lower = p.level - kBandHalfWidth;
  } else if (p.level < kLowestLevel) {
    p.level = kLowestLevel;
    p.upper = p.level + kBandHalfWidth;
    p.lower = kOpenBelow;
  } else {
    p.upper = p.level + kBandHalfWidth;
    p.lower = p.level - kBandHalfWidth;
  }
  if (t.moduleMilli < kCoarseModuleMilli) {
    // Small modules: read the filtered profile, whose scale the raw extremes give.
    range.data = t.profile.data();
    range.min *= t.gain - 2;
    range.max *= t.gain - 2;
  }
  p.curvatureHalfWidth = t.curvatureExtra + (t.samplesPerModule + 1) / 2;
  return true;
}

// Alternating falls and rises between the extremes that the curvature marks.
int FindExtrema(const Range& d, Swing* swings, const IntgRunParams& p) {
  const int w = p.curvatureHalfWidth;
  const auto curvature = [&](int i) { return 2 * d[i] - d[i - w] - d[i + w]; };
  const int end = d.n - w;
  int i = w;
  while (i < end && curvature(i) == 0) ++i;
  if (i >= end) return 0;
  bool trackingMax = curvature(i) > 0;  // a light region
  int extreme = i;
  int count = 0;
  for (; i < end; ++i) {
    if (trackingMax ? d[i] > d[extreme] : d[i] < d[extreme]) extreme = i;
    if (trackingMax ? curvature(i) < 0 : curvature(i) > 0) {
      swings[count++] = {.start = extreme, .rising = !trackingMax};
      trackingMax = !trackingMax;
      extreme = i;
    }
  }
  for (int k = 0; k < count; ++k) {
    Swing& s = swings[k];
    s.end = k + 1 < count ? swings[k + 1].start : extreme;
    const int low = std::min(d[s.start], d[s.end]), high = std::max(d[s.start], d[s.end]);
    s.level = low + ((p.level * (high - low)) >> kLevelShift);
  }
  return count;
}

void RefineSwings(const Range& d, Swing* swings, int count, const IntgRunParams& p) {
  const int global = d.min + ((p.level * d.Span()) >> kLevelShift);
  const int upper = p.upper < kOpenAbove ? d.min + ((p.upper * d.Span()) >> kLevelShift) : INT_MAX;
  const int lower = p.lower > kOpenBelow ? d.min + ((p.lower * d.Span()) >> kLevelShift) : 0;
  for (int k = 0; k < count; ++k) {
    Swing& s = swings[k];
    const int from = d[s.start];
    s.value = !s.rising && from > upper ? 1 : (s.rising && from < lower ? -1 : 0);
    const Crossing crossing = CrossSwing(d, s.start, s.end, s.rising, global, s.level, p.positionShift);
    s.position = crossing.position;
    s.level = crossing.level;
  }
}

// The swings whose level lies in the band become edges, rising first; a swing that follows its neighbour too
// closely is merged with it.
void WriteBandEdges(IntgScanTracker& t, const Range& d, const Swing* swings, int count, const IntgRunParams& p) {
  const int high = d.min + ((p.upper * d.Span()) >> kLevelShift);
  const int low = d.min + ((p.lower * d.Span()) >> kLevelShift);
  const int mergeDistance = (t.samplesPerModule - 1) << p.positionShift;
  EdgeWriter out(t);
  int passedValue = 0;
  for (int i = 0; i < count;) {
    if (swings[i].level < low || swings[i].level > high) {
      if (passedValue == 0) passedValue = swings[i].value;
      i += out.Count() > 0 ? 2 : 1;  // dropping its neighbour too keeps the polarities alternating
      continue;
    }
    int position = swings[i].position;
    const int value = swings[i].value;
    while (i + 2 < count && swings[i + 2].position - position < mergeDistance) {
      position = swings[i + 1].position;
      i += 2;
    }
    if (out.Count() == 0 && !swings[i].rising) out.Add(0, 0);
    out.Add(position, passedValue != 0 ? passedValue : value);
    passedValue = 0;
    ++i;
  }
  const int last = (d.n - 1) << p.positionShift;
  out.Close(last + 1, 0);
  if (out.Count() % 2 != 0) out.Close(last + 2, 0);
  out.Finish();
}

// ---- The merged extractor ----

// Sets the band and the global level from the level reference. False for a flat profile.
bool RunBandSetup(const IntgScanTracker& t, Range& range, IntgRunParams& p) {
  const int bits = t.fractionBits;
  int low = range.min << bits, high = range.max << bits;
  if (low == high) return false;
  enum class Band { Central, Low, High } band = Band::Central;
  int reference = (low + high) >> 1;
  if (t.levelReference != 0) {
    reference = t.levelReference;
    const float r = static_cast<float>(t.levelReference - low) / static_cast<float>(high - low);
    if (r < 0.2f && (t.thresholdControl & kIntgKeepBandAboveLowReference) == 0) {
      band = Band::Low;
    } else if (r > 0.8f && (t.thresholdControl & kIntgKeepBandBelowHighReference) == 0) {
      band = Band::High;
    }
  }
  if (t.moduleMilli < kCoarseModuleMilli) {
    range = TakeRange(t.profile.data(), range.n);
    low = range.min << bits;
    high = range.max << bits;
    reference *= t.gain - 2;
  }
  const int span = high - low;
  int upper = 0, lower = 0;
  switch (band) {
    case Band::Low: {
      const int c = std::max(low + (span >> 4), reference);
      const int w = std::max(c - low + 1, (high - c) >> 1);
      upper = c + w;
      lower = c - w;
      range.min = (c - 2 * w) >> bits;
      break;
    }
    case Band::High: {
      const int c = std::min(high - (span >> 4), reference);
      const int w = std::max(high - c + 1, (c - low) >> 1);
      upper = c + w;
      lower = c - w;
      range.max = (c + 2 * w) >> bits;
      break;
    }
    case Band::Central: {
      lower = low + (span >> 2);
      upper = high - (span >> 2);
      const int floor = lower + ((high - lower) >> 4), ceiling = upper - ((upper - low) >> 4);
      const int c = std::min(std::max(reference, floor), ceiling);
      if (c <= (low + high) >> 1) {
        lower = c - std::max(c - lower + 1, (c - low) >> 1);
      } else {
        upper = c + std::max(upper - c + 1, (high - c) >> 1);
      }
      break;
    }
  }
  p.level = reference >> bits;
  p.lastLevel = 8;
  p.upper = upper >> bits;
  p.lower = lower >> bits;
  return true;
}

// Without member initialisers, as a swing.
struct MergedRecord {
  int value;
  int amplitude;
  int position;
};

// Follows the extremes with hysteresis; each confirmed swing becomes one record.
class MergedWalk {
 public:
  MergedWalk(const Range& d, const IntgRunParams& p, MergedRecord* records)
      : d_(d),
        p_(p),
        records_(records),
        wideHysteresis_(std::max(d.Span() >> p.hysteresisShift, p.minHysteresis)),
        bandHysteresis_(d.Span() >> p.midBandShift) {}

  int Run() {
    const int n = d_.n;
    int previous = 0, tracked = 1;
    bool trackingMax = true;
    if (d_[1] < d_[0]) {
      Push(d_[0] < p_.lower ? -1 : 0, 0, 0);  // the profile starts light
      trackingMax = false;
    }
    for (int i = 2; i < n; ++i) {
      const int extreme = d_[tracked];
      if (trackingMax ? d_[i] > extreme : d_[i] < extreme) {
        tracked = i;
        continue;
      }
      if (std::abs(d_[i] - extreme) <= Hysteresis(extreme)) continue;
      if (previous == 0 && std::abs(extreme - d_[0]) <= Hysteresis(extreme)) {
        OpenOn(trackingMax);
      } else {
        Confirm(previous, tracked, trackingMax, false);
      }
      previous = tracked;
      tracked = i;
      trackingMax = !trackingMax;
    }
    Confirm(previous, tracked, trackingMax, true);
    const int lastSample = d_[n - 1], extreme = d_[tracked];
    const int end = (n - 1) << p_.positionShift;
    if (trackingMax) {
      Push(extreme > p_.upper ? 1 : 0, extreme - lastSample, end);
    } else {
      Push(extreme < p_.lower ? -1 : 0, lastSample - extreme, end);
    }
    if (count_ % 2 != 0) {
      const int value = trackingMax ? (lastSample < p_.lower ? -1 : 0) : (lastSample > p_.upper ? 1 : 0);
      Push(value, 0, end + 1);
    }
    return count_;
  }

 private:
  // The first extreme lies no further from the first sample than the hysteresis: the profile opens on that side
  // rather than with a swing, so a light lead-in that lifts towards the first bar (the ringing of a sharp edge)
  // stays light from its first sample, as a flat one does, and a dark lead-in that sinks stays dark.
  void OpenOn(bool light) {
    if (light) {
      const int low = d_[0];
      Push(low < p_.lower ? -1 : 0, 0, 0);
    } else {
      count_ = 0;  // no light start, and no fall from it
    }
  }

  int Hysteresis(int extreme) const {
    return extreme > p_.lower && extreme < p_.upper ? bandHysteresis_ : wideHysteresis_;
  }

  // The swing from d[from] to d[to]; the open last swing is crossed at its own fraction of the height.
  void Confirm(int from, int to, bool rising, bool open) {
    const int low = rising ? d_[from] : d_[to];
    const int high = rising ? d_[to] : d_[from];
    const int height = high - low;
    const bool lowOutside = low<p_.lower, highOutside = high> p_.upper;
    int level = low + (height >> 1);
    if (open) {
      level = low + ((p_.lastLevel * height) >> 4);
    } else if (lowOutside && highOutside) {
      level = low + (height >> 1) + ((p_.lower - low + p_.upper - high) >> 1);
    } else if (lowOutside) {
      level = low + ((11 * height) >> 4);
    } else if (highOutside) {
      level = low + ((5 * height) >> 4);
    }
    const int value = rising ? (lowOutside ? -1 : 0) : (highOutside ? 1 : 0);
    Push(value, height, CrossSwing(d_, from, to, rising, p_.level, level, p_.positionShift).position);
  }

  void Push(int value, int amplitude, int position) { records_[count_++] = {value, amplitude, position}; }

  const Range& d_;
  const IntgRunParams& p_;
  MergedRecord* records_;
  int wideHysteresis_;
  int bandHysteresis_;
  int count_ = 0;
};

}  // namespace

void IntgExtractRuns(IntgScanTracker& t) {
  auto range = RawRange(t);
  if (!range || range->n > kMaxProfileLength || !FilteredRangeFits(t)) return;
  Swing swings[kMaxSwings];
  IntgRunParams& p = t.runParams = kDefaultRunParams;
  if (!RunLevelSetup(t, *range, p)) {
    t.edgeCount = 0;
    return;
  }
  const int count = FindExtrema(*range, swings, p);
  if (count == 0) {
    t.edgeCount = 0;
    return;
  }
  RefineSwings(*range, swings, count, p);
  WriteBandEdges(t, *range, swings, count, p);
}

void IntgExtractRunsMerged(IntgScanTracker& t) {
  t.edgeCount = 0;
  auto range = RawRange(t);
  if (!range || range->n > kMaxProfileLength || !FilteredRangeFits(t)) return;
  IntgRunParams& p = t.runParams = kDefaultRunParams;
  if (!RunBandSetup(t, *range, p)) return;
  if (range->n < 2 || range->max <= range->min) return;
  MergedRecord records[kMaxSwings];
  const int count = MergedWalk(*range, p, records).Run();
  EdgeWriter out(t);
  for (int i = 0; i < count; ++i) out.Close(records[i].position, records[i].value, records[i].amplitude);
  out.Finish();
}

}  // namespace kestro
