// The reader of the five-element characters with exactly two wide elements (the 2 of 5 codes with narrow spaces
// between characters): the four two-element spans are 2, 3 or 4 modules, and the sorted spans are cut into those
// classes where the cut stands clearest, without a width threshold.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kestro {

// A cut of the four sorted spans: how many are both narrow, how many hold one wide element; a span left over holds
// two.
struct IntgTwoWideCut {
  int narrow;
  int oneWide;
  bool TwoWide() const { return narrow + oneWide < 4; }
};

struct IntgTwoWideRead {
  int code;        // span j's class times 3^j, the first span least significant
  int32_t margin;  // whole samples by which the chosen cut stands clear
};

// The character whose first edge is edges[first], edges in 1/64 sample and five samples a module; the cuts are tried
// in order and the first of equal margins wins. Nothing when no cut stands clear or its classes are out of
// proportion.
std::optional<IntgTwoWideRead> IntgReadTwoWide(std::span<const int32_t> edges, int first,
                                               std::span<const IntgTwoWideCut> cuts);

// The code of a pattern of five elements, element 0 the most significant bit, 1 for wide.
constexpr int IntgTwoWideCode(unsigned pattern) {
  const auto wide = [pattern](int element) { return static_cast<int>((pattern >> (4 - element)) & 1); };
  int code = 0;
  for (int j = 3; j >= 0; --j) code = 3 * code + wide(j) + wide(j + 1);
  return code;
}

}  // namespace kestro
