// The work record of one Aztec candidate, from the bullseye's cuts to the decoded text.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/matrix/lattice_fill.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/matrix/aztec/anchors.h"
#include "decoders/symbology/aztec/layout.h"

namespace kestro {

struct IntgDecodeContext;

inline constexpr int kAzTextCapacity = 10000;
inline constexpr int kAzMapReach = aztec::kMaxRadius + 1;  // a border module beyond the largest symbol
inline constexpr int kAzMapSide = 2 * kAzMapReach + 1;

struct IntgAztecContext {
  IntgDecodeContext* decodeContext = nullptr;
  bool inverted = false;  // light modules on a dark ground
  int32_t scanRow = 0;
  int32_t centreX = 0;  // pixels, from the vertical and horizontal cuts
  int32_t centreY = 0;
  int32_t width = 0;  // of the five central runs on the last cut
  bool small = false;
  int32_t scanX = 0;  // where the scan line's runs put the centre
  // The diagonal cuts: the profile under way, and the middles of each cut's outermost runs.
  IntgPointF cutOrigin;
  IntgPointF cutStep;
  std::array<IntgPointF, 4> cutEnds{};  // the diagonal's two, then the anti-diagonal's
  bool antiCut = false;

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

  // Every module's grey as the first reading sampled it, in the symbol's own frame; the second reading
  // re-binarises it and reads the layers from it instead of the image.
  std::array<int32_t, kAzMapSide * kAzMapSide> valueMap{};
  bool mapInUse = false;
  IntgLatticeFill fill;
  std::array<uint8_t, kIntgLatticeMaxModules> decisions{};  // of one block, 1 dark
  int quality = 0;

  std::array<uint8_t, kAzTextCapacity> text{};
  int length = 0;
  IntgResult result;
};

inline constexpr int kIntgAztecMostEdges = 308;  // of a cut of 300 pixels, with room for the end mark

// Where two neighbouring edges of a cut run the same way: the weaker is dropped when the gradient keeps its sign
// between them, else an edge the other way is put at the gradient's opposite extreme between them. The edges
// stand at gradient index |edge| - offset. edges has room for the ones put in; the new count.
int IntgRepairEdgeAlternation(std::span<int32_t> edges, int count, std::span<const int32_t> gradient, int32_t offset);

// The module (x, y), counted from the centre in the symbol's own frame, in the image.
IntgPointF IntgAztecModuleToImage(const IntgAztecContext& az, int x, int y);

// Moves the centre and the module vectors onto the four corner modules of bullseye ring k, found by their L shape.
void IntgAztecRefineRing(IntgAztecContext& az, int k);
// For a bullseye of few pixels: the centre and module vectors from lines fitted along the outer edge of its dark
// second ring. False when a side shows no such edge.
bool IntgAztecFitSmallBullseye(IntgAztecContext& az);

// Grey x 256 of module (x, y) of the symbol: from the value map while it is in use, else sampled where the anchors
// place it.
int32_t IntgAztecSampleModule(const IntgAztecContext& az, int x, int y);
int32_t& IntgAztecMapAt(IntgAztecContext& az, int x, int y);

bool IntgAztecReadModeMessage(IntgAztecContext& az);
// The codewords of the data layers, each against the threshold of the most contrasted codeword so far, starting
// from the given contrast.
bool IntgAztecReadLayers(IntgAztecContext& az, int32_t contrast);
// The second reading: the value map re-binarised block by block, and the layers read from it.
bool IntgAztecRebinarize(IntgAztecContext& az);
bool IntgAztecCorrect(IntgAztecContext& az);
// false when the text is to be discarded.
bool IntgAztecDecodeText(IntgAztecContext& az);
// True when the mode message was read.
bool IntgDecodeAztecSymbol(IntgAztecContext& az);

}  // namespace kestro
