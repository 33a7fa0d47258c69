/*
 * Checks how lines are laid across an image, sampled and turned into edge lists. A small picture
 * with two bars at known columns serves most tests, and the samplers and finders pass their
 * results on through ctx.line, so a sampler has to run before the finder that uses its samples.
 * EdgeColumns converts any resulting list back to image columns, which makes routes with different
 * units comparable. Other tests cover sample counts, interpolation, conversion between positions
 * and points, moving points to edges, and lines that start or end outside the image.
 */
#include "decoders/corvexa/lines/sampling.h"

#include <gmock/gmock.h>

#include <random>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/geometry/bounds.h"
#include "decoders/corvexa/geometry/class_walk.h"
#include "decoders/corvexa/lines/extraction.h"
#include "decoders/corvexa/lines/grey_requests.h"
#include "decoders/corvexa/support.h"

namespace kestro {
namespace {

using testing::ElementsAre;
using testing::Pointwise;

// Both values are in sixteenths of a pixel, so 8 is half a pixel.
MATCHER(WithinHalfAPixel, "") { return std::abs(std::get<0>(arg) - std::get<1>(arg)) <= 8; }

// Two dark bars, on the columns 20 to 29 and 40 to 44.
class Lines : public testing::Test {
 protected:
  Lines() {
    for (int y = 0; y < image.Height(); ++y) {
      for (int x = 20; x < 45; ++x) image.At(x, y) = x < 30 || x >= 40 ? 40 : 200;
    }
    ctx.image.view = image.View();
    ctx.regions.Cover(image.Width(), image.Height());
    // 120 is the middle between the bars at 40 and the background at 200.
    std::ranges::fill(ctx.regions.primary.cells, 120);
  }

  // The inner entries as image columns, in sixteenths.
  std::vector<int> EdgeColumns() const {
    const CvxLineState& line = ctx.line;
    std::vector<int> columns;
    for (int entry = 1; entry + 1 < line.edges.Count(); ++entry) {
      // The entry is taken as a fraction of the list's own length, so it does not matter whether a
      // finder counts pixels or sixteenths. The first and last entries are the ends of the line
      // and are skipped.
      columns.push_back(CvxPointLerp(line.start << 4, line.end << 4, line.edges[entry], line.edges.Length()).x);
    }
    return columns;
  }

