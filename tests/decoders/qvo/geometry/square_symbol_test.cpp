/*
 * Runs QvoLocateSquareSymbol on a photographed QR code under light that falls off towards the
 * corners. The finder positions come from the symbol's known placement and enter through callbacks
 * that stand in for a real search. The call fills the packed buffer and repoints the binary frame
 * at it, after which each module centre is read back. A true module is dark, which the binary
 * frame reads as 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "decoders/qvo/geometry/edge_scan.h"
#include "decoders/qvo/geometry/pixels.h"
#include "support/frames.h"

namespace kestro {
namespace {

TEST(QvoSquareSymbol, BinarisesUnevenLightAndPlacesTheCorners) {
  const ZintSymbol request{BARCODE_QRCODE, "Kestro square symbol"};
  const ModuleRows modules = EncodeModules(request);
  const Shot shot{.moduleSize = 6, .centre = {300, 250}};
  Image frame = Photograph(Encode(request), shot);
  // Light falling off towards the corners of the frame.
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      // r is 0 at the centre and 1 in the frame's corners, since hypot(320, 240) = 400; half of
      // the light is left there.
      const double r = std::hypot(x - 320.0, y - 240.0) / 400;
      frame.At(x, y) = static_cast<uint8_t>(frame.At(x, y) * (1 - 0.5 * r * r));
    }
  }
  QvoImageFrames frames{.fullPixels = frame.Pixels().data(), .fullWidth = kFrameWidth, .fullHeight = kFrameHeight};
  std::vector<uint8_t> packed(static_cast<size_t>(kFrameWidth) * kFrameHeight);
  const double side = modules.size() * shot.moduleSize;
  const double left = shot.centre.x - side / 2, top = shot.centre.y - side / 2;
  // Binary-frame centres of the three finders and the corner opposite the top-left one.
  const auto binary = [&](double col, double row) {
    // Doubled because the binary frame has two pixels for each full-image pixel along either axis.
    return QvoPoint{static_cast<int>(2 * (left + col * shot.moduleSize)),
                    static_cast<int>(2 * (top + row * shot.moduleSize))};
  };
  const double n = modules.size();
  // A finder is 7 modules wide, so its centre lies 3.5 modules in from the symbol's edges.
  const QvoPoint topLeft = binary(3.5, 3.5), topRight = binary(n - 3.5, 3.5), bottomLeft = binary(3.5, n - 3.5);
  const QvoPoint opposite = binary(n - 3.5, n - 3.5);
  int searches = 0;
  // Counting the calls lets the test show that a single search was enough.
  const QvoSquareFinderSearch search{.findFinders = [&] { return ++searches, 3; },
                                     .locate =
                                         [&] {
                                           return std::array<std::vector<QvoPoint>, 3>{
                                               {{topLeft, topRight}, {topRight, opposite}, {bottomLeft, topLeft}}};
                                         }};
  const QvoSegment scan{150, 250, 450, 250};
  const auto located = QvoLocateSquareSymbol(frames, scan, packed, search);
  ASSERT_TRUE(located);
  EXPECT_EQ(searches, 1);
  // The binary frame now lies over the full image, and every module centre reads its module.
  EXPECT_EQ(frames.binaryWidth, 2 * kFrameWidth);
  int wrong = 0;
  for (size_t r = 0; r < modules.size(); ++r) {
    for (size_t c = 0; c < modules[r].size(); ++c) {
      const QvoPoint p = binary(c + 0.5, r + 0.5);
      wrong += (QvoBinaryPixel(frames, p.y, p.x) == 0) != modules[r][c];
    }
  }
  EXPECT_EQ(wrong, 0);
  // Ordered along the scan direction: the two farther corners, on the right, are corners 1 and 3.
  EXPECT_GT(located->corners[1].x, 300);
  EXPECT_GT(located->corners[3].x, 300);
  EXPECT_LT(located->corners[0].x, 300);
  EXPECT_LT(located->corners[2].x, 300);
  // The corners come back in full-image pixels, half the binary coordinates that locate supplied.
  EXPECT_EQ(located->corners[3], (QvoPoint{opposite.x / 2, opposite.y / 2}));

  // locate is the same as before, so the count of 2 alone makes the call give up.
  const QvoSquareFinderSearch tooFew{.findFinders = [] { return 2; }, .locate = search.locate};
  EXPECT_FALSE(QvoLocateSquareSymbol(frames, scan, packed, tooFew));
}

}  // namespace
}  // namespace kestro
