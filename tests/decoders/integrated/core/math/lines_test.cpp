/*
 * Checks the line geometry and the numeric helpers on small cases that can be worked out by hand.
 * Functions come in float, fixed-point and whole-number forms, and a result that may not exist is
 * returned as an optional, so each value is asserted to be present before it is read. The second
 * half covers the sort and the search, which share one array: the search needs the order the sort
 * leaves.
 */
#include "decoders/integrated/core/math/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "decoders/integrated/core/math/numeric.h"

namespace kestro {
namespace {

// The value one in fixed point with 12 fraction bits.
constexpr int32_t kOne = 4096;

TEST(IntgLines, IntersectionsMeetWhereBothLinesPass) {
  const auto f = IntgIntersectLinesF({{0, 0}, {10, 10}}, {{0, 10}, {10, 0}});
  ASSERT_TRUE(f);
  EXPECT_FLOAT_EQ(f->x, 5);
  EXPECT_FLOAT_EQ(f->y, 5);
  // Lines are unbounded: the crossing at x = 7 lies outside the first pair of points, which spans
  // 1 to 3.
  const auto points = IntgIntersectPointsF({1, 1}, {3, 1}, {7, -4}, {7, 4});
  ASSERT_TRUE(points);
  EXPECT_FLOAT_EQ(points->x, 7);
  EXPECT_FLOAT_EQ(points->y, 1);
  const auto fixed = IntgIntersectFixLines({{0, 0}, {8 * kOne, 4 * kOne}}, {{6 * kOne, 0}, {6 * kOne, 9 * kOne}});
  ASSERT_TRUE(fixed);
  EXPECT_EQ(*fixed, (IntgPoint{6 * kOne, 3 * kOne}));
  const auto whole = IntgIntersectLinesInt({0, 0}, {3, 1}, {2, -5}, {2, 5});
  ASSERT_TRUE(whole);
  EXPECT_EQ(*whole, (IntgPoint{2, 1}));  // 2/3 rounds to 1
}

TEST(IntgLines, ParallelLinesHaveNoIntersection) {
  EXPECT_FALSE(IntgIntersectLinesF({{0, 0}, {10, 0}}, {{0, 3}, {5, 3}}));
  EXPECT_FALSE(IntgIntersectPointsF({0, 0}, {1, 1}, {5, 0}, {6, 1}));
  EXPECT_FALSE(IntgIntersectFixLines({{0, 0}, {kOne, 0}}, {{0, kOne}, {2 * kOne, kOne}}));
  EXPECT_FALSE(IntgIntersectLinesInt({0, 0}, {2, 2}, {1, 0}, {3, 2}));
  // Lines too close to parallel for float are parallel too; the fixed-point one only when exactly so.
  EXPECT_FALSE(IntgIntersectLinesF({{0, 0}, {0.001f, 0}}, {{0, 1}, {0.001f, 1.000001f}}));
  // In raw units the directions are (1, 0) and (1, 1), whose cross product of 1 is the smallest
  // that is not zero.
  EXPECT_TRUE(IntgIntersectFixLines({{0, 0}, {1, 0}}, {{0, kOne}, {1, kOne + 1}}));
}

TEST(IntgLines, SegmentsMeetAtTheirEndsButNotWhenCollinear) {
  EXPECT_TRUE(IntgSegmentsIntersect({0, 0}, {4, 4}, {0, 4}, {4, 0}));
  EXPECT_TRUE(IntgSegmentsIntersect({0, 0}, {4, 0}, {4, 0}, {6, 3}));   // touching at an end point
  EXPECT_FALSE(IntgSegmentsIntersect({0, 0}, {4, 0}, {2, 0}, {6, 0}));  // collinear, overlapping
  EXPECT_FALSE(IntgSegmentsIntersect({0, 0}, {4, 0}, {5, -1}, {5, 1}));
  // The second segment meets y = 0 halfway, 500 raw units short of the first one's end.
  EXPECT_TRUE(IntgSegmentsIntersectFix({0, 0}, {4 * kOne, 0}, {4 * kOne - 1000, kOne}, {4 * kOne, -kOne}));
}

TEST(IntgLines, FitsFollowTheAxisOfLargerSpread) {
  const std::vector<int32_t> x{0, kOne, 2 * kOne, 3 * kOne};
  const std::vector<int32_t> flat(4, 5 * kOne);
  // Takes fixed-point coordinates but returns the line in whole units as floats, so 5 * kOne comes
  // back as 5.
  const auto shallow = IntgFitLineRobust(x.data(), flat.data(), 4);
  ASSERT_TRUE(shallow);
  EXPECT_EQ(shallow->axis, IntgFitAxis::Shallow);
  EXPECT_FLOAT_EQ(shallow->a, 0);
  EXPECT_FLOAT_EQ(shallow->b, 5);
  const auto upright = IntgFitLineRobust(flat.data(), x.data(), 4);
  ASSERT_TRUE(upright);
  EXPECT_EQ(upright->axis, IntgFitAxis::Steep);
  // A vertical line has no finite slope and gets this large one instead; b is then the x where it
  // stands.
  EXPECT_FLOAT_EQ(upright->a, 1000000.0f);
  EXPECT_FLOAT_EQ(upright->b, 5);
  EXPECT_FALSE(IntgFitLineRobust(x.data(), flat.data(), 1));

  // A steep line x = y / 3 + 2 as two ends in pixels.
  const std::vector<int32_t> ys{0, 3 * kOne, 6 * kOne, 9 * kOne};
  std::vector<int32_t> xs;
  for (const int32_t y : ys) xs.push_back(y / 3 + 2 * kOne);
  const auto segment = IntgFitSegment(xs.data(), ys.data(), 4);
  ASSERT_TRUE(segment);
  EXPECT_NEAR(segment->start.x, 2, 1e-4);
  // At the last point, y = 9 gives x = 9 / 3 + 2 = 5. Two points are too few for this fit, as the
  // refusal below shows.
  EXPECT_NEAR(segment->end.x, 5, 1e-4);
  EXPECT_FLOAT_EQ(segment->end.y, 9);
  EXPECT_FALSE(IntgFitSegment(xs.data(), ys.data(), 2));

  const std::vector<int32_t> px{1, 2, 3};
  const std::vector<int32_t> py{3, 5, 7};
  const auto line = IntgLeastSquaresLine(px.data(), py.data(), 3);
  ASSERT_TRUE(line);
  EXPECT_FLOAT_EQ(line->slope, 2);
  EXPECT_FLOAT_EQ(line->intercept, 1);
  const std::vector<int32_t> same{4, 4, 4};
  // Equal x values leave the slope undefined, so no line is returned.
  EXPECT_FALSE(IntgLeastSquaresLine(same.data(), py.data(), 3));
  // Signed by side: 1 * 0 - (-3) * 4 = 12, positive for a point of smaller y when the line runs to
  // the right.
  EXPECT_FLOAT_EQ(IntgPointLineCrossF({{0, 0}, {4, 0}}, {1, -3}), 12);
}

TEST(IntgNumeric, RoundingAndSmallArithmetic) {
  // Halves round away from zero, whichever operand is negative: -3.5 becomes -4 and 2.5 becomes 3.
  EXPECT_EQ(IntgDivRound(-7, 2), -4);
  EXPECT_EQ(IntgDivRound(7, -2), -4);
  EXPECT_EQ(IntgDivRound(5, 2), 3);
  EXPECT_EQ(IntgDivRound(4, 3), 1);
  EXPECT_EQ(IntgBinomial(5, 2), 10);
  EXPECT_EQ(IntgBinomial(0, 0), 1);
  EXPECT_EQ(IntgBinomial(17, 8), 24310);
  // 65280 is 255 * 256; one less is cut down to 254, and a negative value is held at 0.
  EXPECT_EQ(IntgFixed8ToByte(65279), 254);
  EXPECT_EQ(IntgFixed8ToByte(65280), 255);
  EXPECT_EQ(IntgFixed8ToByte(-1), 0);
}

TEST(IntgNumeric, PeakOffsetsFromAParabola) {
  const int32_t level[] = {10, 20, 10};
  const int32_t line[] = {0, 10, 20};
  const int32_t skew[] = {0, 10, 30};
  const int32_t lopsided[] = {12, 20, 8};
  // The pointer is to the middle sample, with its neighbours read at -1 and +1.
  EXPECT_EQ(IntgParabolaPeakOffset(level + 1), 0);
  // Three samples on a straight line have no curvature, so the divisor would be zero; the offset
  // is 0 instead.
  EXPECT_EQ(IntgParabolaPeakOffset(line + 1), 0);
  EXPECT_EQ(IntgParabolaPeakOffset(skew + 1), -2048);  // clamped from -6144
  EXPECT_FLOAT_EQ(IntgPeakOffsetF(skew + 1), -0.5f);
  // Left minus right over twice the curvature: (12 - 8) / (2 * (12 - 40 + 8)) = -0.1, toward the
  // higher left neighbour.
  EXPECT_FLOAT_EQ(IntgPeakOffsetF(lopsided + 1), 4.0f / -40.0f);
  EXPECT_EQ(IntgParabolaPeakOffset(lopsided + 1), 4 * 4096 / -40);
  EXPECT_EQ(IntgPeakOffsetFAlt(lopsided + 1), IntgPeakOffsetF(lopsided + 1));
}

TEST(IntgNumeric, DecimalsAndLongNumbers) {
  char buf[8];
  EXPECT_STREQ(IntgFormatDecimal(buf, 42, 5), "00042");
  // The width is fixed, so digits that do not fit are lost from the left.
  EXPECT_STREQ(IntgFormatDecimal(buf, 42, 1), "2");
  EXPECT_STREQ(IntgFormatDecimal(buf, 0, 3), "000");
  int32_t limbs[3];
  IntgToBase10000(1234567890, limbs);
  // Limbs hold four decimal digits each, lowest first: 12 3456 7890.
  EXPECT_EQ(limbs[0], 7890);
  EXPECT_EQ(limbs[1], 3456);
  EXPECT_EQ(limbs[2], 12);
  // 1234567890 x 987654321 = 1219326311126352690
  int32_t other[3];
  IntgToBase10000(987654321, other);
  int32_t product[5] = {};
  IntgMulBase10000(limbs, other, product);
  EXPECT_EQ(product[4], 121);
  EXPECT_EQ(product[3], 9326);
  EXPECT_EQ(product[2], 3111);
  EXPECT_EQ(product[1], 2635);
  EXPECT_EQ(product[0], 2690);
}

TEST(IntgNumeric, PopTakesTheSmallestPriority) {
  std::vector<IntgQueueEntry> entries{{5, 1, 1}, {-3, 2, -2}, {9, 3, 3}, {-3, 4, 4}};
  int32_t count = 4;
  // Of the two entries with priority -3 the earlier wins. The count is lowered in place while the
  // vector keeps its size, so only the first count entries are valid.
  const auto first = IntgPopMinEntry(entries.data(), count);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->row, 2);
  EXPECT_EQ(first->col, -2);  // columns are signed on every target
  EXPECT_EQ(count, 3);
  EXPECT_EQ(entries[1].row, 4);  // the last entry took its place
  EXPECT_EQ(IntgPopMinEntry(entries.data(), count)->row, 4);
  count = 0;
  EXPECT_FALSE(IntgPopMinEntry(entries.data(), count));
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace kestro

namespace kestro {
namespace {

struct Keyed {
  int key;
  int tag;  // where it stood before the sort
  // Compares the tag too, so an equality check also tells equal keys apart by where they came
  // from.
  friend bool operator==(const Keyed&, const Keyed&) = default;
};

int CompareKeys(const Keyed& a, const Keyed& b) { return a.key - b.key; }

TEST(IntgNumeric, TheEngineSortKeepsItsOwnOrderOfEqualElements) {
  // A short span moves its largest element, the last of equal ones, to its end: equal keys do not keep their order.
  std::vector<Keyed> items{{1, 0}, {0, 1}, {1, 2}, {0, 3}};
  IntgQsort(std::span(items), CompareKeys);
  // Traced: {1, 2} swaps with the last element {0, 3}, then {1, 0} swaps with {0, 3}, which now
  // stands third. That leaves {0, 3} ahead of {0, 1}.
  EXPECT_EQ(items, (std::vector<Keyed>{{0, 3}, {0, 1}, {1, 0}, {1, 2}}));

  // A long span is split about its middle; every key ends in order and every element is kept.
  std::vector<Keyed> many;
  for (int i = 0; i < 40; ++i) many.push_back({(i * 17) % 7, i});
  IntgQsort(std::span(many), CompareKeys);
  for (size_t i = 1; i < many.size(); ++i) EXPECT_LE(many[i - 1].key, many[i].key);
  std::vector<bool> seen(40, false);
  for (const Keyed& k : many) seen[static_cast<size_t>(k.tag)] = true;
  // With 40 elements and 40 different tags seen, none was lost or doubled.
  EXPECT_EQ(std::ranges::count(seen, true), 40);

  // The search passes the key first and the element second. Several elements share key 3, so only
  // the key of the one found is checked.
  const auto keyed = [](int key, const Keyed& k) { return key - k.key; };
  const Keyed* found = IntgBsearch(3, std::span(many), keyed);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->key, 3);
  EXPECT_EQ(IntgBsearch(9, std::span(many), keyed), nullptr);

  std::vector<Keyed> one{{5, 0}};
  IntgQsort(std::span(one), CompareKeys);
  EXPECT_EQ(one[0], (Keyed{5, 0}));
}

}  // namespace
}  // namespace kestro
