// The element distance, its bar-growth correction, best-k matching and the pattern-tree search.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <utility>
#include <vector>

#include "decoders/integrated/core/math/segment_stepper.h"
#include "decoders/integrated/linear/match/elements.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro {
namespace {

// Every element gets weight 0, so the tests built on this helper turn on widths alone.
std::vector<IntgElement> Elements(std::initializer_list<int32_t> widths) {
  std::vector<IntgElement> e;
  for (const int32_t w : widths) e.push_back({w, 0});
  return e;
}

// A failed measurement is reported as a test failure here, but the helper still returns whatever
// distance the record holds, so read that failure before the mismatch that may follow it.
int32_t Distance(IntgDistanceFn fn, std::initializer_list<int32_t> widths, std::vector<int32_t> ref,
                 int32_t direction = 1, int32_t shift = 0) {
  const auto e = Elements(widths);
  IntgMatchRecord rec;
  EXPECT_TRUE(fn(rec, {e, direction, shift}, ref));
  return rec.distance;
}

// An edge that moves makes one element wider and its neighbour narrower, and the distance does not
// add the two up. In the second case the elements are 44 too wide and 56 too narrow, which gives
// 56 and not 100.
TEST(IntgElements, CountADisplacedEdgeOnce) {
  EXPECT_EQ(Distance(IntgPatternDistance, {256, 512}, {512, 256}), 256);
  EXPECT_EQ(Distance(IntgPatternDistance, {300, 200}, {256, 256}), 56);
  EXPECT_EQ(Distance(IntgPatternDistance, {256, 512, 768}, {768, 512, 256}, 0), 0);  // read from the right
  IntgMatchRecord rec;
  // An empty run against a reference of one width is refused through the return value, not given a
  // distance.
  EXPECT_FALSE(IntgPatternDistance(rec, {}, std::vector<int32_t>{256}));
}

TEST(IntgElements, CorrectUniformBarGrowth) {
  // Bars 64 too wide, spaces 64 too narrow: exact once corrected, at the price of the unexpected shift.
  const std::vector<int32_t> ref{256, 512, 256, 768};
  EXPECT_GT(Distance(IntgPatternDistance, {320, 448, 320, 704}, ref), 64);
  // The expected shift defaults to 0, so the whole growth of 64 is unexpected and costs 64.
  // Announcing a shift of 64, as the next call does, brings the cost to 0.
  EXPECT_EQ(Distance(IntgPatternDistanceShifted, {320, 448, 320, 704}, ref), 64);
  EXPECT_EQ(Distance(IntgPatternDistanceShifted, {320, 448, 320, 704}, ref, 1, 64), 0);
}

TEST(IntgElements, NormaliseByTruncatingOrRounding) {
  auto e = Elements({1, 2, 3});
  // The widths sum to 6, so the first becomes 100 / 6 = 16.67, cut to 16. Widths that sum to 0
  // have no scale, and the call returns false.
  ASSERT_TRUE(IntgNormalizeWidths(e, 100));
  EXPECT_EQ(e[0].width, 16);
  EXPECT_EQ(e[2].width, 50);
  auto none = Elements({0, 0});
  EXPECT_FALSE(IntgNormalizeWidths(none, 100));
  std::array<int32_t, 3> out{};
  // With true the widths are taken from the right: 3, 2, 1 become 50, 33.3 and 16.7, rounded to
  // 50, 33 and 17.
  IntgScaleWidthsRounded(std::vector<int32_t>{1, 2, 3}, true, 100, out);
  EXPECT_EQ(out, (std::array<int32_t, 3>{50, 33, 17}));
}

TEST(IntgElements, KeepTheBestTwoEarlierFirstOnTies) {
  const std::vector<int32_t> a{512, 256}, b{256, 512}, c{384, 384}, d{256, 512};
  const std::array<IntgPatternEntry, 4> table{{{10, a, {}}, {11, b, {}}, {12, c, {}}, {13, d, {}}}};
  const auto e = Elements({256, 512});
  IntgMatchList list(2);
  IntgResetMatchList(list);
  ASSERT_TRUE(IntgMatchPatternTable({e, 1, 0}, table, list, IntgPatternDistance));
  EXPECT_EQ(list[0].value, 11);
  EXPECT_EQ(list[1].value, 13);  // equal to the first, inserted after it
  // The record holds its reference in modules: the width 512 is 2 units of 256.
  EXPECT_EQ(list[0].reference[1], 2);
  // Without the reset the two zero distances of the first match would stay, and row 10, also at 0,
  // would rank behind them.
  IntgResetMatchList(list);
  ASSERT_TRUE(IntgMatchPatternTable({e, 0, 0}, table, list, IntgPatternDistance));
  EXPECT_EQ(list[0].value, 10);  // read from the right
}

// The table match skips the patterns that cannot be kept and stops summing a distance that can no longer win: it must
// keep what measuring every pattern in full and ranking them, earlier first on ties, keeps.
TEST(IntgElements, MatchATableAsMeasuringEveryPatternWould) {
  std::vector<std::vector<int32_t>> refs;
  for (const auto& pattern : code128::kPatterns) {
    std::vector<int32_t> ref;
    for (const uint8_t modules : pattern) ref.push_back(modules * kIntgWidthUnit);
    refs.push_back(ref);
  }
  std::vector<IntgPatternEntry> table;
  // The value is the row number, so that a kept record can be compared directly with the row in
  // the full ranking.
  for (size_t v = 0; v < refs.size(); ++v) table.push_back({static_cast<int32_t>(v), refs[v], {}});
  constexpr int32_t kLimit = 576;
  std::mt19937 random(7);
  for (int trial = 0; trial < 2000; ++trial) {
    // A pattern with every element moved by up to half a module, and now and then a shifted bar growth.
    const auto& truth = refs[random() % refs.size()];
    std::vector<IntgElement> e;
    // Every third trial draws a growth from -80 to 80; the others have none.
    const int32_t growth = trial % 3 == 0 ? static_cast<int32_t>(random() % 161) - 80 : 0;
    for (size_t i = 0; i < truth.size(); ++i) {
      const int32_t jitter = static_cast<int32_t>(random() % 257) - 128;
      // Even elements are bars and gain the growth that the odd ones, the spaces, lose. A
      // one-module element of 256 shrinks to 256 - 128 - 80 = 48 at worst.
      e.push_back({std::max<int32_t>(truth[i] + jitter + (i % 2 == 0 ? growth : -growth), 16), 0});
    }
    // The independent moves change the total, so the run is scaled back to the 11 modules of a
    // Code 128 character.
    ASSERT_TRUE(IntgNormalizeWidths(e, 11 * kIntgWidthUnit));
    for (const IntgDistanceFn fn : {IntgPatternDistance, IntgPatternDistanceShifted}) {
      // Only half of the growth is announced, so the shifted distance still has an unexpected part
      // to charge for.
      const IntgElementRun run{.elements = e, .direction = trial % 2 == 0 ? 1 : -1, .expectedShift = growth / 2};
      IntgMatchList list(2);
      IntgResetMatchList(list);
      // Starting the keys at the limit makes it the cut-off from the first pattern on. The
      // comparison is strict, as in the full ranking below: a distance of exactly 576 is not kept.
      for (IntgMatchRecord& r : list.records) r.key = kLimit;
      ASSERT_TRUE(IntgMatchPatternTable(run, table, list, fn));
      std::vector<std::pair<int32_t, int32_t>> full;  // distance, then row
      for (size_t v = 0; v < refs.size(); ++v) {
        IntgMatchRecord rec;
        ASSERT_TRUE(fn(rec, run, refs[v]));
        if (rec.distance < kLimit) full.push_back({rec.distance, static_cast<int32_t>(v)});
      }
      // Pairs sort by distance and then by row, which is the rule of earlier first on ties.
      std::sort(full.begin(), full.end());
      for (size_t k = 0; k < 2; ++k) {
        // When fewer than two patterns lie below the limit, the slots left over must still be
        // empty.
        if (k >= full.size()) {
          EXPECT_TRUE(list[static_cast<int>(k)].Empty()) << trial;
          continue;
        }
        EXPECT_EQ(list[static_cast<int>(k)].value, full[k].second) << trial;
        EXPECT_EQ(list[static_cast<int>(k)].distance, full[k].first) << trial;
      }
    }
  }
}

// The weights differ by 1 in the first element and by 0 in the second, hence the distance of 1.
// The marker in the first element makes the call fail and overwrites the 1 left in the reused
// record.
TEST(IntgElements, WeighTheElementsWhenTheRunHasWeights) {
  std::vector<IntgElement> e{{256, 1}, {512, -1}};
  IntgMatchRecord rec;
  EXPECT_TRUE(IntgPatternWeightDistance(rec, {e, 1, 0}, std::vector<int32_t>{0, -1}));
  EXPECT_EQ(rec.weightDistance, 1);
  e[0].weight = kIntgNoElementWeights;
  EXPECT_FALSE(IntgPatternWeightDistance(rec, {e, 1, 0}, std::vector<int32_t>{0, -1}));
  EXPECT_EQ(rec.weightDistance, kIntgNoWeightDistance);
}

TEST(IntgElements, SearchATreeByDistanceBuckets) {
  const std::vector<int32_t> r0{256, 256}, r1{512, 256}, r2{1024, 256};
  const std::array<IntgPatternEntry, 3> table{{{0, r0, {}}, {1, r1, {}}, {2, r2, {}}}};
  // The root's reference is r0: row 0 at distance 0, row 1 at 256, row 2 at 768.
  static constexpr int32_t kBucket0[] = {0, -1}, kBucket1[] = {1, -1}, kBucket3[] = {2, -1};
  const std::array<const int32_t*, 4> buckets{kBucket0, kBucket1, nullptr, kBucket3};
  const IntgPatternTreeNode root{.refWidths = r0, .buckets = buckets};
  std::array<IntgPatternEntry, 8> out{};
  // The distance to the root is rounded to the nearest bucket: 127 falls in bucket 0, while 128
  // falls in bucket 1. The last argument widens the search on both sides, here by nothing.
  const auto e = Elements({256 + 127, 256});
  EXPECT_EQ(IntgMatchCandidateList({e, 1, 0}, 0, root, table, out, 0), 1);
  EXPECT_EQ(out[0].value, 0);
  const auto e1 = Elements({256 + 128, 256});
  EXPECT_EQ(IntgMatchCandidateList({e1, 1, 0}, 0, root, table, out, 256), 2);  // buckets 0 to 2
  EXPECT_EQ(out[0].value, 0);
  EXPECT_EQ(out[1].value, 1);
  // A distance of 2048 - 256 = 1792 points to bucket 7, beyond the four there are, so no candidate
  // comes back.
  const auto far = Elements({2048, 256});
  EXPECT_FALSE(IntgMatchCandidateList({far, 1, 0}, 0, root, table, out, 0));
}

TEST(IntgElements, MatchPlainWidthArrays) {
  const std::vector<int32_t> a{512, 256}, b{256, 512};
  const std::array<IntgPatternEntry, 2> table{{{7, a, {}}, {8, b, {}}}};
  const std::vector<int32_t> widths{300, 468};
  IntgWidthMatchContext c{.widths = widths};
  IntgWidthMatchList list;
  // Row 8 is off by 44 in each element and row 7 by 212, so the later row ranks first. Asking for
  // the slot after the two requested gives the value -1.
  IntgMatchWidthTable(c, table, IntgWidthDistance, 2, list);
  EXPECT_EQ(IntgWidthMatchAt(list, 0).value, 8);
  EXPECT_EQ(IntgWidthMatchAt(list, 1).value, 7);
  EXPECT_EQ(IntgWidthMatchAt(list, 2).value, -1);
}

TEST(IntgSegmentStepper, StopsOnTheEndPointAndReturnsToTheStart) {
  IntgSegmentStepper s({0, 0}, {31, -20}, 10);  // dy: (-20 + 5) / 10, truncated
  // Step gives the displacement of one step and does not move: x is (31 + 5) / 10 = 3, and eight
  // steps from the start reach (24, -8).
  EXPECT_EQ(s.Step(), (Point{3, -1}));
  EXPECT_EQ(s.Advance(8), 8);
  EXPECT_EQ(s.At(), (Point{24, -8}));
  EXPECT_EQ(s.Advance(3), 2);  // only two steps remained
  // Ten steps of (3, -1) would only reach (30, -10), so the last position is the end point itself
  // and not a multiple of the step.
  EXPECT_EQ(s.At(), (Point{31, -20}));
  EXPECT_EQ(s.Advance(-s.Index()), -10);
  EXPECT_EQ(s.At(), (Point{0, 0}));
  // Advance returns the change of index, so jumping from index 0 to the end gives 10 although -1
  // was asked for.
  EXPECT_EQ(s.Advance(-1), 10);  // before the start counts as past the end
  EXPECT_EQ(s.At(), (Point{31, -20}));
}

}  // namespace
}  // namespace kestro
