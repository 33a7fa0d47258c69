// What the lines across a MicroPDF417 symbol have shown so far. It outlives a frame, until the symbol is read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/static_vector.h"
#include "decoders/corvexa/stacked/micropdf/micropdf.h"
#include "decoders/symbology/pdf417/micro.h"

namespace kestro::cvx_micropdf {

// Which address pattern a codeword stands beside.
enum Place { kAfterLeft, kBeforeCentre, kAfterCentre, kBeforeRight };
inline constexpr int kPlaces = kBeforeRight + 1;

// A hit is an address pattern and a codeword side by side.
inline constexpr int kHitElements = pdf417::kAddressElements + pdf417::kCodewordElements;

// The ends of a codeword and of its address pattern, in pixels and in the symbol's own direction.
struct Sighting {
  CvxPoint start;
  CvxPoint end;
  CvxPoint addressStart;
  CvxPoint addressEnd;
};

// A codeword beside an address pattern, on the current line.
struct MicroPdfHit {
  int entry = 0;             // of the edge list, where the two end; odd when the line runs in the symbol's direction
  bool addressFirst = true;  // along the line
  int value = 0;
  int cluster = 0;
  int address = 0;  // from pdf417::kRowAddresses on: of the centre
  Sighting sighting;
};

struct MicroPdfSlot {
  int16_t value = 0;
  int8_t confidence = 0;  // 0 while it is empty
  bool confirmed = false;
  Sighting sighting;
};

struct RowTable {
  // Rotations are multiples of this, and are voted for from 0 to 40 rows.
  static constexpr int kRotationStep = 8;
  static constexpr int kRotationChoices = 6;

  // By address, place and cluster.
  std::array<std::array<std::array<MicroPdfSlot, pdf417::kClusters>, kPlaces>, pdf417::kRowAddresses> slots{};
  std::array<int, pdf417::kMostMicroColumns> columnVotes{};
  std::array<int, kRotationChoices> rotationVotes{};
  int columns = 0;  // 0 until the votes suffice
  std::optional<int> rotation;
  std::optional<int> size;  // index of kMicroSizes
  std::optional<CvxMicroPdfOutline> outline;
  bool aimed = false;    // a hit lay in the aim window
  bool changed = false;  // since the last attempt to decode
  int confirmedSlots = 0;

  const MicroPdfSlot& At(int address, Place place, int cluster) const {
    return slots[address % slots.size()][place][cluster];
  }
};

struct State {
  StaticVector<MicroPdfHit, 16> hits;
  RowTable table;
  bool used = false;  // the table is large, and mostly there is nothing to clear
};

}  // namespace kestro::cvx_micropdf
