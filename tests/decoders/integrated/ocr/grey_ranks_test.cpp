#include "decoders/integrated/ocr/grey_ranks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace kestro {
namespace {

// Counting must give exactly what sorting gives, also with ties, the extremes and values that are no grey level.
TEST(OcrGreyRanks, AgreeWithSorting) {
  std::mt19937 random(17);
  struct Case {
    size_t count;
    int lowest, highest;
  };
  for (const Case c : {Case{384, 0, 255}, Case{192, 90, 100}, Case{36, 7, 7}, Case{40, -20, 300}}) {
    std::uniform_int_distribution<int32_t> grey(c.lowest, c.highest);
    std::vector<int32_t> samples(c.count);
    for (int32_t& v : samples) v = grey(random);
    std::vector<int32_t> sorted = samples;
    std::ranges::sort(sorted);
    const std::array<size_t, 4> ranks{0, 10, c.count - 11, c.count - 1};
    const auto values = IntgOcrGreyRanks<4>(samples, ranks);
    for (size_t k = 0; k < ranks.size(); ++k) EXPECT_EQ(values[k], sorted[ranks[k]]) << c.count << " rank " << ranks[k];
  }
}

}  // namespace
}  // namespace kestro
