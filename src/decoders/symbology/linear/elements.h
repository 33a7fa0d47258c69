// The bars and spaces of one scan line, seen from any of its edges in either direction.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <span>

#include "decoders/symbology/linear/pattern.h"

namespace kestro {

// Element i of a view lies between its edges i and i + 1; i may be negative. Elements beyond the line have no width,
// so a reader needs no bounds of its own.
class Elements {
 public:
  // edges: ascending positions, at least one. The line's element 0 is light.
  constexpr explicit Elements(std::span<const int> edges) : edges_(edges) { assert(!edges.empty()); }

  // The view that begins at an edge of this one and looks the same way, or the other.
  constexpr Elements From(int edge) const { return {edges_, LineEdge(edge), step_}; }
  constexpr Elements BackFrom(int edge) const { return {edges_, LineEdge(edge), -step_}; }

  constexpr int LineEdge(int edge) const { return origin_ + step_ * edge; }
  constexpr bool IsReversed() const { return step_ < 0; }
  constexpr bool IsBar(int element) const { return ((LineEdge(element) & 1) != 0) != IsReversed(); }
  // How many elements lie between this view's edge 0 and the end of the line.
  constexpr int Count() const { return IsReversed() ? origin_ : LastEdge() - origin_; }

  constexpr int Span(int first, int count) const { return step_ * (Position(first + count) - Position(first)); }
  constexpr int Width(int element) const { return Span(element, 1); }
  constexpr int LengthAhead() const { return Span(0, Count()); }

  // Elements `first` and `first + 1` together, in modules, where `width` stands for `modules` of them. Such a distance
  // from edge to similar edge does not change when ink spreads.
  constexpr int PairModules(int first, int width, int modules) const {
    return width > 0 ? (width / 2 + modules * Span(first, 2)) / width : 0;
  }

 private:
  constexpr Elements(std::span<const int> edges, int origin, int step) : edges_(edges), origin_(origin), step_(step) {}

  constexpr int LastEdge() const { return static_cast<int>(edges_.size()) - 1; }
  constexpr int Position(int edge) const { return edges_[std::clamp(LineEdge(edge), 0, LastEdge())]; }

  std::span<const int> edges_;
  int origin_ = 0;
  int step_ = 1;
};

// Identifies six-element characters by their first four edge-to-similar-edge distances, each taken modulo 4.
class EdgeDistanceTable {
 public:
  template <size_t kCount>
  consteval explicit EdgeDistanceTable(const std::array<Pattern<6>, kCount>& patterns)
      : modules_(Modules(patterns[0])) {
    values_.fill(kNoValue);
    for (size_t value = 0; value < kCount; ++value) {
      int8_t& entry = values_[Key([&](int i) { return patterns[value][i] + patterns[value][i + 1]; })];
      if (entry != kNoValue) throw "two patterns share a key";
      entry = static_cast<int8_t>(value);
    }
  }

  // The value of the character that the view begins with, or kNoValue.
  constexpr int ValueOf(const Elements& character) const {
    const int width = character.Span(0, 6);
    if (width <= 0) return kNoValue;
    return values_[Key([&](int i) { return character.PairModules(i, width, modules_); })];
  }

 private:
  static constexpr int Key(auto distance) {
    int key = 0;
    for (int i = 0; i < 4; ++i) key = key * 4 + distance(i) % 4;
    return key;
  }

  int modules_;
  std::array<int8_t, 256> values_{};
};

}  // namespace kestro
