/*
 * Picks two entries of a tracker's edge list as the first and last edge of a character, and
 * derives brightness levels from the samples between them. IntgTrackerDefaultHook chooses among
 * the edges and checks the span, but hands fine modules to IntgTrackerFindEnds when the last
 * resort is allowed, and that one may rewrite edges in place. Both leave their answer in firstEdge
 * and lastEdge, from which IntgTrackerContrastLevels later works. IntgTrackerArbitrate stands
 * apart: it weighs finished readings, with a cursor its caller keeps between calls.
 */
#include "decoders/integrated/core/track/tracker_hooks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kestro {
namespace {

constexpr int kEdgeShift = 6;  // edges are in 1/64 sample
constexpr int kEdgeUnit = 1 << kEdgeShift;
constexpr int kFineEndTolerance = 64;  // how near the fine-module hook looks for an end, 1/64 sample
constexpr int kFineBothEndsTolerance = 320;
constexpr int kInsertReach = 128;  // an inserted edge may take the slot before when this far from the next edge
constexpr int kCoarseModuleMilli = 1000;

// Where the character's first and last edge are expected, in 1/64 sample of the filtered profile.
struct ExpectedEnds {
  int32_t left;
  int32_t right;
  int32_t width;
};

// With leadSamples 24, samplesPerModule 8 and modulesPerChar 7, left is 16 * 64 = 1024, width 56 *
// 64 = 3584 and right 4608.
ExpectedEnds Expected(const IntgScanTracker& t) {
  const int32_t left = (t.leadSamples - t.samplesPerModule) * kEdgeUnit;
  const int32_t width = t.modulesPerChar * t.samplesPerModule * kEdgeUnit;
  return {left, left + width, width};
}

// From start, steps of two while the edges come nearer to target (not past limit, in the direction of step).
struct Approach {
  int index;
  int32_t distance;
};
Approach WalkTowards(std::span<const int32_t> e, int start, int limit, int step, int32_t target) {
  Approach best{start, std::abs(e[start] - target)};
  for (int i = start + step; step > 0 ? i <= limit : i >= limit; i += step) {
    const int32_t d = std::abs(e[i] - target);
    // Stopping at the first edge that is no nearer relies on ascending edges; steps of two keep
    // the parity of start, and so the bar or space side.
    if (d >= best.distance) break;
    best = {i, d};
  }
  return best;
}

// The edge of odd index nearest target, when it lies within tolerance; -1 when none does.
int OddEdgeNear(std::span<const int32_t> e, int n, int32_t target, int32_t tolerance) {
  if (n < 2) return -1;
  // Dropping element 0 turns odd indices into even ones, so the even search serves here; its
  // answer 2 means index 3 of e.
  const int i = 1 + IntgNearestEvenEdge(e.subspan(1), n - 1, target);
  return std::abs(e[i] - target) < tolerance ? i : -1;
}

// The first index of the pair walk: -1 to search, the default to start again, or the next pair.
int PairWalkStart(IntgScanTracker& t, int n, int k) {
  if ((t.mode & 1) == 0) return -1;
  if (t.mode == kIntgTrackRestartPairs) {
    t.mode = kIntgTrackNextPair;
    return t.defaultFirstEdge;
  }
  const int first = t.firstEdge + 2;
  // INT_MIN says the pairs are used up, which -1 (search) could not. With n = 20 and k = 4 the
  // highest first is 16, whose last edge is 19.
  return first > n - k ? INT_MIN : first;
}

}  // namespace

