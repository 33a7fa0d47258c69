/*
 * Runs the grid scan sub-engine alone over drawn Data Matrix symbols and compares the corners it
 * hands over with positions computed from the same shot. The fixture puts a recording entry behind
 * the session that copies each corner and its mask into one list, emptied before every test. The
 * tests then search that list, or replace the entries when the host's notifications are what
 * matters. The last two tests call the weight and threshold helpers directly, without a session.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "decoders/integrated/core/locate/grid_scan.h"
#include "rig.h"

namespace kestro {
namespace {

struct CornerHit {
  IntgDmCorner corner;
  int mask;
};
// At namespace scope because the recording lambda captures nothing and can reach only such
// variables.
std::vector<CornerHit> corners;

class GridScanTest : public LocateTest {
 protected:
  void SetUp() override {
    // The base SetUp resets all entries, so the recorder has to be installed after this call or it
    // would be wiped.
    LocateTest::SetUp();
    corners.clear();
    IntgEntries().decodeDataMatrixQuad = [](IntgDmCorner& c, IntgDecodeContext&, int mask, int, int, int) {
      corners.push_back({c, mask});
      return 0;
    };
  }
};

double AngleBetween(IntgPointF a, PointD b) {
  const double dot = a.x * b.x + a.y * b.y;
  // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. A
  // zero-length arm gives 0/0, and the NaN that follows fails the comparisons made on it.
  return std::acos(std::clamp(dot / (std::hypot(a.x, a.y) * std::hypot(b.x, b.y)), -1.0, 1.0)) * 180 / std::numbers::pi;
}

struct DmShot {
  double angle;
  bool inverted;
};

class LCornerTest : public GridScanTest, public ::testing::WithParamInterface<DmShot> {};

TEST_P(LCornerTest, HandsOverTheFinderCornerWithBothArms) {
  const Artwork dm = Encode({.symbology = BARCODE_DATAMATRIX, .data = "KESTRO L", .option2 = 4});  // 16 x 16
  // The positions below count on 16 modules a side with no margin in the artwork, so that module
  // {0, 16} is exactly its lower left corner.
  ASSERT_EQ(dm.image.Width(), 16 * dm.pixelsPerModule);
  const Shot shot{.moduleSize = 5, .angle = GetParam().angle, .blur = 1.0, .inverted = GetParam().inverted};
  Image frame = Photograph(dm, shot);
  // The fine centre band: a leg must cross two of its lines.
  IntgEngineSettings()[IntgSetting::NarrowScanPlans] = 1;
  IntgDecodeParams request = NothingEnabled();
  request.dataMatrixOptions = GetParam().inverted ? 2 : 1;
  ASSERT_EQ(Decode(frame, request, kIntgGridScanSubEngine), IntgSessionStatus::Finished);

  // The solid legs: the left column and the bottom row, meeting at the lower left.
  const PointD corner = ModuleToFrame(dm, shot, {0, 16});
  const PointD up = ModuleToFrame(dm, shot, {0, 0});
  const PointD right = ModuleToFrame(dm, shot, {16, 16});
  const PointD legUp{up.x - corner.x, up.y - corner.y};
  const PointD legRight{right.x - corner.x, right.y - corner.y};
  ASSERT_FALSE(corners.empty());
  // Taking the minimum of an empty list is undefined, so the assertion above must come first.
  const auto nearest = std::ranges::min(
      corners, {}, [&](const CornerHit& h) { return Distance({h.corner.corner.x, h.corner.corner.y}, corner); });
  EXPECT_LE(Distance({nearest.corner.corner.x, nearest.corner.corner.y}, corner), 2.0);
  EXPECT_EQ(nearest.mask, GetParam().inverted ? 255 : 0);
  // The arms may come in either order, so each is measured against both legs and the smaller angle
  // counts.
  const double a = std::min(AngleBetween(nearest.corner.armA, legUp), AngleBetween(nearest.corner.armA, legRight));
  const double b = std::min(AngleBetween(nearest.corner.armB, legUp), AngleBetween(nearest.corner.armB, legRight));
  EXPECT_LE(a, 5.0);
  EXPECT_LE(b, 5.0);
  // Two arms on the same leg would pass both checks above. The legs stand at 90 degrees and each
  // arm may be off by 5, which leaves at least 80 between them.
  EXPECT_GE(AngleBetween(nearest.corner.armA, {nearest.corner.armB.x, nearest.corner.armB.y}), 80.0);
}

INSTANTIATE_TEST_SUITE_P(Turns, LCornerTest,
                         ::testing::Values(DmShot{0, false}, DmShot{90, false}, DmShot{180, false}, DmShot{270, false},
                                           DmShot{10, false}, DmShot{-10, false}, DmShot{0, true}));

class LargeSymbolTest : public GridScanTest, public ::testing::WithParamInterface<double> {};

// Its legs cross only the 64-spaced bands, whose segments must be linked however the symbol leans.
TEST_P(LargeSymbolTest, IsFoundAwayFromTheCentreOnTheWideBands) {
  const Artwork dm = Encode({.symbology = BARCODE_DATAMATRIX, .data = "KESTRO FINDS IT OFF CENTRE", .option2 = 10});
  const Shot shot{.moduleSize = 6, .angle = GetParam(), .centre = {230, 260}, .blur = 1.0};
  Image frame = Photograph(dm, shot);
  IntgDecodeParams request = NothingEnabled();
  request.dataMatrixOptions = 1;
  ASSERT_EQ(Decode(frame, request, kIntgGridScanSubEngine), IntgSessionStatus::Finished);
  const int modules = dm.image.Width() / static_cast<int>(dm.pixelsPerModule);
  // The side length comes from the artwork here, since this test does not pin the symbol's size.
  const PointD corner = ModuleToFrame(dm, shot, {0, 1.0 * modules});
  ASSERT_FALSE(corners.empty());
  // One match is enough: further corners elsewhere in the symbol do no harm.
  EXPECT_TRUE(std::ranges::any_of(corners, [&](const CornerHit& h) {
    return Distance({h.corner.corner.x, h.corner.corner.y}, corner) <= 2.0 && h.mask == 0;
  }));
}

INSTANTIATE_TEST_SUITE_P(Leaning, LargeSymbolTest, ::testing::Values(0.0, 12.0, -18.0, 25.0));

TEST_F(GridScanTest, AnInvertedSymbolIsLeftToTheInvertedOption) {
  Image frame = Photograph(Encode({.symbology = BARCODE_DATAMATRIX, .data = "KESTRO L", .option2 = 4}),
                           {.moduleSize = 5, .blur = 1.0, .inverted = true});
  IntgDecodeParams request = NothingEnabled();
  request.dataMatrixOptions = 1;
  ASSERT_EQ(Decode(frame, request, kIntgGridScanSubEngine), IntgSessionStatus::Finished);
  // Holds for an empty list too, so corners with another mask are neither required nor forbidden.
  EXPECT_TRUE(std::ranges::none_of(corners, [](const CornerHit& h) { return h.mask == 255; }));
}

TEST_F(GridScanTest, FramesBelowTheSmallestSideAreNotScanned) {
  Image frame(64, 480, 200);
  IntgDecodeParams request = NothingEnabled();
  request.dataMatrixOptions = 1;
  // Twelve dark lines give the frame strong edges, so an empty result does not come from a blank
  // image. The height of 480 is ample; only the width of 64 is small.
  for (int y = 0; y < 480; y += 40) {
    for (int x = 0; x < 64; ++x) frame.At(x, y) = 20;
  }
  EXPECT_EQ(Decode(frame, request, kIntgGridScanSubEngine), IntgSessionStatus::Finished);
  EXPECT_TRUE(corners.empty());
}

TEST_F(GridScanTest, OnlyASecondReadTellsTheHostOfASymbol) {
  Image frame = Photograph(Encode({.symbology = BARCODE_DATAMATRIX, .data = "KESTRO L", .option2 = 4}),
                           {.moduleSize = 5, .blur = 1.0});
  IntgEngineSettings()[IntgSetting::NarrowScanPlans] = 1;
  IntgDecodeParams request = NothingEnabled();
  request.dataMatrixOptions = 1;
  // These replace the fixture's recorder. With both entries returning 1, code 4 must not reach the
  // host.
  IntgEntries().decodeDataMatrixQuad = [](IntgDmCorner&, IntgDecodeContext&, int, int, int, int) { return 1; };
  IntgEntries().decodeDataMatrix = [](const IntgDmCorner&, IntgDecodeContext&, int, int) { return 1; };
  ASSERT_EQ(Decode(frame, request, kIntgGridScanSubEngine), IntgSessionStatus::Finished);
  EXPECT_TRUE(std::ranges::none_of(notifications, [](int code) { return code == 4; }));

  // Only the quad entry changes; decodeDataMatrix still returns 1, and now code 4 is expected.
  IntgEntries().decodeDataMatrixQuad = [](IntgDmCorner&, IntgDecodeContext&, int, int, int, int) { return 0; };
  // Decode appends to this list without emptying it.
  notifications.clear();
  ASSERT_EQ(Decode(frame, request, kIntgGridScanSubEngine), IntgSessionStatus::Finished);
  EXPECT_TRUE(std::ranges::any_of(notifications, [](int code) { return code == 4; }));
}

TEST(BucketWeights, RunFromTheBordersDownToTheMiddle) {
  std::array<int32_t, 640> table{};
  IntgBucketWeights(table.data(), 640);
  EXPECT_EQ(table[0], 15);
  // The two halves are not mirror images: the lower one ends at 1 and the upper one starts at 0.
  EXPECT_EQ(table[319], 1);
  EXPECT_EQ(table[320], 0);
  EXPECT_EQ(table[639], 15);
  EXPECT_TRUE(std::ranges::is_sorted(std::span(table).subspan(320)));
}

TEST(GridGradientThreshold, IsHighestOnAFlatRowAndLowOnFaintSteps) {
  Image flat(640, 480, 128);
  EXPECT_EQ(IntgGridGradientThreshold(IntgWholeImage(flat.Pixels().data(), 640, 480, 640)), 200);
  Image faint(640, 480, 128);
  // Only the middle row changes, alternating 136 and 128, and that alone takes the result from 200
  // to 24.
  for (int x = 0; x < 640; x += 2) faint.At(x, 240) = 136;  // steps of 8 everywhere: bin 1
  EXPECT_EQ(IntgGridGradientThreshold(IntgWholeImage(faint.Pixels().data(), 640, 480, 640)), 24);
}

}  // namespace
}  // namespace kestro
