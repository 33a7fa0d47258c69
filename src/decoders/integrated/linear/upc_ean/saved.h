// UPC/EAN candidates kept while the collection setting is on, so that they can be decoded once more later in the
// frame with the trackers' three-offset reading.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/session/context.h"
#include "imaging/geometry.h"

namespace kestro {

struct UpcEanSavedCandidate {
  IntgLineDirection direction = IntgLineDirection::Horizontal;
  Point corner0;
  Point corner1;
  IntgLineF line;  // the first character's line
};

struct UpcEanSavedCandidates {
  static constexpr int kCapacity = 100;

  std::array<UpcEanSavedCandidate, kCapacity> records{};
  int count = 0;

  void Add(const UpcEanSavedCandidate& c) {
    if (count < kCapacity) records[static_cast<size_t>(count++)] = c;  // later ones are not kept
  }
  void Clear() { count = 0; }
};

UpcEanSavedCandidates& IntgUpcEanSaved();

}  // namespace kestro
