/*
 * Checks the geometry that carries a capture region from symbol coordinates into the image. The
 * fixture's tests set a capture rectangle, call QvoMapCaptureRegion and read back the placement,
 * the corners and the enlarged rectangle. The other tests take the helpers separately: snapping
 * quad sides to lines, the distance of parallel segments, camera constants, back-projection, pose
 * correction and clipping. A QvoQuad runs round the outline, with side k going from corner k to
 * corner k + 1.
 */
#include <gtest/gtest.h>

#include <memory>

#include "decoders/qvo/capture/capture_region.h"
#include "decoders/qvo/geometry/pixels.h"

namespace kestro::qvo {
namespace {

struct MappingFixture : ::testing::Test {
  std::unique_ptr<QvoEngine> engine = std::make_unique<QvoEngine>();
  // The symbol rectangle (0, 0)-(100, 100) lies on the square (100, 100)-(200, 200).
  const QvoQuad quad{{{100, 100}, {200, 100}, {200, 200}, {100, 200}}};
  QvoCaptureRegion region;
  void SetUp() override {
    engine->image.fullWidth = 640;
    engine->image.fullHeight = 480;
    region.symbol = {0, 0, 100, 100};
  }
  // The call enlarges region.capture, so it is set afresh here. With this quad a symbol point (x,
  // y) lands on the image point (100 + x, 100 + y).
  QvoPlacement Map(QvoRect capture, uint8_t snapping = 0) {
    region.capture = capture;
    return QvoMapCaptureRegion(*engine, quad, region, QvoCaptureRule::Mode::BesideSymbol, 0, snapping);
  }
};

TEST_F(MappingFixture, CornersJustOutsideAreClampedAndThenRejected) {
  EXPECT_EQ(Map({-102, 0, -92, 10}), QvoPlacement::Rejected);  // 2 pixels left: clamped, not snapped
  EXPECT_EQ(Map({-104, 0, -92, 10}), QvoPlacement::Rejected);
  EXPECT_EQ(Map({0, 0, 16, 16}), QvoPlacement::Placed);
  EXPECT_EQ(region.corners[0], (QvoPoint{100, 100}));
  // The corners keep the requested 16 pixels, 100 + 16 = 116, although the capture size itself
  // grows to 24.
  EXPECT_EQ(region.corners[2], (QvoPoint{116, 116}));
}

TEST_F(MappingFixture, CaptureSizesGrowToWholeBlocks) {
  ASSERT_EQ(Map({0, 0, 16, 16}), QvoPlacement::Placed);
  // A size that is already a multiple of 8 still grows: both results fit (n / 8 + 1) * 8, which
  // gives 24 for 16 and 16 for 13.
  EXPECT_EQ(region.capture.Width(), 24);
  ASSERT_EQ(Map({0, 0, 13, 13}), QvoPlacement::Placed);
  EXPECT_EQ(region.capture.Width(), 16);
  EXPECT_EQ(region.capture.Height(), 16);
}

TEST_F(MappingFixture, ADegenerateQuadHasNoMap) {
  region.capture = {0, 0, 10, 10};
  const QvoQuad flat{{{100, 100}, {200, 100}, {300, 100}, {400, 100}}};
  EXPECT_EQ(QvoMapCaptureRegion(*engine, flat, region, QvoCaptureRule::Mode::BesideSymbol, 0, 0), QvoPlacement::NoMap);
}

TEST(QvoSnapping, SidesTakeNearbyParallelLinesButNeverOneLineTwice) {
  const QvoQuad quad{{{100, 100}, {300, 100}, {300, 250}, {100, 250}}};
  // One long line a little below the top side, too far from the bottom one.
  std::array<QvoEdgeSegment, 2> lines{{{90, 104, 310, 106}, {}}};
  const auto none = QvoSnapQuadSidesToLines(lines, quad, 0);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->sides[0], (QvoSegment{100, 100, 300, 100}));
  const auto top = QvoSnapQuadSidesToLines(lines, quad, 1);
  ASSERT_TRUE(top);
  // The snapped side takes over the line's own end points, so it now starts outside the quad.
  EXPECT_EQ(top->sides[0].Start(), (QvoPoint{90, 104}));
  EXPECT_EQ(top->sides[2], (QvoSegment{300, 250, 100, 250}));
  // The same line halfway between top and bottom matches both, which makes the snapping fail.
  std::array<QvoEdgeSegment, 2> middle{{{90, 175, 310, 175}, {}}};
  // At y = 175 the line is 75 pixels from both sides, at 100 and at 250.
  EXPECT_FALSE(QvoSnapQuadSidesToLines(middle, quad, 1));
}

TEST(QvoSnapping, ParallelDistanceDropsTheShorterSegment) {
  // Side along y = 0 from 0 to 100, line along y = 20 from -50 to 150: the side is shorter.
  EXPECT_EQ(QvoParallelSegmentDistance({0, 2048}, {0, 0}, {100, 0}, {-50, 20}, {150, 20}), 20);
  // A tilted line: the far end of the side drops farther.
  EXPECT_EQ(QvoParallelSegmentDistance({0, 2048}, {0, 0}, {100, 0}, {-100, 10}, {200, 40}), 30);
}

TEST(QvoCamera, ConstantsFollowTheEngineModelAndWidth) {
  struct Case {
    uint32_t model;
    int width;
    float focal, spacing;
  };
  for (const Case& c : {Case{0, 1280, 4.278f, 0.003f}, Case{0, 648, 3.42f, 0.0055f}, Case{0, 640, 6.4673f, 0.006f},
                        Case{13, 640, 4.278f, 0.003f}, Case{19, 640, 7.2f, 0.00375f}, Case{99, 640, 6.457f, 0.006f}}) {
    const QvoCameraModel camera = QvoCameraModelFor(c.model, c.width, 480);
    EXPECT_EQ(camera.focalLength, c.focal) << c.model;
    EXPECT_EQ(camera.spacingX, c.spacing) << c.model;
    EXPECT_EQ(camera.centreX, float(c.width + 1) * 0.5f);
    EXPECT_EQ(camera.sensorWidth, c.spacing * float(c.width));
  }
}

TEST(QvoCamera, AFrontalSquareBackProjectsToASquare) {
  const QvoCameraModel camera = QvoCameraModelFor(0, 640, 480);
  std::array<ImgVec3f, 4> p{};
  // These corners go row by row, top left, top right, bottom left, bottom right, not round the
  // outline as in QvoQuad. The step from p[0] to p[2] is therefore the left side.
  ASSERT_TRUE(QvoQuadCornersTo3d({ImgVec2f{270, 190}, {370, 190}, {270, 290}, {370, 290}}, camera, p));
  for (const ImgVec3f& q : p) EXPECT_NEAR(q.z, 1000.0f, 0.5f);
  EXPECT_NEAR(ImgVec3fDistance(p[0], p[1]), ImgVec3fDistance(p[0], p[2]), 0.01f);
}

TEST(QvoCamera, PoseCorrectionOfAFrontalSymbolKeepsTheFlatPlacement) {
  const QvoCameraModel camera = QvoCameraModelFor(0, 640, 480);
  const QvoQuad quad{{{200, 200}, {300, 200}, {300, 300}, {200, 300}}};
  QvoSnappedSides sides;
  for (size_t k = 0; k < 4; ++k) {
    sides.sides[k] = {quad[k].x, quad[k].y, quad[(k + 1) % 4].x, quad[(k + 1) % 4].y};
    sides.directions[k] = QvoStepVector(quad[k], quad[(k + 1) % 4]);
  }
  QvoCaptureRule rule;
  rule.unit = 1;
  rule.width = 1;
  rule.height = 1;
  rule.offsetX = 2;  // two symbol lengths to the right
  const auto corners = QvoPoseCorrectRegion(rule, camera, quad, sides);
  // The symbol is 100 pixels wide, so an offset of 2 moves the left edge from 200 to 200 + 2 * 100
  // = 400, and the width of 1 ends the region at 500.
  EXPECT_NEAR(corners[0].x, 400, 2);
  EXPECT_NEAR(corners[0].y, 200, 2);
  EXPECT_NEAR(corners[2].x, 500, 2);
  EXPECT_NEAR(corners[2].y, 300, 2);
}

TEST(QvoClip, AnUprightQuadGrowsToTheImageCorners) {
  std::array<int32_t, 8> quad{200, 200, 400, 200, 400, 300, 200, 300};
  QvoClipQuadToImage(quad, 640, 480);
  EXPECT_EQ(quad, (std::array<int32_t, 8>{0, 0, 639, 0, 639, 479, 0, 479}));
}

}  // namespace
}  // namespace kestro::qvo
