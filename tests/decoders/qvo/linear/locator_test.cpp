#include "decoders/qvo/linear/search/locator.h"

#include <gtest/gtest.h>

#include "bench.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

// An upright block of bars inside a frame of straight lines.
Image BarBlock(int x0, int y0, int x1, int y1) {
  Image image(640, 480, 210);
  const auto fill = [&](int ax, int ay, int bx, int by) {
    for (int y = ay; y < by; ++y)
      for (int x = ax; x < bx; ++x) image.At(x, y) = 30;
  };
  constexpr int kLine = 3;
  fill(x0, y0, x1, y0 + kLine);
  fill(x0, y1 - kLine, x1, y1);
  fill(x0, y0, x0 + kLine, y1);
  fill(x1 - kLine, y0, x1, y1);
  for (int x = x0 + 12; x + 4 < x1 - 8; x += 10) fill(x, y0 + 10, x + 4, y1 - 10);
  return image;
}

QvoLocatorCall Call(uint8_t minimumSize) {
  return {.readiness = 255, .fromDecodeLoop = true, .scale = 0, .preCheck = 0, .minimumSize = minimumSize};
}

const QvoCaptureStatus& Locate(LinearBench& bench, const Image& image, const QvoLocatorCall& call) {
  QvoLocatorReset(bench.engine);
  QvoLocateLinearInImage(bench.engine, {image.Pixels().data(), image.Width(), image.Height()}, call);
  return bench.engine.imageCapture;
}

TEST(QvoLocator, FindsABlockOfBarsBoundedByStraightEdges) {
  for (const bool rectify : {false, true}) {
    LinearBench bench;
    QvoLocatorCall call = Call(30);
    call.scale = rectify;
    const QvoCaptureStatus& found = Locate(bench, BarBlock(120, 120, 520, 360), call);
    EXPECT_EQ(found.state, QvoCaptureStatus::State::Ready) << rectify;
    const QvoLocatorState& s = QvoLinear(bench.engine).locator.state;
    // 400 x 240 pixels between the outer edges of the frame, grown to whole blocks of 8.
    EXPECT_NEAR(s.outputWidth, 408, 16) << rectify;
    EXPECT_NEAR(s.outputHeight, 248, 16) << rectify;
    EXPECT_EQ(s.outputWidth % 8, 0);
    EXPECT_EQ(s.outputHeight % 8, 0);
    EXPECT_EQ(found.width, s.outputWidth);
    for (const QvoPoint corner : s.quad) {
      EXPECT_NEAR(corner.x, corner.x < 320 ? 120 : 520, 8) << rectify;
      EXPECT_NEAR(corner.y, corner.y < 240 ? 120 : 360, 8) << rectify;
    }
  }
}

// A zint Code 128 in its box, on a screen and photographed a little askew, whichever way its bars run: each axis of
// the search is measured against the side of the image it runs along.
TEST(QvoLocator, FindsABoxedSymbolAtEveryRightAngle) {
  ZintSymbol symbol{.symbology = BARCODE_CODE128, .data = "KESTRO-LOCATOR"};
  symbol.outputOptions = BARCODE_BOX;
  symbol.borderWidth = 2;
  const Artwork boxed = Encode(symbol);
  for (int turns = 0; turns < 4; ++turns) {
    for (const bool sharp : {true, false}) {
      SCOPED_TRACE(std::to_string(turns) + (sharp ? " sharp" : " photographed"));
      const Shot shot{.moduleSize = 2,
                      .angle = 90.0 * turns + (sharp ? 0 : 7),
                      .blur = sharp ? 0.0 : 0.6,
                      .noise = sharp ? 0.0 : 1.0};
      LinearBench bench;
      QvoLocatorCall call = Call(0);
      call.scale = 1;
      EXPECT_EQ(Locate(bench, Photograph(boxed, shot), call).state, QvoCaptureStatus::State::Ready);
      // Rectified, the region is upright as the image shows it: the bars run across its longer side.
      const QvoLocatorState& s = QvoLinear(bench.engine).locator.state;
      const int along = turns % 2 == 0 ? s.outputWidth : s.outputHeight;
      const int across = turns % 2 == 0 ? s.outputHeight : s.outputWidth;
      EXPECT_GT(along, 2 * across);
    }
  }
}

