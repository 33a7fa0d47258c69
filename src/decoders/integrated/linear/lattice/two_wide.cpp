#include "decoders/integrated/linear/lattice/two_wide.h"

#include <algorithm>
#include <array>

#include "decoders/integrated/linear/lattice/span_split.h"

namespace kestro {
namespace {

constexpr int kSpans = 4;
constexpr int kCodeBase = 3;
using Spans = std::array<IntgSortedSpan, kSpans>;

// In whole samples.
constexpr int32_t kOpenGap = 5;  // the gap of a cut with no class boundary below the wide class
constexpr int32_t kLeastMargin = 2;
constexpr int32_t kLeastNarrowSpan = 6;
constexpr int32_t kMostNarrowSpan = 14;
constexpr int32_t kLeastLoneClassSpan = 9;  // exclusive, when no span is narrow
constexpr int32_t kMostLoneClassSpan = 25;

struct Score {
  int32_t gap;
  int32_t spread;
  int32_t Margin() const { return gap - spread; }
};

int32_t W(const Spans& sorted, int i) { return sorted[static_cast<size_t>(i)].width; }

Score ScoreCut(const Spans& sorted, const IntgTwoWideCut& h) {
  const int a = h.narrow;
  const int b = h.oneWide;
  int32_t spread = -1;
  if (a > 1) spread = W(sorted, a - 1) - W(sorted, 0);
  if (b > 1) spread = std::max(spread, W(sorted, a + b - 1) - W(sorted, a));
  int32_t gap = a > 0 ? W(sorted, a) - W(sorted, a - 1) : kOpenGap;
  if (h.TwoWide()) {
    const int32_t wideGap = W(sorted, a + b) - W(sorted, a + b - 1);
    gap = a > 0 ? std::min(gap, wideGap) : wideGap;
  }
  return {gap, spread};
}

// Whether the classes stand as narrow, one wide and two wide should; the means are compared by cross products.
bool ClassesInProportion(const Spans& sorted, const IntgTwoWideCut& h) {
  if (h.narrow == 0) return W(sorted, 0) > kLeastLoneClassSpan && W(sorted, kSpans - 1) <= kMostLoneClassSpan;
  if (W(sorted, 0) < kLeastNarrowSpan || W(sorted, h.narrow - 1) > kMostNarrowSpan) return false;
  int64_t sumA = 0;
  int64_t sumB = 0;
  for (int i = 0; i < h.narrow; ++i) sumA += W(sorted, i);
  for (int i = h.narrow; i < h.narrow + h.oneWide; ++i) sumB += W(sorted, i);
  const int64_t ca = h.narrow;
  const int64_t cb = h.oneWide;
  // 1.3 A <= B <= 4 A
  if (10 * sumB * ca < 13 * sumA * cb || 10 * sumB * ca > 40 * sumA * cb) return false;
  if (!h.TwoWide()) return true;
  const int64_t w = W(sorted, kSpans - 1);
  // 1.5 A <= W <= 7 A, and 0.75 W <= 2 B - A <= 1.25 W
  if (10 * w * ca < 15 * sumA || 10 * w * ca > 70 * sumA) return false;
  const int64_t twoUnits = 100 * (2 * sumB * ca - sumA * cb);
  return 75 * w * ca * cb <= twoUnits && twoUnits <= 125 * w * ca * cb;
}

int CodeOf(const Spans& sorted, const IntgTwoWideCut& h) {
  int code = 0;
  for (int i = 0; i < kSpans; ++i) {
    const int cls = i < h.narrow ? 0 : (i < h.narrow + h.oneWide ? 1 : 2);
    int weight = 1;
    for (int k = 0; k < sorted[static_cast<size_t>(i)].position; ++k) weight *= kCodeBase;
    code += cls * weight;
  }
  return code;
}

}  // namespace

std::optional<IntgTwoWideRead> IntgReadTwoWide(std::span<const int32_t> edges, int first,
                                               std::span<const IntgTwoWideCut> cuts) {
  constexpr int kWholeSamples = 6;
  if (first < 0 || static_cast<size_t>(first + kSpans + 1) >= edges.size() || cuts.empty()) return std::nullopt;
  const Spans sorted = IntgSortSpans<kSpans>(edges, first, kWholeSamples);
  const IntgTwoWideCut* best = nullptr;
  Score bestScore{};
  for (const IntgTwoWideCut& h : cuts) {
    const Score score = ScoreCut(sorted, h);
    if (best == nullptr || score.Margin() > bestScore.Margin()) {
      best = &h;
      bestScore = score;
    }
  }
  const int32_t margin = bestScore.gap > kOpenGap ? kOpenGap - bestScore.spread : bestScore.Margin();
  if (margin < kLeastMargin || !ClassesInProportion(sorted, *best)) return std::nullopt;
  return IntgTwoWideRead{CodeOf(sorted, *best), margin};
}

}  // namespace kestro
