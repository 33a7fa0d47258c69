/*
 * Paints synthetic grey images and hand-filled block grids, then checks how regions are found,
 * grown and measured. The fixture tests run the whole path: a picture goes through
 * QvoAnalyseImage, which scores 32 x 24 pixel blocks into the grid, and QvoCollectRegions turns
 * that grid into rectangles. The grid tests write the scores themselves, so the expected
 * rectangles can be worked out by hand. The last tests cover module size, contrast and the limits
 * for weak and hard regions.
 */
#include "decoders/qvo/capture/regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace kestro::qvo {
namespace {

struct Picture {
  int width, height;
  std::vector<uint8_t> pixels;
  Picture(int w, int h, uint8_t grey) : width(w), height(h), pixels(size_t(w) * h, grey) {}
  // The view and the request below hold bare pointers into pixels, so the picture must outlive
  // both.
  QvoLumaView View() const { return {pixels.data(), width, height}; }
  // Vertical bars of `module` pixels, dark and light, over the rectangle.
  void Bars(const QvoRect& r, int module) {
    // Counting starts at the rectangle's left edge, so the first bar is dark: with module 3,
    // columns 0 to 2 read 30 and columns 3 to 5 read 220. Nothing clips the rectangle, so it must
    // lie inside the picture.
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) pixels[size_t(y) * width + x] = ((x - r.x0) / module) % 2 ? 220 : 30;
  }
  QvoDecodeRequest Request() const {
    QvoDecodeRequest request;
    request.pixels = pixels.data();
    request.width = uint16_t(width);
    request.height = uint16_t(height);
    return request;
  }
};

struct Fixture : ::testing::Test {
  std::unique_ptr<QvoEngine> engine = std::make_unique<QvoEngine>();
  QvoBlockGrid grid;
  void Analyse(const Picture& picture, int mode, QvoPoint aim) {
    // The engine is left pointing into the picture's pixels, so the picture has to stay alive
    // through the later QvoCollectRegions call on the same engine.
    engine->image.fullPixels = picture.pixels.data();
    engine->image.fullWidth = uint16_t(picture.width);
    engine->image.fullHeight = uint16_t(picture.height);
    QvoGridInit(grid, 32, 24);
    // A failure here returns from this helper alone; the calling test carries on.
    ASSERT_EQ(QvoAnalyseImage(*engine, picture.Request(), aim, mode, grid), 1);
  }
};

TEST_F(Fixture, UniformImageGivesNoRegion) {
  Picture flat(640, 480, 128);
  Analyse(flat, 1, {320, 240});
  EXPECT_TRUE(std::all_of(grid.scores.begin(), grid.scores.end(), [](int32_t s) { return s == 0; }));
  EXPECT_EQ(grid.noBlock, 1);
  std::array<QvoRegion, kQvoMaxRegions> regions;
  EXPECT_EQ(QvoCollectRegions(*engine, grid, regions), 0);
}

TEST_F(Fixture, TinyImageIsOneWholeRegionEachTime) {
  Picture small(64, 48, 128);
  Analyse(small, 0, {32, 24});
  std::array<QvoRegion, kQvoMaxRegions> regions;
  ASSERT_EQ(QvoCollectRegions(*engine, grid, regions), 6);
  for (const QvoRegion& r : regions) {
    EXPECT_EQ(r.tight.x1, 64);
    EXPECT_EQ(r.tight.y1, 48);
    EXPECT_EQ(r.wide.x1, 64);
  }
}