int IntgTrackerDefaultHook(IntgScanTracker& t) {
  if (t.moduleMilli < kCoarseModuleMilli && t.lastResortAllowed) return IntgTrackerFindEnds(t);
  const int n = t.edgeCount, k = t.edgesPerChar;
  const std::span<const int32_t> e = t.edges;
  if (n <= k || k < 1) return kIntgHookTooFewEdges;
  // Only lastEdge is cleared here: PairWalkStart still needs firstEdge from the previous call to
  // step on from it.
  t.lastEdge = -1;
  int first = PairWalkStart(t, n, k);
  if (first == INT_MIN) return kIntgHookTooFewEdges;
  int last = -1;
  const ExpectedEnds expected = Expected(t);
  const int32_t module = t.samplesPerModule * kEdgeUnit;
  if ((t.endSearch & kIntgFindLeftEnd) != 0 && t.defaultFirstEdge >= 0 && t.defaultFirstEdge < n) {
    const Approach left = WalkTowards(e, t.defaultFirstEdge, n - k, 2, expected.left);
    if (left.distance > module) return kIntgHookEndsNotPlaced;
    first = left.index;
  }
  if ((t.endSearch & kIntgFindRightEnd) != 0) {
    // The last edge must have the parity of defaultFirstEdge + k - 1. For an even n this starts at
    // the highest such index: n = 20, k = 4 and default 1 give 18.
    const int start = (k - t.defaultFirstEdge) % 2 == 0 ? n - 1 : n - 2;
    if (start < 0) return kIntgHookEndsNotPlaced;
    const Approach right = WalkTowards(e, start, k, -2, expected.right);
    if (right.distance > module) return kIntgHookEndsNotPlaced;
    last = right.index;
  }
  if (first < 0 && last < 0) {
    first = t.defaultFirstEdge;
    last = first + k - 1;
  } else if (last < 0) {
    last = first + k - 1;
  } else if (first < 0) {
    first = last - (k - 1);
  } else if (last - first != k - 1) {
    // When both ends were found separately they must enclose exactly k edges; a spurious or lost
    // edge between them ends the attempt.
    return kIntgHookEndsNotPlaced;
  }
  if (first < 0 || last >= n) return kIntgHookEndsNotPlaced;
  t.firstEdge = first;
  t.lastEdge = last;
  // The ends must be stored before the reducer runs, and the span below is read through t again so
  // that it reflects what the reducer leaves there.
  if (t.reduceElements && t.elementReducer != nullptr) t.elementReducer(t);
  // The span in samples times stepFraction is 1 for a perfect fit: at 1/56, 3584 units (56
  // samples) give 0 and 58 samples about -0.036. On a refusal the ends stay set.
  const float off = 1.0f - t.stepFraction * static_cast<float>(t.edges[t.lastEdge] - t.edges[t.firstEdge]) / 64.0f;
  return std::abs(off) > t.tolerance ? kIntgHookSpanOff : kIntgHookAccepted;
}

int IntgTrackerFindEnds(IntgScanTracker& t) {
  const int n = t.edgeCount, k = t.edgesPerChar;
  // A view of the tracker's own edges, so each snap or insertion below changes what later readers
  // of t.edges see, even if the hook then fails.
  const std::span<int32_t> e = t.edges;
  const int32_t tolerance =
      t.endSearch == (kIntgFindLeftEnd | kIntgFindRightEnd) ? kFineBothEndsTolerance : kFineEndTolerance;
  const ExpectedEnds expected = Expected(t);
  t.firstEdge = -1;
  t.lastEdge = -1;
  int first = -1, last = -1;
  if ((t.endSearch & kIntgFindLeftEnd) != 0) first = OddEdgeNear(e, n, expected.left, tolerance);
  if ((t.endSearch & kIntgFindRightEnd) != 0) last = OddEdgeNear(e, n, expected.right, tolerance);
  // An end that was not found, or not asked for, is looked for one character width from the other
  // end, not at its expected place.
  if (first < 0 && last >= 0) first = OddEdgeNear(e, n, e[last] - expected.width, tolerance);
  if (last < 0 && first >= 0) last = OddEdgeNear(e, n, e[first] + expected.width, tolerance);
  if (t.endSearch == kIntgFindLeftEnd && first < 0) first = IntgInsertEdgeAt(e, n, expected.left, t.defaultFirstEdge);
  if (t.endSearch == kIntgFindRightEnd && last < 0) {
    last = IntgInsertEdgeAt(e, n, expected.right, ((k - 1) ^ t.defaultFirstEdge) & 1);
  }
  // With neither end known, last is -1 and the next test returns before e[last] is read.
  if (first < 0) {
    if (last - 2 < 0) return kIntgHookTooFewEdges;
    first = IntgSnapEdgeToTarget(e, std::max(0, last + 1 - k), last - 2, e[last] - expected.width, true);
  } else if (last < 0) {
    if (n <= first + 2) return kIntgHookTooFewEdges;
    last = IntgSnapEdgeToTarget(e, first + 2, std::min(first + k - 1, n - 1), e[first] + expected.width, false);
  }
  // Fewer than k edges are accepted here, unlike in IntgTrackerDefaultHook, which insists on
  // exactly k; only a surplus is refused.
  if (first < 0 || last < 0 || last - first >= k) return kIntgHookTooFewEdges;
  t.firstEdge = first;
  t.lastEdge = last;
  return kIntgHookAccepted;
}

