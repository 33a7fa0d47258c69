#include "decoders/qvo/linear/search/aimed_scans.h"

#include <gtest/gtest.h>

#include "bench.h"
#include "decoders/qvo/api/group_stores.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

// A low symbol tilted so that no row of the frame crosses it whole.
Image TiltedLowSymbol(double angle, int height = 6) {
  return Photograph(Encode({.symbology = BARCODE_CODE128, .data = "Tilt-12", .height = float(height)}),
                    {.moduleSize = 2.5, .angle = angle});
}

TEST(QvoAimedScans, ALowTiltedSymbolIsMissedByRowsAndReadAroundThePoint) {
  for (const double angle : {12.0, -12.0}) {
    LinearBench rows;
    rows.Show(TiltedLowSymbol(angle));
    EXPECT_EQ(rows.ScanRows(1), 0) << angle;

    LinearBench bench;
    bench.Show(TiltedLowSymbol(angle));
    std::vector<uint8_t> work(1 << 16);
    EXPECT_GT(QvoScanAroundPoint(bench.engine, 320, 240, false, work), 0) << angle;
    EXPECT_EQ(bench.Text(), "Tilt-12") << angle;
  }
}

TEST(QvoAimedScans, TheAngledBandReadsOnItsOwn) {
  LinearBench bench;
  bench.Show(TiltedLowSymbol(12, 10));
  EXPECT_GT(QvoDecodeAngledBand(bench.engine, 320, 240, 12, 12, 8), 0);
  EXPECT_EQ(bench.Text(), "Tilt-12");
}

TEST(QvoAimedScans, TheColumnBandReadsBarsThatRunAcross) {
  LinearBench bench;
  bench.Show(Photograph(Encode({.symbology = BARCODE_CODE128, .data = "Up-90"}), {.moduleSize = 2, .angle = 90}));
  EXPECT_GT(QvoScanColumnBand(bench.engine, 330, 240), 0);
  EXPECT_EQ(bench.Text(), "Up-90");
}

TEST(QvoAimedScans, WindowsAndSpans) {
  EXPECT_EQ(QvoMiddleWindow(50).low, 1);
  EXPECT_EQ(QvoMiddleWindow(50).high, 49);
  EXPECT_EQ(QvoMiddleWindow(201).low, 50);
  EXPECT_EQ(QvoMiddleWindow(201).high, 150);
  std::vector<uint32_t> samples = {10, 20, 30};
  QvoNormalizeProfile12(samples);
  EXPECT_EQ(samples, (std::vector<uint32_t>{0, 2048, 4095}));
}

// The span is widened by half the tolerance of the working image on each side, whatever size the full image has.
TEST(QvoAimedScans, TheAimSpanWidensByAShareOfTheWorkingImage) {
  LinearBench bench;
  QvoImageContext& image = bench.engine.image;
  image.fullWidth = 1000;
  image.workWidth = 200;
  const QvoPoint a{10, 40}, b{20, 90};
  EXPECT_TRUE(QvoPointWithinSpan(bench.engine, b, a, {15, 0}));  // the y coordinates do not count
  EXPECT_FALSE(QvoPointWithinSpan(bench.engine, a, b, {20, 60}));
  bench.SetByte(qvo_group::kReread, reread_store::kTolerancePercent, 10);  // 20 pixels: 10 on each side
  EXPECT_TRUE(QvoPointWithinSpan(bench.engine, a, b, {29, 60}));
  EXPECT_FALSE(QvoPointWithinSpan(bench.engine, a, b, {30, 60}));
  EXPECT_TRUE(QvoPointWithinSpan(bench.engine, a, b, {1, 60}));
  EXPECT_FALSE(QvoPointWithinSpan(bench.engine, a, b, {0, 60}));
}

// The band averages fifteen lines into one profile and decodes it in several ways; a symbol that needs two agreeing
// lines is not confirmed by decoding that one profile again.
TEST(QvoAimedScans, TheAngledBandDoesNotConfirmItself) {
  LinearBench bench;
  bench.SetByte('D', 0, 1);  // Interleaved 2 of 5 on
  bench.Restart();
  bench.Show(Photograph(Encode({.symbology = BARCODE_C25INTER, .data = "12345678"}), {.moduleSize = 3}));
  const int cx = bench.frame.Width() / 2, cy = bench.frame.Height() / 2;
  EXPECT_LE(QvoDecodeAngledBand(bench.engine, cx, cy, 0, 0, 0), 0);
  EXPECT_TRUE(bench.engine.reread.live.counter & reread_counter::kWaiting);  // read, and waiting for a second line
  EXPECT_GT(QvoScanLineSegment(bench.engine, 0, cy + 6, bench.frame.Width() - 1, cy + 6, 0, nullptr, nullptr, false),
            0);
  EXPECT_EQ(bench.Text(), "12345678");
}

}  // namespace
}  // namespace kestro::qvo
