#include "decoders/qvo/linear/line/peak_widths.h"

#include <gtest/gtest.h>

#include "bench.h"

namespace kestro::qvo {
namespace {

struct Line {
  std::vector<uint16_t> widths, offsets, levels;
};

void Install(LinearBench& bench, const Line& line) {
  QvoInstallScanLine(bench.engine, {std::span<const uint16_t>(line.widths), line.offsets.data(), line.levels.data(), 1},
                     bench.engine.result);
}

// Alternating dark and light elements of 8 units; every fourth light one reaches only a weak level.
Line Alternating(int n) {
  Line line;
  for (int i = 0; i < n; ++i) {
    line.widths.push_back(8);
    line.offsets.push_back(8);
    const bool dark = i % 2 == 0;
    line.levels.push_back(dark ? (i % 4 == 0 ? 20 : 30) : (i % 8 == 3 ? 150 : (i % 4 == 1 ? 230 : 220)));
  }
  return line;
}

// Pairs of strong elements alternate with pairs of weak ones, which merge.
Line PairedWeak(int n) {
  Line line;
  for (int i = 0; i < n; ++i) {
    const bool dark = i % 2 == 0, weak = (i / 2) % 2 == 1;
    line.widths.push_back(8);
    line.offsets.push_back(8);
    line.levels.push_back(dark ? (weak ? 100 : 20) : (weak ? 150 : 220));
  }
  return line;
}

TEST(QvoPeakWidths, RefusesRangesOf191Elements) {
  LinearBench bench;
  const Line line = PairedWeak(200);
  Install(bench, line);
  // From element 1 on no level lies between its neighbours, so the windows set the thresholds.
  EXPECT_TRUE(QvoPeakWidths(bench.engine, 1, 191));
  EXPECT_FALSE(QvoPeakWidths(bench.engine, 1, 192));
  EXPECT_FALSE(QvoPeakWidths(bench.engine, 5, 5));
}

TEST(QvoPeakWidths, WeakElementsMergeIntoOneStretch) {
  LinearBench bench;
  const Line line = Alternating(40);
  Install(bench, line);
  ASSERT_TRUE(QvoPeakWidths(bench.engine, 0, 40));
  const QvoEdgeBuffers& b = QvoLinear(bench.engine).edgeBuffers;
  const auto widths = b.PeakWidths();
  const auto deviations = b.WidthDeviations();
  ASSERT_FALSE(widths.empty());
  // Significant elements keep their width in hundredths; merged stretches have deviation 0 and add up.
  uint32_t total = 0;
  bool merged = false;
  for (size_t k = 0; k < widths.size(); ++k) {
    total += widths[k];
    if (deviations[k] == 0)
      merged = true;
    else
      EXPECT_EQ(widths[k], 800);
  }
  EXPECT_TRUE(merged);
  EXPECT_EQ(total, 40u * 800);
}

TEST(QvoPeakWidths, AnExtensionAndItsUndoLeaveTheCounts) {
  LinearBench bench;
  const Line line = Alternating(40);
  Install(bench, line);
  ASSERT_TRUE(QvoPeakWidths(bench.engine, 0, 40));
  const QvoEdgeBuffers& b = QvoLinear(bench.engine).edgeBuffers;
  const auto before = std::vector<uint16_t>(b.PeakWidths().begin(), b.PeakWidths().end());
  const int how = QvoExtendPeakWidths(bench.engine, 0, 40);
  QvoUndoPeakExtension(bench.engine, how);
  EXPECT_EQ(std::vector<uint16_t>(b.PeakWidths().begin(), b.PeakWidths().end()), before);
}

TEST(QvoPeakWidths, ModelTwelveSelectsThePairedFinder) {
  LinearBench bench;
  QvoSelectPeakFinder(bench.engine, 12);
  EXPECT_EQ(QvoLinear(bench.engine).edgeBuffers.spanPercent, 85);
  QvoSelectPeakFinder(bench.engine, 13);
  EXPECT_EQ(QvoLinear(bench.engine).edgeBuffers.spanPercent, 90);
}

}  // namespace
}  // namespace kestro::qvo
