#include <gtest/gtest.h>

#include "decoders/symbology/linear/code128.h"

namespace kestro {
namespace {

TEST(CodablockF, CheckValuesWeighEachCharacterByItsPlace) {
  const std::pair<std::string_view, code128::CodablockChecks> cases[] = {
      {"", {0, 0}},
      {"A", {65, 0}},
      {"AB", {25, 66}},  // 65 + 2 x 66 = 197, less twice 86; 66
      {"1234", {80, 50}},
  };
  for (const auto& [data, checks] : cases) {
    const auto [first, second] = code128::CodablockCheckValues(AsBytes(data));
    EXPECT_EQ(first, checks.first) << data;
    EXPECT_EQ(second, checks.second) << data;
  }
}

}  // namespace
}  // namespace kestro
