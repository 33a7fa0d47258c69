#include "decoders/qvo/linear/symbologies/code93.h"

#include <gtest/gtest.h>

#include "bench.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

std::string ReadFrame(LinearBench& bench, const std::string& data, double angle, uint8_t flags = 0x01) {
  bench.SetByte('A', 0, uint8_t(0x10 | flags));
  bench.Restart();
  bench.Show(Photograph(Encode({.symbology = BARCODE_CODE93, .data = data}), {.moduleSize = 2.5, .angle = angle}));
  bench.ScanRows();
  return bench.engine.result.aimCode == 0 ? "" : bench.Text();
}

// Full ASCII pairs give lower case and control characters; the text is the same from either end.
TEST(QvoCode93, ReadsZintFramesInBothDirections) {
  const std::string kData = std::string("Ab-1 \x01\x1F") + "%$z";
  for (const double angle : {0.0, 180.0}) {
    LinearBench bench;
    EXPECT_EQ(ReadFrame(bench, kData, angle), kData) << angle;
    EXPECT_EQ(bench.Aim(), "]G0");
    EXPECT_EQ(bench.engine.result.symbology, 25);
  }
}

TEST(QvoCode93, PercentUAndVGiveNulAndAt) {
  LinearBench bench;
  EXPECT_EQ(ReadFrame(bench, std::string("A\0@B", 4), 0), std::string("A\0@B", 4));
}

}  // namespace
}  // namespace kestro::qvo