void IntgTrackerContrastLevels(IntgScanTracker& t) {
  if (t.valuesOut.empty() || t.valuesOut[0] == -1) return;
  const int elements = t.lastEdge - t.firstEdge;
  int64_t darkSum = 0, lightSum = 0;
  int darkCount = 0, lightCount = 0;
  const int samples = std::min(t.sampleCount, static_cast<int>(t.samples.size()));
  for (int i = 0; i < elements && static_cast<size_t>(i) < t.valuesOut.size(); ++i) {
    if (t.valuesOut[i] != 1) continue;  // only one-module elements show the full contrast of the print
    const int edge = t.firstEdge + i;
    if (edge < 0 || edge + 1 >= t.edgeCount) break;
    // Edges count from the profile's start, which lies samplesPerModule samples into the sampled
    // run, hence the added offset.
    const int from = (t.edges[edge] >> kEdgeShift) + t.samplesPerModule;
    const int to = std::min((t.edges[edge + 1] >> kEdgeShift) + t.samplesPerModule, samples - 1);
    if (from < 0 || from > to) continue;
    const auto run = t.samples.subspan(static_cast<size_t>(from), static_cast<size_t>(to - from + 1));
    // An element that begins at an odd edge is dark and gives its minimum; one that begins at an
    // even edge is light and gives its maximum.
    if (edge % 2 != 0) {
      darkSum += *std::min_element(run.begin(), run.end());
      ++darkCount;
    } else {
      lightSum += *std::max_element(run.begin(), run.end());
      ++lightCount;
    }
  }
  // Shifting before the division keeps the fraction: a sum of 90 over 4 elements with 4 fraction
  // bits gives 360, which is 22.5. Without a dark element the earlier thresholdB stays.
  if (darkCount != 0) t.thresholdB = static_cast<int>((darkSum << t.fractionBits) / darkCount);
  if (lightCount != 0) t.thresholdA = static_cast<int>((lightSum << t.fractionBits) / lightCount);
  if (darkCount != 0 && lightCount != 0 && t.thresholdA != 0 && t.thresholdB != 0) {
    t.levelReference = (t.thresholdA + t.thresholdB) >> 1;
  }
}

bool IntgTrackerArbitrate(IntgScanTracker& out, const std::array<int, 9>& results,
                          const std::array<IntgLineF, 9>& lines, int& cursor) {
  // Visit positions by lateral offset: the first level alone, then the second and third together.
  static constexpr std::array<int, 9> kVisit{0, 3, 6, 1, 4, 7, 2, 5, 8};
  const auto accept = [&](int reading) {
    out.line = lines[static_cast<size_t>(reading)];
    out.lastValue = results[static_cast<size_t>(reading)];
    return true;
  };
  // The cursor must be 0 for a new decode. Pending readings matter only when the walk reaches
  // them, so an early agreement is accepted while later ones are still unmade.
  for (int position = std::max(cursor, 0); position < 9;) {
    const int a = kVisit[static_cast<size_t>(position)];
    if (position % 3 == 0) {
      if (results[a] == kIntgReadingPending) {
        cursor = position;
        return false;
      }
      if (results[a] >= 0) return accept(a);
      ++position;
      continue;
    }
    const int b = kVisit[static_cast<size_t>(position + 1)];
    if (results[a] == kIntgReadingPending || results[b] == kIntgReadingPending) {
      cursor = position;
      return false;
    }
    const bool validA = results[a] >= 0, validB = results[b] >= 0;
    // Two valid readings that differ cancel each other: 17 against 42 accepts neither, and the
    // walk moves to the next lateral offset.
    if (validA && (!validB || results[a] == results[b])) return accept(a);
    if (validB && !validA) return accept(b);
    position += 2;
  }
  // True here means that the matter is settled, not that a value was found; out.line keeps what it
  // had.
  out.lastValue = -1;
  return true;
}

