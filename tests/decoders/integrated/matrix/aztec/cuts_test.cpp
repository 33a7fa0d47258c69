// Repairing a bullseye cut's edge list where two edges in a row run the same way.
#include <gtest/gtest.h>

#include <vector>

#include "decoders/integrated/matrix/aztec/context.h"

namespace kestro {
namespace {

TEST(AztecCuts, EdgesOfOneDirectionAreJoinedOrSplit) {
  constexpr int32_t kOffset = 10;  // the cut's first gradient value stands at position 10
  struct Case {
    const char* what;
    std::vector<int32_t> gradient;
    std::vector<int32_t> edges;
    std::vector<int32_t> repaired;
  };
  const Case cases[] = {
      // A rising gradient throughout: the weaker of the two rising edges is a shoulder of the stronger.
      {"shoulder after", {0, 50, 10, 40, 0}, {-11, -13}, {-11}},
      {"shoulder before", {0, 30, 10, 60, 0}, {-11, -13}, {-13}},
      // A dip between them too weak to make an edge of its own: it is put in at its deepest.
      {"lost falling edge", {0, 50, -20, -30, -10, 40, 0}, {-11, -15}, {-11, 13, -15}},
      {"lost rising edge", {0, -50, 5, 25, 5, -40, 0}, {11, 15}, {11, -13, 15}},
      {"alternating", {0, 50, 0, -40, 0, 30, 0}, {-11, 13, -15}, {-11, 13, -15}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> edges = c.edges;
    edges.resize(2 * c.edges.size());  // room for the edges put in
    const int n = IntgRepairEdgeAlternation(edges, static_cast<int>(c.edges.size()), c.gradient, kOffset);
    edges.resize(static_cast<size_t>(n));
    EXPECT_EQ(edges, c.repaired) << c.what;
  }
}

}  // namespace
}  // namespace kestro
