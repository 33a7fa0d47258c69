// What the characters of Code 128 and UPC/EAN look like in element records: whole, and with their narrow elements run
// together in every way that blur can bring about.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kestro::records {

inline constexpr int kMaxElements = 6;

struct ElementModel {
  int8_t modules = 0;
  int8_t shade = 0;      // that an element of this width and colour reaches
  int8_t tolerance = 0;  // of the shade
};

struct Model {
  uint8_t value = 0;
  std::array<ElementModel, kMaxElements> elements{};
};

struct ModelSet {
  int elements;  // of a whole character
  int modules;
  std::array<std::span<const Model>, kMaxElements + 1> byElementCount;
};

extern const ModelSet kCode128Ends;  // the start characters, and the stop as met from its far end
extern const ModelSet kCode128Data;  // all values up to the stop
extern const ModelSet kUpcSetA;
extern const ModelSet kUpcSetsAB;  // the values of set B are 10 to 19
extern const ModelSet kUpcSetC;
extern const ModelSet kUpcGuard;

}  // namespace kestro::records
