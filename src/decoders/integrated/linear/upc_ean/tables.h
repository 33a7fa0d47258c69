// What the UPC/EAN readers look characters up in, all derived from the number sets of the standard: the distance
// triples, the widths as the chain decode rebuilds them, and the matcher's reference patterns with their search tree.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/integrated/linear/match/elements.h"
#include "decoders/symbology/linear/upc_ean.h"

namespace kestro::upc_ean_tables {

inline constexpr int kValues = 20;  // set A 0..9, set B 10..19

// The printed widths of a value, left to right: set B is set C (set A with a bar first) mirrored.
constexpr Pattern<upc::kDigitElements> PrintedWidths(int value) {
  return value < 10 ? upc::kSetA[static_cast<size_t>(value)] : Reversed(upc::kSetA[static_cast<size_t>(value - 10)]);
}

// In tracker order, which meets a first-half character from its last printed element.
constexpr Pattern<upc::kDigitElements> TrackerWidths(int value) { return Reversed(PrintedWidths(value)); }

constexpr std::array<int32_t, 3> DistancesOf(int value) {
  const auto w = TrackerWidths(value);
  return {w[0] + w[1], w[1] + w[2], w[2] + w[3]};
}

// Distances of 2..5 modules each, 4 x 4 x 4. Where two values share a triple, the lower stands for both.
inline constexpr int kLeastDistance = 2;
inline constexpr int kDistanceSpan = 4;
constexpr int DistanceIndex(int t1, int t2, int t3) {
  return ((t1 - kLeastDistance) * kDistanceSpan + (t2 - kLeastDistance)) * kDistanceSpan + (t3 - kLeastDistance);
}
inline constexpr auto kValueOfDistances = [] {
  std::array<int8_t, kDistanceSpan * kDistanceSpan * kDistanceSpan> table{};
  table.fill(-1);
  for (int v = kValues - 1; v >= 0; --v) {
    const auto t = DistancesOf(v);
    table[static_cast<size_t>(DistanceIndex(t[0], t[1], t[2]))] = static_cast<int8_t>(v);
  }
  return table;
}();
constexpr int ValueOfDistances(const std::array<int32_t, 3>& t) {
  for (const int32_t d : t) {
    if (d < kLeastDistance || d >= kLeastDistance + kDistanceSpan) return -1;
  }
  return kValueOfDistances[static_cast<size_t>(DistanceIndex(t[0], t[1], t[2]))];
}

// Tracker-order widths of 1..4 modules, first width most significant in base 4.
constexpr int WidthsIndex(const std::array<int, 4>& w) {
  return (((w[0] - 1) * 4 + (w[1] - 1)) * 4 + (w[2] - 1)) * 4 + (w[3] - 1);
}
inline constexpr auto kValueOfWidths = [] {
  std::array<int8_t, 256> table{};
  table.fill(-1);
  for (int v = 0; v < kValues; ++v) {
    const auto w = TrackerWidths(v);
    table[static_cast<size_t>(WidthsIndex({w[0], w[1], w[2], w[3]}))] = static_cast<int8_t>(v);
  }
  return table;
}();

// 7 and 1, 8 and 2, 17 and 11, 18 and 12 have the same distances.
constexpr bool InAmbiguousClass(int value) {
  switch (value) {
    case 1:
    case 7:
    case 2:
    case 8:
    case 11:
    case 17:
    case 12:
    case 18:
      return true;
    default:
      return false;
  }
}
constexpr int Folded(int value) {
  switch (value) {
    case 7:
    case 8:
    case 17:
    case 18:
      return value - 6;
    default:
      return value;
  }
}

// ---- The matcher's patterns, by the number of elements a character showed ----

inline constexpr int kMostTreeRows = 64;  // room for a tree search's merged bucket lists

IntgPatternTable PatternTable(int elements);
const IntgPatternTreeNode& PatternTree();

}  // namespace kestro::upc_ean_tables
