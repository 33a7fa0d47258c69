#include <gtest/gtest.h>

#include <algorithm>

#include "bench.h"
#include "decoders/symbology/linear/code128.h"
#include "support/frames.h"

namespace kestro::qvo {
namespace {

// The modules of a symbol from its values, start to check, with the stop appended.
std::vector<int> Modules(const std::vector<int>& values) {
  std::vector<int> modules;
  for (const int v : values)
    for (const uint8_t m : code128::kPatterns[size_t(v)]) modules.push_back(m);
  for (const uint8_t m : code128::kStopPattern) modules.push_back(m);
  return modules;
}

std::vector<int> WithCheck(std::vector<int> values) {
  values.push_back(code128::CheckValue(values));
  return values;
}

TEST(QvoCode128, ReadsElementWidthsInBothDirections) {
  LinearBench bench;
  // Start B "Ab1"
  const auto modules = Modules(WithCheck({code128::kStartB, 'A' - 32, 'b' - 32, '1' - 32}));
  for (const bool reversed : {false, true}) {
    auto widths = Scaled(modules, 4);
    if (reversed) std::reverse(widths.begin(), widths.end());
    bench.DecodeWidths(widths, false);
    EXPECT_EQ(bench.engine.result.kind, QvoResultKind::Decoded) << reversed;
    EXPECT_EQ(bench.Text(), "Ab1") << reversed;
    EXPECT_EQ(bench.engine.result.symbology, 23);
    EXPECT_EQ(bench.Aim(), "]C0");
  }
}

TEST(QvoCode128, RejectsAWrongCheckCharacter) {
  LinearBench bench;
  auto values = WithCheck({code128::kStartC, 12, 34, 56});
  values.back() = (values.back() + 1) % 103;
  bench.DecodeWidths(Scaled(Modules(values), 4), false);
  EXPECT_NE(bench.engine.result.kind, QvoResultKind::Decoded);
}

TEST(QvoCode128, ReadsZintFramesTurnedHalfRound) {
  for (const double angle : {0.0, 180.0}) {
    for (const double moduleSize : {1.8, 2.5, 4.0}) {
      LinearBench bench;
      bench.Show(Photograph(Encode({BARCODE_CODE128, "Kestro-42"}), {.moduleSize = moduleSize, .angle = angle}));
      EXPECT_GT(bench.ScanRows(), 0) << angle << " " << moduleSize;
      EXPECT_EQ(bench.Text(), "Kestro-42") << angle << " " << moduleSize;
      EXPECT_EQ(bench.Aim(), "]C0");
    }
  }
}

}  // namespace
}  // namespace kestro::qvo
