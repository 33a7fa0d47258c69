/*
 * Checks the pixel, coordinate and module-grid helpers on images small enough to work out by hand.
 * BinaryFrame packs a callback's answers into bits and hands them to the helpers through
 * QvoImageFrames. Lattice uses one geometry twice, to paint a rotated pattern and to give the
 * corners for sampling it back, so any disagreement shows up as a wrong module. The conversion and
 * guard tests use one-byte buffers, because there only the addresses, sizes and scale fields
 * count.
 */
#include "decoders/qvo/geometry/pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace kestro {
namespace {

// A working image of w x h pixels whose binary frame is filled by a function of the binary pixel.
struct BinaryFrame {
  // frames points into this vector, so it must not be resized, and a copied BinaryFrame would
  // still point at the pixels of its source.
  std::vector<uint8_t> packed;
  QvoImageFrames frames;

  template <typename Light>
  BinaryFrame(int w, int h, Light light) : packed(static_cast<size_t>(w) * h) {
    // SetBinaryFrame below is given no size, so the working size is already in place when it is
    // called.
    frames.workWidth = static_cast<uint16_t>(w);
    frames.workHeight = static_cast<uint16_t>(h);
    for (int row = 0; row < 2 * h; ++row) {
      for (int col = 0; col < 2 * w; ++col) {
        // Each byte holds a 2 x 2 block of binary pixels, with bit number 2 * (row & 1) + (col &
        // 1). In a frame 4 wide, binary column 3 of row 2 goes to byte 1 * 4 + 1 = 5, bit 1.
        if (light(col, row)) packed[(row / 2) * w + col / 2] |= static_cast<uint8_t>(1 << ((row & 1) * 2 + (col & 1)));
      }
    }
    frames.SetBinaryFrame(packed.data());
  }
};

TEST(QvoPixels, BinaryPixelReadsBitsPolarityAndOutside) {
  BinaryFrame image(4, 3, [](int col, int row) { return col == 0 && row == 0; });
  const QvoImageFrames& f = image.frames;
  EXPECT_EQ(QvoBinaryPixel(f, 0, 0), 255);
  EXPECT_EQ(QvoBinaryPixel(f, 0, 1), 0);
  EXPECT_EQ(QvoBinaryPixel(f, -1, 0), kQvoOutside);
  // The row comes first: 4 x 3 working pixels give 8 binary columns but only 6 rows, so 6 is
  // outside as a row although it would do as a column.
  EXPECT_EQ(QvoBinaryPixel(f, 6, 0), kQvoOutside);
  // The origin does not count as in the image, even though its pixel was read above; {7, 5} is the
  // last binary column and row.
  EXPECT_FALSE(QvoPointInImage(f, {0, 0}));
  EXPECT_TRUE(QvoPointInImage(f, {7, 5}));
  image.frames.polarity = 255;
  EXPECT_EQ(QvoBinaryPixel(image.frames, 0, 0), 0);
  EXPECT_EQ(QvoBinaryPixel(image.frames, 0, 1), 255);
}

TEST(QvoPixels, ThresholdPixelIsStrictlyAbove) {
  const std::vector<uint8_t> grey{10, 100, 101, 200};
  QvoImageFrames f{.workPixels = grey.data(), .workWidth = 2, .workHeight = 2};
  // Here x comes before y, unlike in QvoBinaryPixel: (1, 0) is the grey 100, equal to the
  // threshold and so dark, while (0, 1) is 101 and light.
  EXPECT_EQ(QvoThresholdPixel(f, grey.data(), 1, 0, 100), 0);
  EXPECT_EQ(QvoThresholdPixel(f, grey.data(), 0, 1, 100), 255);
  EXPECT_EQ(QvoThresholdPixel(f, grey.data(), 2, 0, 100), kQvoOutside);
}

TEST(QvoPixels, StepVectorsAndSmallHelpers) {
  // The longer axis always gets a full step of 2048 and the other its share, cut towards zero:
  // 2048 * 1 / 3 = 682. Equal points give a zero step.
  EXPECT_EQ(QvoStepVector(0, 0, 3, 1), (QvoPoint{2048, 682}));
  EXPECT_EQ(QvoStepVector(5, 5, 5, 5), (QvoPoint{}));
  EXPECT_EQ(QvoStepVector(0, 0, -2, -8), (QvoPoint{-512, -2048}));
  // Two zero points are not near each other whatever the limit of 5 says. The limit is inclusive
  // and taken per axis: differences of 2 and 2 pass at 2, though the straight distance is about
  // 2.8.
  EXPECT_FALSE(QvoPointsNear({0, 0}, {0, 0}, 5));
  EXPECT_TRUE(QvoPointsNear({3, 4}, {5, 2}, 2));
  QvoSegment s{.x0 = 0, .y0 = 0, .x1 = -7, .y1 = 3};
  // The call also writes the length into the segment, so it changes its argument.
  EXPECT_EQ(QvoSegmentLength(s), 7);
  EXPECT_EQ(s.length, 7);
  EXPECT_EQ(QvoSafeDivide(7, 0), 0);
  EXPECT_EQ(QvoPopCount(0xF0F0u), 8);
  // Where nearly parallel edges meet far outside the image: in 32 bits the square overflowed, and its root took a
  // minute to find.
  EXPECT_EQ(QvoDistanceSquared(-40000, 7, 40000, 7), int64_t{6'400'000'000});
}

TEST(QvoPixels, GridKeepsModulesInsideAndSamplesOutsideAsSet) {
  BinaryFrame image(2, 2, [](int, int) { return false; });
  QvoModuleGrid grid;
  QvoGridSet(grid, 176, 176, 1);
  EXPECT_EQ(QvoGridGet(grid, 176, 176), 1);
  // Rows and columns run from 0 to 176; 177 and -1 are the first values past either end.
  QvoGridSet(grid, 177, 0, 1);
  QvoGridSet(grid, -1, 5, 1);
  EXPECT_EQ(QvoGridGet(grid, 177, 0), 0);
  EXPECT_EQ(QvoGridGet(grid, 0, 0), 0);  // the refused writes landed nowhere
  // A sample outside the 4 x 4 binary frame is reported as outside and also stored as 1. The later
  // sample at (1, 1) reads a dark pixel and overwrites that 1 with 0.
  EXPECT_EQ(QvoGridSampleModule(grid, image.frames, 3, 4, 100, 100), kQvoOutside);
  EXPECT_EQ(QvoGridGet(grid, 3, 4), 1);
  EXPECT_EQ(QvoGridSampleModule(grid, image.frames, 3, 4, 1, 1), 0);
  EXPECT_EQ(QvoGridGet(grid, 3, 4), 0);
  QvoGridCopy(grid, 176, 176, 0, 0);
  EXPECT_EQ(QvoGridGet(grid, 0, 0), 1);
}

// A rotated lattice of rows x columns modules, each `module` binary pixels, with a pattern that tells modules apart.
struct Lattice {
  int rows;
  int columns;
  double module;
  double degrees;
  QvoPoint origin;  // the outer corner of module (0, 0)

  // Rows and columns advance the pattern differently, so a transposed grid would show: (0, 2)
  // gives 6 % 5 = 1 and is light, (2, 0) gives 14 % 5 = 4 and is dark.
  bool Light(int row, int col) const { return (row * 7 + col * 3) % 5 < 2; }
  double Cos() const { return std::cos(degrees * std::numbers::pi / 180); }
  double Sin() const { return std::sin(degrees * std::numbers::pi / 180); }
  // The image of a lattice position in modules.
  QvoPoint At(double col, double row) const {
    return {static_cast<int>(std::lround(origin.x + module * (col * Cos() - row * Sin()))),
            static_cast<int>(std::lround(origin.y + module * (col * Sin() + row * Cos())))};
  }
  // The inverse of At, applied to the pixel's centre. The bounds are tested before the casts,
  // which would cut -0.4 to 0 and pull ground outside the lattice into its first row or column.
  bool LightAt(int x, int y) const {
    const double dx = x + 0.5 - origin.x, dy = y + 0.5 - origin.y;
    const double col = (dx * Cos() + dy * Sin()) / module;
    const double row = (-dx * Sin() + dy * Cos()) / module;
    if (col < 0 || row < 0 || col >= columns || row >= rows) return true;
    return Light(static_cast<int>(row), static_cast<int>(col));
  }
};

TEST(QvoPixels, QuadGridSamplesRotatedRectangularLattices) {
  for (const Lattice lattice :
       {Lattice{6, 16, 9, 30, {80, 40}}, Lattice{10, 4, 11, -55, {60, 200}}, Lattice{8, 8, 10, 0, {40, 40}}}) {
    SCOPED_TRACE(lattice.degrees);
    BinaryFrame image(160, 160, [&](int x, int y) { return lattice.LightAt(x, y); });
    QvoModuleGrid grid;
    // Corners at the centre of the module before (0, 0), so that the first sample lands on the first centre.
    const QvoQuadLattice quad{
        .corners = {lattice.At(-0.5, -0.5), lattice.At(lattice.columns - 0.5, -0.5),
                    lattice.At(-0.5, lattice.rows - 0.5), lattice.At(lattice.columns - 0.5, lattice.rows - 0.5)},
        .rowBase = -1,
        .columnBase = -1,
        .rowDivisor = lattice.rows,
        .columnDivisor = lattice.columns,
        .lastRow = lattice.rows - 1,
        .lastColumn = lattice.columns - 1};
    // For 6 rows the corners run from -0.5, the centre of row -1, to 5.5, the centre of row 5.
    // That is six steps, hence base -1, divisor 6 and last row 5.
    QvoSampleQuadGrid(grid, image.frames, quad);
    int wrong = 0;
    for (int r = 0; r < lattice.rows; ++r) {
      for (int c = 0; c < lattice.columns; ++c) wrong += QvoGridGet(grid, r, c) != lattice.Light(r, c);
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(QvoPixels, QuadGridWithoutModulesSamplesNothing) {
  BinaryFrame image(20, 20, [](int, int) { return true; });
  QvoModuleGrid grid;
  // The divisors are left at their defaults. All pixels are light, so a module that had been
  // sampled would read 1.
  QvoSampleQuadGrid(grid, image.frames,
                    {.corners = {{{0, 0}, {10, 0}, {0, 10}, {10, 10}}}, .lastRow = 5, .lastColumn = 5});
  EXPECT_EQ(QvoGridGet(grid, 1, 1), 0);
}

TEST(QvoPixels, WorkingAndFullCoordinates) {
  const uint8_t full = 0, work = 0;
  QvoImageFrames f{.fullPixels = &full, .workPixels = &work, .scaleMode = QvoScaleMode::Reduced, .scaleFactor = 3};
  // The round trip is not exact: 5 comes back as 4, the middle of the block 3 to 5.
  EXPECT_EQ(QvoToFullCoords(f, QvoToWorkingCoords(f, {5, 5})), (QvoPoint{4, 4}));
  f.scaleMode = QvoScaleMode::Enlarged;
  f.scaleFactor = 4;
  f.cropOffset = {10, 20};
  // The crop offset comes off first, leaving (5, 7), which a factor of 4 turns into (10, 14),
  // twice as much per axis.
  EXPECT_EQ(QvoToWorkingCoords(f, {15, 27}), (QvoPoint{10, 14}));
  EXPECT_EQ(QvoToFullCoords(f, {10, 14}), (QvoPoint{15, 27}));
  // With a factor of 0 the point contributes nothing and only the crop offset remains.
  f.scaleFactor = 0;
  EXPECT_EQ(QvoToFullCoords(f, {10, 14}), (QvoPoint{10, 20}));
  f.workPixels = &full;  // the same pixels: no conversion, whatever the sizes say
  EXPECT_EQ(QvoToWorkingCoords(f, {15, 27}), (QvoPoint{15, 27}));
}

TEST(QvoPixels, FullImageGuardRestoresEverything) {
  const uint8_t full = 0, work = 0, bits = 0;
  QvoImageFrames f{.fullPixels = &full,
                   .fullWidth = 640,
                   .fullHeight = 480,
                   .workPixels = &work,
                   .workWidth = 100,
                   .workHeight = 80,
                   .binaryPixels = &bits,
                   .binaryWidth = 200,
                   .binaryHeight = 160,
                   .scaleMode = QvoScaleMode::Reduced,
                   .scaleFactor = 4,
                   .cropOffset = {3, 4}};
  {
    // The inner scope ends the guard before the checks that follow it. While it lives, the binary
    // frame is as wide as the full image, 640, not twice the working width as before.
    QvoFullImageGuard guard(f);
    guard.UseFullBinaryFrame();
    EXPECT_TRUE(f.WorkingIsFull());
    EXPECT_EQ(f.workWidth, 640);
    EXPECT_EQ(f.binaryWidth, 640);
    EXPECT_EQ(QvoToFullCoords(f, {7, 9}), (QvoPoint{7, 9}));
  }
  EXPECT_EQ(f.workPixels, &work);
  EXPECT_EQ(f.workWidth, 100);
  EXPECT_EQ(f.binaryWidth, 200);
  EXPECT_EQ(f.cropOffset, (QvoPoint{3, 4}));
}

}  // namespace
}  // namespace kestro