TEST_F(Fixture, BarsAnywhereBecomeTheFirstRegionInEveryMode) {
  Picture picture(640, 480, 200);
  // Aligned to the blocks: 416 = 13 x 32 and 120 = 5 x 24, so the patch covers exactly 4 x 4
  // blocks. The checks below let the region fall short by one block on each side.
  const QvoRect patch{416, 120, 544, 216};
  picture.Bars(patch, 3);
  for (int mode = 0; mode <= 3; ++mode) {
    SCOPED_TRACE(mode);
    // Modes 1 and 3 seek only near the aim point.
    Analyse(picture, mode, mode % 2 == 1 ? QvoPoint{480, 168} : QvoPoint{320, 240});
    std::array<QvoRegion, kQvoMaxRegions> regions;
    const int n = QvoCollectRegions(*engine, grid, regions);
    ASSERT_GE(n, 1);
    const QvoRect& t = regions[0].tight;
    EXPECT_LE(t.x0, patch.x0 + 32);
    EXPECT_GE(t.x1, patch.x1 - 32);
    EXPECT_LE(t.y0, patch.y0 + 24);
    EXPECT_GE(t.y1, patch.y1 - 24);
    EXPECT_TRUE(regions[0].wide.Contains(t));
    EXPECT_EQ(t.x0 % 4, 0);
    EXPECT_EQ(t.y1 % 4, 0);
    EXPECT_GT(regions[0].blockCount, 4);
    // Nothing of the flat background is taken.
    EXPECT_LT(t.Width(), 256);
  }
}

TEST_F(Fixture, NearAimModesSeeNothingAwayFromTheAimPoint) {
  Picture picture(640, 480, 200);
  picture.Bars({416, 120, 544, 216}, 3);
  // The bars start 316 pixels to the right of this aim point, outside the neighbourhood that mode
  // 1 searches.
  Analyse(picture, 1, {100, 400});
  EXPECT_EQ(grid.noBlock, 1);
}

TEST_F(Fixture, TheAimPointBoostChoosesBetweenEqualPatches) {
  Picture picture(640, 480, 200);
  picture.Bars({64, 48, 160, 120}, 3);
  picture.Bars({448, 336, 544, 408}, 3);
  Analyse(picture, 1, {500, 370});
  // Both patches have the same size and bars, so the aim point has to decide. The limits are the
  // second patch's corner less one block: 448 - 32 = 416 and 336 - 24 = 312.
  EXPECT_GE(grid.bestColumn * 32, 416);
  EXPECT_GE(grid.bestRow * 24, 312);
}

TEST(QvoRegionGrid, NearAimAndBlobWalksStayInsideSmallGrids) {
  for (int columns : {1, 2, 3}) {
    QvoBlockGrid grid;
    QvoGridInit(grid, 32, 24);
    grid.columns = uint16_t(columns);
    grid.rows = 2;
    grid.scores.assign(size_t(columns) * 2, 50);
    // The aim point lies far beyond a grid of at most 96 x 48 pixels, so the search must be held
    // to columns and rows that exist.
    QvoGridBestNearAim(grid, {1000, 1000});
    EXPECT_LT(grid.bestColumn, columns);
    EXPECT_LT(grid.bestRow, 2);
    std::array<int32_t, 4> line{};
    EXPECT_TRUE(QvoBlobAxisLine(grid, line));
    // Finding the axis must not use up blocks, unlike QvoGrowRegion, which zeroes the scores it
    // takes.
    EXPECT_TRUE(std::all_of(grid.scores.begin(), grid.scores.end(), [](int32_t s) { return s == 50; }));
  }
}

