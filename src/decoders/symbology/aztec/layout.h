// The structure of an Aztec Code symbol (ISO/IEC 24778). Modules are counted from the centre, x right and y down.
#pragma once

#include <array>
#include <cstdlib>

#include "decoders/symbology/galois_field.h"

namespace kestro::aztec {

struct Module {
  int x = 0;
  int y = 0;
};

inline constexpr int kMaxLayers = 32;
inline constexpr int kMaxRadius = 75;
inline constexpr int kMaxCodewords = 1664;
inline constexpr int kGridSpacing = 16;  // of a full-range symbol's reference grid

struct Shape {
  bool compact = false;
  int layers = 0;  // 0 is a rune

  constexpr int ModeRadius() const { return compact ? 5 : 7; }
  constexpr int Radius() const { return ModeRadius() + 2 * layers + (compact ? 0 : (2 * layers + 6) / 15); }
  constexpr int Size() const { return 2 * Radius() + 1; }
  constexpr int Bits() const { return ((compact ? 88 : 112) + 16 * layers) * layers; }
  constexpr int WordBits() const { return layers <= 2 ? 6 : layers <= 8 ? 8 : layers <= 22 ? 10 : 12; }
  constexpr int Codewords() const { return Bits() / WordBits(); }

  const GaloisField& Field() const {
    return layers <= 2 ? kGf64 : layers <= 8 ? kGf256 : layers <= 22 ? kGf1024 : kGf4096;
  }
};
inline constexpr Shape kLargestShape{.layers = kMaxLayers};
static_assert(kLargestShape.Radius() == kMaxRadius && kLargestShape.Codewords() == kMaxCodewords);

// Calls visit(Module) for each data bit: from the outermost layer inwards, each anticlockwise from its top left
// corner in pairs, the outer module first. The first Bits() % WordBits() belong to no codeword.
template <typename Visit>
constexpr void ForEachDataModule(Shape shape, Visit visit) {
  // Counted without the reference grid, a compact symbol has a centre module and a full-range one has none.
  const int side = (shape.compact ? 11 : 14) + 4 * shape.layers;
  const auto place = [=](int index) {
    const int offset = index - side / 2;
    if (shape.compact) return offset;
    const int distance = offset < 0 ? -offset - 1 : offset;
    return (offset < 0 ? -1 : 1) * (distance + distance / (kGridSpacing - 1) + 1);
  };
  for (int edge = 0; edge < 2 * shape.layers; edge += 2) {
    for (int turns = 0; turns < 4; ++turns) {
      for (int along = edge; along < side - edge - 2; ++along) {
        for (const int depth : {edge, edge + 1}) {
          Module module{place(depth), place(along)};
          for (int turn = 0; turn < turns; ++turn) module = {module.y, -module.x};
          visit(module);
        }
      }
    }
  }
}

// The three modules around each corner of the mode ring, clockwise from the top left one.
inline constexpr std::array<std::array<int, 3>, 4> kOrientationMarks = {{{1, 1, 1}, {0, 1, 1}, {1, 0, 0}, {0, 0, 0}}};

// Whether a module of the mode ring, counted clockwise from the corner before it, holds a bit of the mode message.
constexpr bool IsModeBit(bool compact, int fromCorner) {
  return fromCorner >= 2 && (compact ? fromCorner <= 8 : fromCorner <= 12 && fromCorner != 7);
}

// The mode message holds the layers less one, then the data codewords less one, and its check words.
struct ModeMessage {
  int dataWords;
  int countBits;
  // A reader-initialisation symbol sets the count's highest bit, which symbols of no more layers never need.
  int mostProgrammingLayers;
};

constexpr ModeMessage ModeMessageOf(bool compact) { return compact ? ModeMessage{2, 6, 1} : ModeMessage{4, 11, 22}; }

inline constexpr int kModeWordBits = 4;
inline constexpr int kMostModeWords = 10;  // of a full-range symbol
inline constexpr int kRuneMask = 0b1010;   // on each word of a rune's mode message

}  // namespace kestro::aztec
