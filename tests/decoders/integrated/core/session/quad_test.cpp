#include "decoders/integrated/core/session/quad.h"

#include <gtest/gtest.h>

#include "decoders/integrated/core/session/context.h"

namespace kestro {
namespace {

// A 100 x 50 box at (10, 20), stored as the quads are: c0 c1 along the top, c2 c3 along the bottom.
constexpr CandidateQuad kBox{{Point{10, 20}, Point{110, 20}, Point{10, 70}, Point{110, 70}}};

TEST(CandidateQuad, GoesRoundAsC0C1C3C2) {
  EXPECT_EQ(kBox.Cyclic(), (Quad{Point{10, 20}, Point{110, 20}, Point{110, 70}, Point{10, 70}}));
  EXPECT_EQ(CandidateQuad::FromCyclic(kBox.Cyclic()), kBox);
  EXPECT_EQ(IntgQuadCentre(CandidateQuad{{Point{0, 0}, Point{3, 0}, Point{0, 3}, Point{3, 3}}}), (Point{1, 1}));
  EXPECT_EQ(IntgQuadCentre(CandidateQuad{{Point{-1, -1}, Point{-1, -1}, Point{-1, -1}, Point{-2, -1}}}),
            (Point{-2, -1}));  // shifted, so rounded down
}

TEST(CandidateQuad, PointInQuadIsStrictlyInside) {
  struct Case {
    Point p;
    bool inside;
  };
  const Case cases[] = {
      {{60, 45}, true},  {{11, 21}, true}, {{109, 69}, true}, {{60, 20}, false},  // on the top side
      {{10, 45}, false}, {{9, 45}, false}, {{60, 71}, false}, {{200, 45}, false},
      {{90, 30}, true},  // on the diagonal c1-c2, inside
  };
  for (const Case& c : cases) EXPECT_EQ(IntgPointInQuad(c.p, kBox), c.inside) << c.p.x << "," << c.p.y;
  EXPECT_FALSE(IntgSameSideOfLine({0, 1}, {0, 0}, {-5, 0}, {5, 0}));  // q on the line
  EXPECT_TRUE(IntgSameSideOfLine({0, 1}, {3, 9}, {-5, 0}, {5, 0}));
  EXPECT_FALSE(IntgSameSideOfLine({0, 1}, {3, -9}, {-5, 0}, {5, 0}));
}

TEST(CandidateQuad, FoundRegionOnlyForAnUntwistedQuad) {
  IntgDecodeContext ctx;
  ctx.quad = kBox;
  EXPECT_EQ(IntgAddFoundRegion(ctx, 0), (Point{60, 45}));
  EXPECT_EQ(ctx.foundRegions.Count(), 1);

  ctx.quad = CandidateQuad{{kBox[0], kBox[1], kBox[3], kBox[2]}};  // handed over round the outline
  IntgAddFoundRegion(ctx, 0);
  ctx.quad = CandidateQuad{{Point{90, 30}, kBox[1], kBox[2], kBox[3]}};  // c0 on the diagonal
  IntgAddFoundRegion(ctx, 0);
  EXPECT_EQ(ctx.foundRegions.Count(), 1);
}

TEST(CandidateQuad, ScanSegmentsAskTheFoundRegions) {
  IntgDecodeContext ctx;
  ctx.bandOffsetY = 100;
  ctx.quad = kBox;
  IntgAddFoundRegion(ctx, 1);  // image rows 120..170
  EXPECT_EQ(ctx.foundRegions[0].imageCorners[0], (Point{10, 120}));

  ctx.segment = {{60, 45}, {500, 45}};  // band rows: inside once the offset is added
  EXPECT_TRUE(IntgLineHitsFoundRegion(ctx, false));
  EXPECT_FALSE(IntgLineHitsFoundRegion(ctx, true));  // a kinded region is skipped
  ctx.segment = {{500, 145}, {60, 145}};
  ctx.quad = CandidateQuad{{Point{0, 0}, Point{1000, 0}, Point{0, 1}, Point{1000, 1}}};
  IntgAddFoundRegion(ctx, 0);
  ctx.quad = kBox;
  IntgAddFoundRegion(ctx, 0);
  EXPECT_TRUE(IntgLineHitsFoundRegion(ctx, true));  // image rows, the unkinded twin of the first
  ctx.segment = {{500, 145}, {600, 145}};
  EXPECT_FALSE(IntgLineHitsFoundRegion(ctx, true));
}

TEST(CandidateQuad, ABandScanForgetsARegionOnceItsRowsArePast) {
  IntgDecodeContext ctx;
  ctx.image.yMax = 99;  // a band of 100 rows
  ctx.bandOffsetY = 200;
  ctx.quad = kBox;  // band rows 20..70
  IntgAddFoundRegion(ctx, 0);
  ctx.quad = CandidateQuad{{Point{10, 80}, Point{110, 80}, Point{10, 90}, Point{110, 90}}};
  IntgAddFoundRegion(ctx, 0);
  EXPECT_EQ(ctx.foundRegions[1].expiryRow, 70 + 99 + 1 + 200);
  ctx.foundRegions.Prune(369);
  EXPECT_EQ(ctx.foundRegions.Count(), 2);
  ctx.foundRegions.Prune(370);
  ASSERT_EQ(ctx.foundRegions.Count(), 1);
  EXPECT_EQ(ctx.foundRegions[0].bandCorners[0], (Point{10, 80}));
}

TEST(CandidateQuad, OverlapIsACrossingOfSides) {
  IntgDecodeContext ctx;
  ctx.quad = kBox;
  IntgAddFoundRegion(ctx, 0);
  const Quad crossing{Point{100, 0}, Point{150, 0}, Point{150, 40}, Point{100, 40}};
  const Quad apart{Point{200, 0}, Point{250, 0}, Point{250, 40}, Point{200, 40}};
  const Quad within{Point{40, 30}, Point{80, 30}, Point{80, 60}, Point{40, 60}};
  EXPECT_TRUE(IntgQuadOverlapsFoundRegion(crossing, ctx, false));
  EXPECT_FALSE(IntgQuadOverlapsFoundRegion(apart, ctx, false));
  EXPECT_FALSE(IntgQuadOverlapsFoundRegion(within, ctx, false));  // no side crosses
}

TEST(CandidateQuad, StretchAndPushGrowTheLongSides) {
  IntgDecodeContext ctx;
  ctx.quad = CandidateQuad{{Point{0, 0}, Point{100, 0}, Point{0, 40}, Point{100, 40}}};
  IntgStretchQuad(ctx, 0.1f);
  EXPECT_EQ(ctx.quad, (CandidateQuad{{Point{-10, 0}, Point{110, 0}, Point{-10, 40}, Point{110, 40}}}));

  // A cross segment of 10 and a margin of 0.25 move each side 5 pixels outwards, whichever way the quad turns.
  ctx.refined.cross = {{0, 0}, {6, 8}};
  IntgPushQuadSides(ctx, 0.25f);
  EXPECT_EQ(ctx.quad, (CandidateQuad{{Point{-10, -5}, Point{110, -5}, Point{-10, 45}, Point{110, 45}}}));
  ctx.quad = CandidateQuad{{Point{100, 0}, Point{0, 0}, Point{100, 40}, Point{0, 40}}};
  IntgPushQuadSides(ctx, 0.25f);
  EXPECT_EQ(ctx.quad, (CandidateQuad{{Point{100, -5}, Point{0, -5}, Point{100, 45}, Point{0, 45}}}));

  ctx.quad = CandidateQuad{{Point{5, 5}, Point{5, 5}, Point{0, 40}, Point{100, 40}}};
  IntgPushQuadSides(ctx, 0.25f);
  EXPECT_EQ(ctx.quad[0], (Point{5, 5}));  // a side whose corners coincide stays
  EXPECT_EQ(ctx.quad[1], (Point{5, 5}));
}

}  // namespace
}  // namespace kestro
