#include "decoders/symbology/linear/code93.h"

#include <gtest/gtest.h>

namespace kestro {
namespace {

TEST(Code93, ExtendedDataModes) {
  const std::pair<std::vector<int>, std::string> cases[] = {
      {{46, 0, 10, 1, 11, 12}, "a1bC"},  // a run of three shifted values
      {{46, 1, 10, 46, 11, 12}, "aBc"},  // lifted once
      {{48, 0, 0, 0, 47, 47, 47, 2, 27}, "000000591123"},
      {{49, 9, 1, 22, 10, 11}, "ABAB"},   // two bytes, and a pair left over
      {{49, 40, 37, 27, 10}, "042\xC1"},  // three digits, and a lone value
      {{49, 10, 49, 11}, "AB"},
      {{50, 9, 1, 22, 50, 12}, "[AB]C"},
      {{50, 43, 7, 43, 10, 11},
       "[7]\xC1"
       "B"},
      {{10, 11, 51, 12}, "AB)C"}};
  for (const auto& [values, expected] : cases) {
    std::array<uint8_t, 40> buffer;
    TextWriter text(buffer);
    EXPECT_EQ(code93::DecodeData(values, text), 0);
    EXPECT_EQ(text.Text(), expected);
  }
}

}  // namespace
}  // namespace kestro
