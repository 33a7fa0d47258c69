/*
 * Drives the follow-up of a scanned line on a fresh bench per test, either after a real row scan
 * or with engine state set by hand, and checks return values and what the engine holds afterwards.
 */
#include "decoders/qvo/linear/search/follow_up.h"

#include <gtest/gtest.h>

#include "bench.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

TEST(QvoFollowUp, SideOfLine) {
  EXPECT_EQ(QvoSideOfLine(5, 5, 5, 5, 3), 0);
  EXPECT_EQ(QvoSideOfLine(0, 0, 10, 0, 3), -QvoSideOfLine(0, 0, 10, 0, -3));
}

TEST(QvoFollowUp, ShortPartialLinesLayNoSegment) {
  LinearBench bench;
  bench.Show(Image(640, 480, 200));
  uint32_t retried = 0;
  // The counter is shared by all four calls: -1 and -2 leave it at 0, the first -255 raises it to
  // 1.
  for (const int status : {-1, -2})
    EXPECT_EQ(QvoFollowUpLineDecode(bench.engine, status, 0, 10, 639, 10, &retried, nullptr), 0);
  EXPECT_EQ(retried, 0u);
  EXPECT_EQ(QvoFollowUpLineDecode(bench.engine, -255, 0, 10, 639, 10, &retried, nullptr), 0);
  EXPECT_EQ(retried, 1u);
  EXPECT_EQ(QvoFollowUpLineDecode(bench.engine, -255, 0, 10, 639, 10, &retried, nullptr), 0);
  EXPECT_EQ(bench.engine.lineScan.segmentCount, 0);
}

TEST(QvoFollowUp, TracesTheOutlineOfADecodedSymbol) {
  LinearBench bench;
  // Nine characters plus start, check and stop take 11 x 11 + 13 = 134 modules, 335 pixels at 2.5,
  // hence the bound of 300.
  bench.Show(Photograph(Encode({.symbology = BARCODE_CODE128, .data = "Outline-1"}), {.moduleSize = 2.5}));
  // Must come first: the trace takes only the engine, so it depends on what this decode leaves
  // there.
  ASSERT_GT(bench.ScanRows(), 0);
  EXPECT_NE(QvoTraceSymbolOutline(bench.engine), 0u);
  const QvoLineGeometry& g = bench.engine.lineGeometry;
  // The first long side runs along the symbol, across the frame.
  EXPECT_GT(std::abs(g.outlineSecond.x - g.outlineFirst.x), 300);
}

TEST(QvoFollowUp, NineElementsDoNotTrace) {
  LinearBench bench;
  bench.Show(Image(640, 480, 200));
  QvoElementWidths& e = bench.engine.elements;
  e.count = 11;
  for (uint32_t i = 0; i < e.count; ++i) e.widths[i] = 10;
  // 10 to 100 spans 90, nine widths of 10.
  bench.engine.lineGeometry.startPosition = 10;
  bench.engine.lineGeometry.endPosition = 100;
  EXPECT_EQ(QvoTraceSymbolOutline(bench.engine), 0u);
}

}  // namespace
}  // namespace kestro::qvo