int IntgSnapEdgeToTarget(std::span<int32_t> edges, int from, int to, int32_t target, bool before) {
  from = std::max(from, 0);
  to = std::min(to, static_cast<int>(edges.size()) - 1);
  if (from > to) return -1;
  int nearest = from;
  for (int i = from + 1; i <= to; ++i) {
    if (std::abs(edges[i] - target) < std::abs(edges[nearest] - target)) nearest = i;
  }
  int32_t& e = edges[nearest];
  // In ascending edges the one before nearest cannot lie beyond target, or it would have been
  // nearer, so overwriting it keeps the order. The test against from keeps the write inside the
  // caller's range.
  if (before && e > target && nearest > from) {
    edges[nearest - 1] = target;
    return nearest - 1;
  }
  if (!before && e < target && nearest < to) {
    edges[nearest + 1] = target;
    return nearest + 1;
  }
  // An edge near the target stays; one further off moves a quarter, then half the way; one far off stays.
  constexpr int32_t kQuarterFrom = 64, kHalfFrom = 160, kFarFrom = 320;
  const int32_t d = std::abs(e - target);
  if (d >= kQuarterFrom && d < kHalfFrom) {
    // For target 1000, an edge at 1100 moves to 1075 here, and one at 1200 moves to 1100 in the
    // next branch.
    e = (3 * e + target) >> 2;
  } else if (d >= kHalfFrom && d < kFarFrom) {
    e = (e + target) >> 1;
  }
  return nearest;
}

int IntgInsertEdgeAt(std::span<int32_t> edges, int n, int32_t target, int parity) {
  n = std::min(n, static_cast<int>(edges.size()));
  if (n <= 0) return -1;
  // With no edge at or beyond the target the last one takes it: the buffer has no slot past the count.
  int i = static_cast<int>(std::find_if(edges.begin(), edges.begin() + n, [&](int32_t e) { return e >= target; }) -
                           edges.begin());
  if (i == n) i = n - 1;
  // Example: edges 100, 500, 900, target 300 and parity 0 find index 1, of the wrong parity and
  // 200 away, so index 0 is overwritten instead. A following edge nearer than 128 takes the target
  // whatever its parity.
  if (((parity ^ i) & 1) != 0 && edges[i] - target >= kInsertReach && i > 0) --i;
  edges[i] = target;
  return i;
}

int IntgNearestEvenEdge(std::span<const int32_t> edges, int n, int32_t target) {
  n = std::min(n, static_cast<int>(edges.size()));
  // An empty range also answers 0, so callers must rule it out before they read that edge.
  int best = 0;
  for (int i = 2; i < n; i += 2) {
    if (std::abs(edges[i] - target) < std::abs(edges[best] - target)) best = i;
  }
  return best;
}

// Only edges of even index count, and a distance equal to tolerance is already too far.
bool IntgHasEdgeNear(std::span<const int32_t> edges, int n, int32_t target, int32_t tolerance) {
  if (std::min(n, static_cast<int>(edges.size())) <= 0) return false;
  return std::abs(edges[IntgNearestEvenEdge(edges, n, target)] - target) < tolerance;
}

int IntgNarrowestPair(std::span<const int32_t> edges, int n) {
  n = std::min(n, static_cast<int>(edges.size()));
  int best = 0;
  for (int i = 1; i + 2 < n; ++i) {
    // The difference is signed, so on brightness samples the smallest one is the steepest fall,
    // which IntgTrackerSetLine uses. At least three entries are needed for the answer to mean
    // anything.
    if (edges[i + 2] - edges[i] <= edges[best + 2] - edges[best]) best = i;
  }
  return best + 1;
}

}  // namespace kestro