// The outcomes that are guidance for the user carry a reason; a plain miss reports nothing.
TEST(QvoLocator, ReportsWhyARegionIsNotUsable) {
  struct Case {
    QvoRect block;
    uint8_t minimumSize;
    uint32_t readiness;
    QvoCaptureStatus::State state;
    uint8_t reason, detail;
  };
  using State = QvoCaptureStatus::State;
  const Case cases[] = {
      {{250, 200, 390, 280}, 30, 255, State::Failed, 4, 0},  // below the size setting
      {{250, 200, 390, 280}, 0, 255, State::Ready, 0, 0},    // no size check
      {{120, 120, 520, 360}, 30, 3, State::Failed, 8, 3},    // the countdown still runs
      {{0, 0, 0, 0}, 30, 255, State::None, 0, 0},            // nothing to find
  };
  for (const Case& c : cases) {
    LinearBench bench;
    const Image image =
        c.block.Width() > 0 ? BarBlock(c.block.x0, c.block.y0, c.block.x1, c.block.y1) : Image(640, 480, 200);
    QvoLocatorCall call = Call(c.minimumSize);
    call.readiness = c.readiness;
    const QvoCaptureStatus& s = Locate(bench, image, call);
    EXPECT_EQ(s.state, c.state) << c.block.x0 << " " << int(c.minimumSize);
    EXPECT_EQ(s.statusClass, c.reason) << c.block.x0 << " " << int(c.minimumSize);
    EXPECT_EQ(s.statusDetail, c.detail) << c.block.x0 << " " << int(c.minimumSize);
    EXPECT_EQ(s.statusPending, c.reason != 0 ? 1u : 0u);
  }
}

// For a capture rule the outcome goes to the signature capture, as the rule check reads it.
TEST(QvoLocator, ARuleSearchReportsIntoTheSignatureCapture) {
  LinearBench bench;
  QvoLocatorCall call = Call(30);
  call.fromDecodeLoop = false;
  Locate(bench, BarBlock(250, 200, 390, 280), call);
  EXPECT_EQ(bench.engine.signatureCapture.state, QvoCaptureStatus::State::Failed);
  EXPECT_EQ(bench.engine.signatureCapture.statusClass, 4);
  EXPECT_EQ(bench.engine.imageCapture.state, QvoCaptureStatus::State::None);
}

QvoQuad CornersOf(int x0, int y0, int x1, int y1) { return {QvoPoint{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Each corner is tracked by its column and row profiles from one image to the next.
TEST(QvoLocator, SteadinessFollowsTheCornersFromImageToImage) {
  struct Case {
    int moved;
    bool strict;
    bool steady;
  };
  for (const Case& c : {Case{6, true, false}, Case{6, false, true}, Case{0, true, true}, Case{12, false, false}}) {
    LinearBench bench;
    const Image first = BarBlock(120, 120, 520, 360), second = BarBlock(120 + c.moved, 120, 520 + c.moved, 360);
    const QvoLumaView a{first.Pixels().data(), 640, 480}, b{second.Pixels().data(), 640, 480};
    EXPECT_FALSE(QvoLocatorCornersSteady(bench.engine, a, CornersOf(120, 120, 520, 360), c.strict));  // no history
    EXPECT_EQ(QvoLocatorCornersSteady(bench.engine, b, CornersOf(120 + c.moved, 120, 520 + c.moved, 360), c.strict),
              c.steady)
        << c.moved << " " << c.strict;
  }
}

// A corner 13 pixels from the border fails and spoils the history, so the next image fails too.
TEST(QvoLocator, ACornerNearTheBorderSpoilsTheHistory) {
  LinearBench bench;
  const Image image = BarBlock(120, 120, 520, 360);
  const QvoLumaView view{image.Pixels().data(), 640, 480};
  const QvoQuad corners = CornersOf(120, 120, 520, 360);
  QvoLocatorCornersSteady(bench.engine, view, corners, false);
  ASSERT_TRUE(QvoLocatorCornersSteady(bench.engine, view, corners, false));
  QvoQuad nearBorder = corners;
  nearBorder[0] = {13, 120};
  EXPECT_FALSE(QvoLocatorCornersSteady(bench.engine, view, nearBorder, false));
  EXPECT_FALSE(QvoLocatorCornersSteady(bench.engine, view, corners, false));
  EXPECT_TRUE(QvoLocatorCornersSteady(bench.engine, view, corners, false));
}

TEST(QvoLocator, OutputSizesGrowToMultiplesOfEight) {
  EXPECT_EQ(QvoLocatorGrownEnd(0, 64), 72);
  EXPECT_EQ(QvoLocatorGrownEnd(10, 50), 58);
}

}  // namespace
}  // namespace kestro::qvo
