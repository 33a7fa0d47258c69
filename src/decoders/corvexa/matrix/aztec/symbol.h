// The stages that work on module classes, shared by the readers of solid and of dotted Aztec symbols.
#pragma once

#include <array>
#include <optional>

#include "base/static_vector.h"
#include "decoders/corvexa/geometry/point.h"
#include "decoders/symbology/aztec/layout.h"

namespace kestro {

struct CorvexaContext;

// Where a module of the upright symbol lies in ctx.search.modules.
constexpr CvxPoint CvxAztecGridCell(aztec::Module module) {
  return {aztec::kMaxRadius + module.x, aztec::kMaxRadius + module.y};
}

// The classes of the mode ring's modules, from any corner and either way round.
using CvxAztecRing = StaticVector<uint8_t, 56>;

// How a ring that was read lies against the upright symbol.
struct CvxAztecOrientation {
  int topLeft = 0;  // which of the ring's corners
  int sense = 1;    // -1 when the ring was read anticlockwise as the standard draws the symbol
  int errors = 0;

  // The ring's corners as the symbol's top left, top right, bottom right and bottom left one.
  Quad Upright(const Quad& corners) const {
    Quad upright;
    for (int k = 0; k < 4; ++k) upright[k] = corners[(topLeft + sense * k) & 3];
    return upright;
  }
};

struct CvxAztecMode {
  aztec::Shape shape;
  int dataWords = 0;
  int runeValue = 0;
  bool programming = false;  // a reader-initialisation symbol
  int errors = 0;

  bool IsRune() const { return shape.layers == 0; }
  int CheckWords() const { return shape.Codewords() - dataWords; }
};

std::optional<CvxAztecOrientation> CvxAztecOrient(const CvxAztecRing& ring);

// Nothing also for a symbol that the settings do not allow.
std::optional<CvxAztecMode> CvxAztecReadMode(CorvexaContext& ctx, const CvxAztecRing& ring,
                                             CvxAztecOrientation orientation);

// Corrects the codewords in ctx.search.modules (a rune has none) and leaves the message as a result that is Read.
bool CvxAztecReadLayers(CorvexaContext& ctx, const CvxAztecMode& mode);

}  // namespace kestro
