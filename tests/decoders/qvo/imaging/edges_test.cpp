/*
 * Checks edge tracing, gradient sectors and binarisation, mostly against photographed symbols
 * whose geometry is known. Place keeps the frame together with its module rows and shot, so At can
 * tell where any module position appears in the frame. For tracing, gradients are gathered into an
 * ImgGradientField first and segments are then traced from it; ImgEdgeDirectionMapHalf does both
 * in one call. The smoothing test reads module centres back from the packed output.
 */
#include "decoders/qvo/imaging/edges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "decoders/qvo/imaging/thresholds.h"
#include "support/frames.h"

namespace kestro {
namespace {

struct Placed {
  Image frame;
  ModuleRows modules;
  Shot shot;
  // The frame position of a point of the symbol, in modules from its top-left corner.
  std::pair<double, double> At(double col, double row) const {
    // The shot's centre is the middle of the symbol, so half the module count comes off before
    // turning. Dividing by 2.0 keeps the half for odd counts: 25 modules give 12.5.
    const double across = (col - modules[0].size() / 2.0) * shot.moduleSize;
    const double down = (row - modules.size() / 2.0) * shot.moduleSize;
    const double a = shot.angle * std::numbers::pi / 180;
    return {shot.centre.x + across * std::cos(a) - down * std::sin(a),
            shot.centre.y + across * std::sin(a) + down * std::cos(a)};
  }
};

Placed Place(const ZintSymbol& symbol, const Shot& shot) {
  const Artwork artwork = Encode(symbol);
  return {Photograph(artwork, shot), EncodeModules(symbol), shot};
}

double DistanceToLine(double x, double y, std::pair<double, double> a, std::pair<double, double> b) {
  // The cross product over the length gives the distance to the unbounded line, so a point beyond
  // a or b can still be near. The two points must differ, or the length is 0.
  const double dx = b.first - a.first, dy = b.second - a.second;
  return std::abs((x - a.first) * dy - (y - a.second) * dx) / std::hypot(dx, dy);
}

// How many traced segments lie along the edge a-b and cover most of it.
int SegmentsAlong(const QvoSegmentList& list, std::pair<double, double> a, std::pair<double, double> b) {
  constexpr double kNear = 4;
  const double side = std::hypot(b.first - a.first, b.second - a.second);
  int count = 0;
  for (uint32_t i = 0; i < list.count; ++i) {
    const QvoEdgeSegment& s = list.segments[i];
    if (DistanceToLine(s.x0, s.y0, a, b) > kNear || DistanceToLine(s.x1, s.y1, a, b) > kNear) continue;
    // Fragments shorter than half the side are not counted, while an edge traced twice over counts
    // as two. An expected count of exactly 1 thus rules out both broken and doubled edges.
    if (std::hypot(s.x1 - s.x0, s.y1 - s.y0) >= 0.5 * side) ++count;
  }
  return count;
}

TEST(QvoEdges, EachSolidDataMatrixEdgeIsOneSegment) {
  struct Case {
    bool half;
    double moduleSize;
    double angle;
  };
  for (const Case c : {Case{false, 8, 0}, Case{false, 7, 23}, Case{true, 4, -35}, Case{true, 3.5, 60}}) {
    SCOPED_TRACE(c.angle);
    const Placed dm =
        Place({BARCODE_DATAMATRIX, "Kestro edge tracer 2026"}, {.moduleSize = c.moduleSize, .angle = c.angle});
    const auto pixels = dm.frame.Pixels();
    ImgGradientField field;
    QvoSegmentList list;
    constexpr int kThreshold = 20;
    constexpr int kShortest = 4;
    int count = 0;
    if (c.half) {
      int mean = 0;
      count = ImgEdgeDirectionMapHalf(pixels, kFrameWidth, kFrameHeight, field, kThreshold, kShortest, list, mean);
      EXPECT_GT(mean, 60);
      EXPECT_LT(mean, 190);
    } else {
      // This call fills the field that ImgEdgeDirectionMap reads, so it has to come first.
      const ImgStrongGradient strong = ImgQuarterGradient(pixels, kFrameWidth, kFrameHeight, field, kThreshold);
      EXPECT_GT(strong.cells, 0);
      EXPECT_GT(strong.meanGrey, 60);
      EXPECT_LT(strong.meanGrey, 190);
      count = ImgEdgeDirectionMap(field, kThreshold, kShortest, list);
    }
    ASSERT_GT(count, 1);
    // The entry after the last segment is blank, so a reader can stop there without knowing the
    // count.
    EXPECT_EQ(list.segments[count], QvoEdgeSegment{});
    const auto& rows = dm.modules;
    const double n = rows.size(), m = rows[0].size();
    // The finder's solid legs: the left column and the bottom row.
    EXPECT_EQ(SegmentsAlong(list, dm.At(0, 0), dm.At(0, n)), 1);
    EXPECT_EQ(SegmentsAlong(list, dm.At(0, n), dm.At(m, n)), 1);
    // Longest first.
    for (int i = 1; i < count; ++i) {
      const auto length = [&](int k) {
        const QvoEdgeSegment& s = list.segments[k];
        return std::hypot(s.x1 - s.x0, s.y1 - s.y0);
      };
      // The 3 pixels of slack let segments of nearly equal length stand in either order.
      EXPECT_GE(length(i - 1) + 3, length(i));
    }
  }
}

TEST(QvoEdges, BlankFrameHasNoSegments) {
  const Image blank = BlankFrame();
  ImgGradientField field;
  QvoSegmentList list;
  EXPECT_EQ(ImgQuarterGradient(blank.Pixels(), kFrameWidth, kFrameHeight, field, 20).cells, 0);
  EXPECT_EQ(ImgEdgeDirectionMap(field, 20, 4, list), 0);
  // With no segments the blank closing entry is the first one.
  EXPECT_EQ(list.segments[0], QvoEdgeSegment{});
}

// The sector is the direction rounded to sixteenths of a turn, for every gradient the 8-bit field can hold.
TEST(QvoEdges, GradientSectorIsTheRoundedDirection) {
  for (int gy = -128; gy <= 127; ++gy)
    for (int gx = -128; gx <= 127; ++gx) {
      const double turn = std::atan2(double(gy), double(gx)) / (2 * std::numbers::pi);
      // Adding 16 before the remainder brings negative directions into 0 to 15: -45 degrees is
      // -0.125 of a turn, rounds to -2 and becomes 14. A zero gradient falls in sector 0, as
      // atan2(0, 0) is 0.
      const int rounded = (int(std::lround(turn * 16)) + 16) % 16;
      ASSERT_EQ(ImgGradientSector(gx, gy), rounded) << gx << ", " << gy;
    }
}

TEST(QvoExpSmooth, BinarisesLargeModulesReadably) {
  for (const double angle : {0.0, 17.0}) {
    SCOPED_TRACE(angle);
    // Uneven light: the paper darkens towards the right, below the ink level at the left.
    const Placed qr = Place({BARCODE_QRCODE, "https://example.com/kestro?module=large"},
                            {.moduleSize = 11, .angle = angle, .blur = 1.2, .noise = 2});
    Image lit = qr.frame;
    for (int y = 0; y < kFrameHeight; ++y) {
      for (int x = 0; x < kFrameWidth; ++x)
        lit.At(x, y) = static_cast<uint8_t>(lit.At(x, y) * (1.0 - 0.55 * x / kFrameWidth));
    }
    std::vector<uint8_t> packed(static_cast<size_t>(kFrameWidth) * kFrameHeight);
    ASSERT_TRUE(ImgExpSmooth(lit.Pixels(), packed, kFrameWidth, kFrameHeight, 0.88));
    int wrong = 0;
    const auto& rows = qr.modules;
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const auto [x, y] = qr.At(c + 0.5, r + 0.5);
        // Bit 0 is the upper left of the pixel's four binary pixels. One is enough, as the centre
        // is over 5 pixels from the module's sides.
        const bool light = packed[static_cast<int>(y) * kFrameWidth + static_cast<int>(x)] & 1;
        // A true module is dark, so equality here means a misread.
        wrong += light == rows[r][c];
      }
    }
    EXPECT_EQ(wrong, 0);
    // Paper far from the symbol is flat and reads light, in all four half-pixels.
    EXPECT_EQ(packed[10 * kFrameWidth + 10], 0x0F);
    EXPECT_EQ(packed[470 * kFrameWidth + 630], 0x0F);
  }
}

TEST(QvoExpSmooth, RefusesShortBuffers) {
  std::vector<uint8_t> grey(100, 128), packed(99);
  EXPECT_FALSE(ImgExpSmooth(grey, packed, 10, 10, 0.88));
  // Both sides have their full 100 bytes here, so the length is not what gets this call refused.
  EXPECT_FALSE(ImgExpSmooth(grey, grey, 10, 10, 1.5));
}

}  // namespace
}  // namespace kestro