TEST(QvoRegionGrid, AGrownRegionSpansItsOutermostBlocksAndTakesThem) {
  // An L of positive blocks: row 10 from column 5 to 12, then column 12 down to row 15; the seed at (8, 10).
  QvoBlockGrid grid;
  QvoGridInit(grid, 32, 24);
  grid.columns = grid.rows = 20;
  grid.scores.assign(400, 0);
  for (int c = 5; c <= 12; ++c) grid.scores[size_t(10) * 20 + size_t(c)] = 500;
  for (int r = 11; r <= 15; ++r) grid.scores[size_t(r) * 20 + 12] = 500;
  grid.scores[size_t(10) * 20 + 8] = 1000;
  grid.bestColumn = 8;
  grid.bestRow = 10;
  grid.bestScore = 1000;
  QvoRegion region;
  ASSERT_TRUE(QvoGrowRegion(640, 480, grid, region));
  // The L spans columns 5 to 12 and rows 10 to 15. The tight box adds one block around it and the
  // wide box two, with far edges rounded down to a multiple of 4: x1 is 416 + 32 + 2 = 450, which
  // becomes 448.
  EXPECT_EQ(region.tight.x0, 4 * 32);
  EXPECT_EQ(region.tight.y0, 9 * 24);
  EXPECT_EQ(region.tight.x1, (13 * 32 + 32 + 2) & ~3);
  EXPECT_EQ(region.tight.y1, (16 * 24 + 24 + 2) & ~3);
  EXPECT_EQ(region.wide.x0, 3 * 32);
  EXPECT_EQ(region.wide.y1, (17 * 24 + 24 + 2) & ~3);
  // Eight blocks in the row and five below it; the corner at column 12 counts once.
  EXPECT_EQ(region.blockCount, 13);
  EXPECT_EQ(region.seedScore, 1000);
  const QvoRect& seed = region.seed;
  // Block (8, 10) covers 256 to 288 by 240 to 264; half a block more on each side gives 240 to 304
  // by 228 to 276.
  EXPECT_EQ((std::array{seed.x0, seed.y0, seed.x1, seed.y1}),
            (std::array{8 * 32 - 16, 10 * 24 - 12, 8 * 32 + 48, 10 * 24 + 36}));
  EXPECT_TRUE(std::all_of(grid.scores.begin(), grid.scores.end(), [](int32_t s) { return s == 0; }));
  EXPECT_EQ(grid.noBlock, 1);
  EXPECT_FALSE(QvoGrowRegion(640, 480, grid, region));
}

TEST(QvoRegionGrid, BlobAxisFollowsTheLongerExtent) {
  QvoBlockGrid grid;
  QvoGridInit(grid, 32, 24);
  grid.columns = 20;
  grid.rows = 20;
  grid.scores.assign(400, 0);
  for (int c = 4; c <= 12; ++c) grid.scores[size_t(10) * 20 + size_t(c)] = 100;
  grid.bestColumn = 8;
  grid.bestRow = 10;
  std::array<int32_t, 4> line{};
  ASSERT_TRUE(QvoBlobAxisLine(grid, line));
  // The ends are block centres: column 4 gives x = 144, column 12 gives x = 400, and row 10 gives
  // y = 252.
  EXPECT_EQ(line, (std::array<int32_t, 4>{4 * 32 + 16, 10 * 24 + 12, 12 * 32 + 16, 10 * 24 + 12}));
}

TEST(QvoRegionMeasures, ModuleSizeAndContrastOfBars) {
  for (int module : {2, 3, 5, 9}) {
    Picture picture(200, 100, 0);
    picture.Bars({0, 0, 200, 100}, module);
    int32_t threshold = 0;
    const QvoRect all{0, 0, 200, 100};
    const int contrast = QvoRegionContrast(picture.View(), all);
    EXPECT_EQ(contrast, 190);
    EXPECT_EQ(QvoEstimateModuleSize(picture.View(), all, contrast, threshold), module) << module;
    EXPECT_GE(threshold, 30);
    EXPECT_LE(threshold, 220);
  }
  Picture flat(10, 10, 7);
  int32_t threshold = 0;
  EXPECT_EQ(QvoEstimateModuleSize(flat.View(), {}, 0, threshold), 0);
  EXPECT_EQ(QvoRegionContrast(flat.View(), {0, 0, 10, 10}), 0);
}

TEST(QvoRegionMeasures, WeakAndHardRegions) {
  struct Case {
    int module, contrast;
    bool weak, hard;
  };
  // The pairs sit on the limits: size 2 stops being weak at contrast 30, and size 5 stops being
  // hard at 70. Size 8 is hard even at 200, while size 3 at contrast 10 is neither, so low
  // contrast alone does not decide.
  for (const Case& c : {Case{2, 29, true, false}, Case{2, 30, false, false}, Case{5, 69, false, true},
                        Case{5, 70, false, false}, Case{8, 200, false, true}, Case{3, 10, false, false}}) {
    QvoBlockGrid grid;
    grid.moduleSize = c.module;
    grid.contrast = c.contrast;
    EXPECT_EQ(QvoRegionTooWeak(grid), c.weak) << c.module << " " << c.contrast;
    EXPECT_EQ(QvoRegionIsHard(grid), c.hard) << c.module << " " << c.contrast;
  }
}

}  // namespace
}  // namespace kestro::qvo
