#include "decoders/qvo/linear/line/profile_edges.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A line of more elements than the buffers hold gives none, whichever element is the one too many: the last one,
// which runs to the line's end, as well as one closed by an edge. Bars and spaces of 8 samples, after a first bar
// 20 wide, bring the count through the capacity.
TEST(QvoProfileEdges, ALineOfAsManyElementsAsTheCapacityGivesNone) {
  QvoEdgeElements buffers;
  bool metCapacity = false;
  for (int bars = kQvoEdgeCapacity - 8; bars <= kQvoEdgeCapacity + 2; ++bars) {
    std::vector<uint8_t> profile(size_t(8 * bars + 80), 200);
    std::fill_n(profile.begin() + 40, 12, uint8_t(40));
    for (int k = 0; k < bars; k += 2) std::fill_n(profile.begin() + 52 + 8 * k, 8, uint8_t(40));
    buffers.memos = {};
    const QvoEdgeOutput out = QvoProfileToEdges(buffers, {profile, 1, 16, 0});
    EXPECT_LT(out.count, kQvoEdgeCapacity) << bars << " bars";
    metCapacity = metCapacity || out.count == 0;
  }
  EXPECT_TRUE(metCapacity);
}

// The interpolator writes its samples in place, the ends apart; every length and factor must give what the plain
// rule gives: each sample, then its interpolated points from its neighbours, the end samples standing in for the
// missing ones and the last sample's successor being itself.
TEST(QvoProfileEdges, UpsamplingFollowsThePlainRuleAtEveryLength) {
  const auto plain = [](const std::vector<int32_t>& in, int factor) {
    const int n = int(in.size());
    const auto at = [&](int i) { return in[size_t(std::clamp(i, 0, n - 1))]; };
    std::vector<int32_t> out;
    for (int i = 0; i < n; ++i) {
      const int32_t a = in[size_t(i)], b = at(i + 1), a1 = at(i - 1), b1 = at(i + 2);
      out.push_back(a);
      if (factor == 2) out.push_back(i + 1 >= n ? (17 * a - a1 + 8) >> 4 : (9 * (a + b) - (a1 + b1) + 8) >> 4);
      if (factor == 4) {
        out.push_back((105 * a + 35 * b - 7 * a1 - 5 * b1 + 64) >> 7);
        out.push_back((9 * (a + b) - (a1 + b1) + 8) >> 4);
        out.push_back((35 * a + 105 * b - 5 * a1 - 7 * b1 + 64) >> 7);
      }
    }
    return out;
  };
  uint32_t seed = 7;
  std::vector<int32_t> out;
  for (const int n : {0, 1, 2, 3, 4, 5, 9, 300}) {
    std::vector<int32_t> in(static_cast<size_t>(n));
    for (int32_t& v : in) v = int32_t((seed = seed * 1103515245u + 12345u) >> 22);  // 0 .. 1023, grey x 4
    for (const int factor : {1, 2, 4}) {
      out.assign(3, -1);  // a longer buffer from an earlier line must not survive
      QvoUpsampleProfile(in, factor, out);
      EXPECT_EQ(out, plain(in, factor)) << "n " << n << " factor " << factor;
    }
  }
}

}  // namespace
}  // namespace kestro::qvo
