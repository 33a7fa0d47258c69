#include "decoders/qvo/linear/line/profile_edges.h"

#include <gtest/gtest.h>

#include <cmath>

#include "bench.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

// The second element path alone: derivative peaks of one frame row, smoothed before the interpolation, are the
// symbol's edges, so its widths read as the symbol. The sharper shapings split elements where the derivative ripples
// (two edges of one direction), which the edge-based decoders allow for; they still find the symbol's span.
TEST(QvoProfileEdges, DerivativePeaksOfARowDecode) {
  constexpr int kMostOfTheSymbol = 40;  // of its 55 elements
  for (const int mode : {1, 2, 3}) {
    LinearBench bench;
    bench.Show(Photograph(Encode({.symbology = BARCODE_CODE128, .data = "Peak-3"}), {.moduleSize = 2.5}));
    std::vector<uint8_t> row(bench.frame.Pixels().begin() + 240 * 640, bench.frame.Pixels().begin() + 241 * 640);
    const QvoEdgeLine edges = QvoEdgeElementLine(bench.engine, row, mode);
    EXPECT_TRUE(edges.output.spanFound) << mode;
    EXPECT_GE(edges.output.spanLast - edges.output.spanFirst, kMostOfTheSymbol) << mode;
    if (mode != 1) continue;
    bench.DecodeWidths(std::vector<uint16_t>(edges.line.widths.begin(), edges.line.widths.end()),
                       edges.line.firstColour);
    EXPECT_EQ(bench.Text(), "Peak-3") << mode;
  }
}

TEST(QvoProfileEdges, FirstColourAndFlatProfiles) {
  QvoEdgeElements buffers;
  std::vector<uint8_t> flat(200, 120);
  QvoEdgeOutput out = QvoProfileToEdges(buffers, {flat, 4, 16, 1});
  EXPECT_EQ(out.count, 1);
  EXPECT_FALSE(out.spanFound);
  // A blurred step from dark to light.
  std::vector<uint8_t> rising(200, 30);
  for (size_t i = 0; i < rising.size(); ++i) rising[i] = uint8_t(30 + 190 / (1 + std::exp(-(double(i) - 100) / 3)));
  out = QvoProfileToEdges(buffers, {rising, 4, 16, 1});
  EXPECT_EQ(out.firstColour, 1);
  EXPECT_EQ(out.count, 2);
}

}  // namespace
}  // namespace kestro::qvo
