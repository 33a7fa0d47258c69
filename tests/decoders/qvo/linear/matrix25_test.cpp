/*
 * Renders one 2 of 5 symbol with zint, photographs it and checks the text, AIM prefix and
 * symbology number that scanning its rows yields.
 */
#include "decoders/qvo/linear/symbologies/matrix25.h"

#include <gtest/gtest.h>

#include "bench.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

TEST(QvoMatrix25, ReadsZintFramesInBothDirections) {
  // At 180 degrees the rows meet the last digit first, yet the text must be 12345678, not
  // 87654321.
  for (const double angle : {0.0, 180.0}) {
    LinearBench bench;
    bench.SetByte('E', 0, 0x80 | 0x01);  // on, L1 6
    bench.Restart();
    bench.Show(Photograph(Encode({.symbology = BARCODE_C25STANDARD, .data = "12345678"}),
                          {.moduleSize = 2.5, .angle = angle}));
    EXPECT_GT(bench.ScanRows(), 0) << angle;
    EXPECT_EQ(bench.Text(), "12345678") << angle;
    EXPECT_EQ(bench.Aim(), "]X0");
    EXPECT_EQ(bench.engine.result.symbology, 17);
  }
}

}  // namespace
}  // namespace kestro::qvo