  Image image{64, 48, 200};
  // The reference below binds to a member of the rig, so the rig has to be declared before it.
  CvxRig rig{{}, 64, 48};
  CorvexaContext& ctx = rig.ctx;
};

TEST_F(Lines, EveryRouteToAnEdgeListFindsTheBars) {
  constexpr CvxPoint kFrom{4, 5};
  constexpr CvxPoint kTo{60, 30};
  const std::function<void()> routes[] = {
      [&] { CvxScanLineEdges(ctx, kFrom, kTo, 0); },
      [&] { CvxScanLineEdges(ctx, kFrom, kTo, 3); },
      [&] { CvxLineEdgesPeaks(ctx, kFrom, kTo); },
      [&] { CvxRowThresholdEdges(ctx, kFrom, 56); },
      [&] { CvxLineClassEdges(ctx, kFrom, kTo); },
      [&] { CvxSampleLineDirect(ctx, kFrom, kTo), CvxLineSamplesToEdges(ctx); },
      [&] { CvxSampleLineOriented(ctx, {32, 20}, {-9, 2}), CvxLineSamplesToEdges(ctx); },
      [&] { CvxSampleLineGrey(ctx, kFrom, kTo), CvxGreyLineEdges(ctx, ctx.line.samples); },
      [&] { CvxSampleLinePixels(ctx, kFrom, kTo), CvxGreyLineEdges(ctx, ctx.line.samples); },
  };
  for (const auto& route : routes) {
    route();
    // The bars cover columns 20 to 29 and 40 to 44, so their borders are at 19.5, 29.5, 39.5 and
    // 44.5, times 16. The oriented route is given a direction to the left, yet its columns must
    // rise too, so its line has to run from left to right.
    EXPECT_THAT(EdgeColumns(), Pointwise(WithinHalfAPixel(), {312, 472, 632, 712})) << &route - routes;
  }
}

// The bars have sharp edges between whole pixels. No finder may favour one side of such a step: along the line or
// against it, flat or steep, each puts it halfway between the two pixels.
TEST_F(Lines, SharpStepsLieHalfwayBetweenThePixels) {
  const std::vector<int> columns{312, 472, 632, 712};
  for (const auto& [from, to] :
       {std::pair{CvxPoint{4, 5}, CvxPoint{60, 5}}, {{60, 5}, {4, 5}}, {{4, 5}, {60, 30}}, {{60, 30}, {4, 5}}}) {
    const std::function<void()> routes[] = {
        [&] { CvxScanLineEdges(ctx, from, to, 0); },
        [&] { CvxScanLineEdges(ctx, from, to, 2); },
        [&] { CvxScanLineEdges(ctx, from, to, 4); },
        [&] { CvxLineEdgesPeaks(ctx, from, to); },
        [&] { CvxSampleLineDirect(ctx, from, to), CvxLineSamplesToEdges(ctx); },
        [&] { CvxSampleLineGrey(ctx, from, to), CvxGreyLineEdges(ctx, ctx.line.samples); },
        [&] { CvxSampleLinePixels(ctx, from, to), CvxGreyLineEdges(ctx, ctx.line.samples); },
    };
    // A line walked from right to left meets the same edges in the opposite order. The comparison
    // is exact, so a bias of a single sixteenth in either direction fails.
    const std::vector<int> expected = from.x < to.x ? columns : std::vector<int>(columns.rbegin(), columns.rend());
    for (const auto& route : routes) {
      route();
      EXPECT_EQ(EdgeColumns(), expected) << "route " << &route - routes << " from " << from.x << "," << from.y;
    }
  }
  CvxRowThresholdEdges(ctx, {4, 5}, 56);
  EXPECT_EQ(EdgeColumns(), columns);
}

TEST_F(Lines, ALineThatBeginsInABarHasAnEmptyFirstSpace) {
  // The last argument is a length, not an end column. From column 25 the bar ends after 4.5
  // pixels, 72 sixteenths, and the line after 160. The class edges below count whole pixels, which
  // gives 4 and 10.
  CvxRowThresholdEdges(ctx, {25, 5}, 10);
  EXPECT_THAT(ctx.line.edges.positions, ElementsAre(0, 0, 72, 160));
  CvxLineClassEdges(ctx, {25, 5}, {35, 5});
  EXPECT_THAT(ctx.line.edges.positions, ElementsAre(0, 0, 4, 10));
  CvxScanLineEdges(ctx, {25, 5}, {35, 5}, 0);
  EXPECT_THAT(ctx.line.edges.positions, ElementsAre(0, 0, 72, 160));
}

TEST_F(Lines, SampleCountsFollowTheLength) {
  const auto count = [&](auto sampler, int length) {
    sampler(ctx, {5, 5}, {5 + length, 5});
    return ctx.line.samples.count;
  };
  // Both ends are sampled, so 8 pixels give 9 samples, while anything shorter than 8 gives none.
  // Half density turns 21 pixels into 10 steps and 11 samples.
  EXPECT_EQ(count(CvxSampleLineDirect, 7), 0);
  EXPECT_EQ(count(CvxSampleLineDirect, 8), 9);
  EXPECT_EQ(count(CvxSampleLineHalf, 21), 11);
  EXPECT_EQ(count(CvxSampleLineGrey, 0), 0);
  CvxSampleLine(ctx, {5, 5}, {15, 5}, 4);
  // Precision 4 takes 16 samples per pixel: 10 * 16 + 1. A precision of 5 is refused.
  EXPECT_EQ(ctx.line.samples.count, 161);
  EXPECT_FALSE(CvxSampleLine(ctx, {5, 5}, {15, 5}, 5));
}

// Each sample is the bicubic grey of its point, rounded, whichever axis the line follows.
TEST_F(Lines, BicubicSamplesAreTheGreysOfTheirPoints) {
  std::minstd_rand random;
  for (uint8_t& pixel : image.Pixels()) pixel = static_cast<uint8_t>(random() >> 8);
  rig.Set({{MenuTag::Vigour, 1}});
  // Points are in sixteenths here. The lines cover flat, steep, backward and exactly diagonal
  // courses, since the walk follows the longer axis.
  for (const auto& [from, to] : {std::pair{CvxPoint{33, 40}, CvxPoint{950, 101}},
                                 {{40, 33}, {101, 700}},
                                 {{900, 700}, {41, 90}},
                                 {{500, 40}, {520, 700}},
                                 {{40, 40}, {700, 700}}}) {
    for (int precision = 0; precision <= 4; ++precision) {
      // The end points are given with four fraction bits, so this must be restored before each
      // sampling; the comparison below changes it to the precision under test.
      ctx.frame.fractionBits = 4;
      ASSERT_TRUE(CvxSampleLine(ctx, from, to, precision));
      ctx.frame.fractionBits = precision;
      // The walk is repeated on the coarser grid, dropping the bits that do not fit: at precision
      // 2 the column 950 becomes 950 * 4 / 16, cut to 237.
      CvxLineWalker walker = CvxWalkInit((from << precision) >> 4, (to << precision) >> 4);
      for (const int sample : ctx.line.samples.Grey()) {
        const int grey = CvxGreyBicubic(ctx, walker.at);
        // The interpolated grey has 16 fraction bits, so half a unit is added before the shift.
        // Bicubic weights can overshoot near strong contrast, hence the clamp to 0 to 255.
        ASSERT_EQ(sample, std::clamp((grey + (1 << 15)) >> 16, 0, 255)) << precision << ": " << walker.at.x;
        CvxWalkStep(walker);
      }
    }
  }
}

TEST_F(Lines, PositionsAndPointsConvert) {
  CvxRowThresholdEdges(ctx, {10, 5}, 40);
  EXPECT_EQ(CvxLinePosToPoint(ctx, 160), (CvxPoint{20, 5}));
  // The crossing line passes row 5 at column 20, ten pixels from the start. The parallel one has
  // no crossing and yields 641, one more than the line's length of 40 * 16.
  EXPECT_EQ(CvxCrossingOnScanLine(ctx, {18, 3}, {22, 7}), 160);
  EXPECT_EQ(CvxCrossingOnScanLine(ctx, {18, 3}, {22, 3}), 641);
  // The extension runs from the second point through the first and on to one pixel short of the
  // border: from 20,15 by 42 columns and 21 rows to 62,36.
  EXPECT_EQ(CvxExtendToBorder(ctx, {30, 20}, {20, 15}), (CvxPoint{62, 36}));
  EXPECT_EQ(CvxExtendToBorder(ctx, {30, 21}, {35, 31}), (CvxPoint{20, 1}));
}

TEST_F(Lines, PointsMoveToEdgesAndRunCentres) {
  ctx.frame.fractionBits = 4;
  ctx.line.centringPrecision = 2;
  CvxPoint edge{16 * 28, 160};
  // The point is passed by reference and moves from 448 to the bar's right edge near 472.
  // Searching along the bar instead finds no contrast and returns 0.
  EXPECT_NEAR(CvxSnapToEdge(ctx, edge, {64, 0}, 3, 50), 120, 2);
  EXPECT_NEAR(edge.x, 472, 3);
  EXPECT_EQ(CvxSnapToEdge(ctx, edge, {0, 64}, 3, 50), 0);

  ctx.probe.point = {16 * 22, 160};
  // The bar runs from 312 to 472, so its centre is 392, which repeated calls approach from 352.
  for (int round = 0; round < 4; ++round) CvxCentreOnRun(ctx, ctx.frame.dark, {160, 0}, 0);
  EXPECT_NEAR(ctx.probe.point.x, 392, 5);
  // The probe now stands in a bar, so asking for a light run must fail. That this leaves exactly
  // one miss also shows that the four rounds before counted none.
  CvxCentreOnRun(ctx, ctx.frame.light, {160, 0}, 0);
  EXPECT_EQ(ctx.line.centringMisses, 1);

  CvxPoint p{16 * 22, 160};
  // Each call may move the point, and the next one starts from where it was left.
  EXPECT_EQ(CvxFindClassEdge(ctx, p, {160, 0}), CvxClassEdge::ZeroToOne);
  EXPECT_EQ(p.x, 342);
  EXPECT_EQ(CvxFindClassEdge(ctx, p, {160, 0}, CvxClassEdge::OneToZero), CvxClassEdge::OneToZero);
  EXPECT_EQ(CvxFindClassEdge(ctx, p, {0, 32}), CvxClassEdge::AllOne);
}

TEST_F(Lines, NoLineLeavesTheImage) {
  std::minstd_rand random(1);
  // Columns run from -13 to 76 and rows from -11 to 58, so points fall outside on every side of
  // the 64 by 48 image. Braces evaluate x before y, which keeps the sequence the same everywhere.
  const auto anywhere = [&] { return CvxPoint{int(random() % 90) - 13, int(random() % 70) - 11}; };
  for (int round = 0; round < 3000; ++round) {
    const CvxPoint from = anywhere();
    const CvxPoint to = anywhere();
    for (const auto sampler : {CvxSampleLineGrey, CvxSampleLinePixels, CvxSampleLineHalf, CvxSampleLineAcross}) {
      sampler(ctx, from, to);
      EXPECT_LE(ctx.line.samples.count, image.Width());
    }
    // These finders have no expectation of their own; the calls only have to return. The remainder
    // takes the precision through 0 to 4.
    CvxScanLineEdges(ctx, from, to, round % 5);
    CvxLineEdgesPeaks(ctx, from, to);
    CvxColumnThresholdEdges(ctx, from, to.y);
  }
}

}  // namespace
}  // namespace kestro
