// The work record of one Aztec candidate, from the bullseye's cuts to the decoded text.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/matrix/aztec/anchors.h"
#include "decoders/symbology/aztec/layout.h"

namespace kestro {

struct IntgDecodeContext;

inline constexpr int kAzTextCapacity = 10000;

struct IntgAztecContext {
  IntgDecodeContext* decodeContext = nullptr;
  bool inverted = false;  // light modules on a dark ground
  int32_t scanRow = 0;
  int32_t centreX = 0;  // pixels, from the vertical and horizontal cuts
  int32_t centreY = 0;
  int32_t width = 0;  // of the five central runs on the last cut
  bool small = false;

  // The bullseye's square: centre and the module vectors along the symbol's two axes, in pixels.
  IntgPointF centre;
  IntgPointF axisX;
  IntgPointF axisY;

  // Read from the mode message.
  aztec::Shape shape;
  int orientation = 0;  // quarter turns from the symbol to the image
  bool mirrored = false;
  int dataWords = 0;
  bool readerInitialisation = false;
  int32_t threshold = 0;  // grey x 256
  int32_t contrast = 0;   // grey x 256: of the bullseye's rings, then of the codewords read

  // The anchors that place the modules, grown from the bullseye's square.
  IntgAztecLattice lattice;

  std::array<int32_t, aztec::kMaxCodewords> codewords{};   // the symbol's order
  std::array<int32_t, aztec::kMaxCodewords * 12> greys{};  // of the data modules, in the same order
  int quality = 0;

  std::array<uint8_t, kAzTextCapacity> text{};
  int length = 0;
  IntgResult result;
};

// The module (x, y), counted from the centre in the symbol's own frame, in the image.
IntgPointF IntgAztecModuleToImage(const IntgAztecContext& az, int x, int y);

// A square edge round the centre, at edge modules from it; points profiles across each side, spacing modules apart.
struct IntgAztecSquareEdge {
  float edge = 0;
  int points = 0;
  float spacing = 0;
  bool intoLight = false;  // going outwards
};
// Fits the four sides' lines and takes the centre and the module vectors from their corners.
bool IntgAztecFitSquare(IntgAztecContext& az, const IntgAztecSquareEdge& square);

bool IntgAztecReadModeMessage(IntgAztecContext& az);
bool IntgAztecReadLayers(IntgAztecContext& az);
bool IntgAztecCorrect(IntgAztecContext& az);
// false when the text is to be discarded.
bool IntgAztecDecodeText(IntgAztecContext& az);
void IntgDecodeAztecSymbol(IntgAztecContext& az);

}  // namespace kestro
