// A Grid Matrix symbol on its map of corners: where its middle is, which way is up, and what it holds.
#pragma once

#include "decoders/corvexa/matrix/gridmatrix/corner_map.h"
#include "decoders/symbology/gridmatrix/layout.h"

namespace kestro {

// Positions count macromodules from the middle one, in the symbol's own directions.
struct CvxGmSymbol {
  const CvxGmCornerMap* map = nullptr;
  Point middle;  // its cell on the map
  int quarterTurns = 0;
  gridmatrix::Format format;
  int layerIdErrors = 0;

  bool Inverted() const { return (middle.x + middle.y) % 2 != 0; }
  std::optional<Quad> Macromodule(Point position) const;

  // The top left corner of a macromodule. One that was not found, or lies outside, is extrapolated.
  CvxPoint Corner(Point position) const;
  Quad Outline() const;
};

// The centre of a module of a macromodule, whose frame is the columns and rows 0 and 5.
CvxPoint CvxGmModuleCentre(const Quad& macromodule, int column, int row);

// The middle, rotation and level that the layer IDs agree with best. Sets the classes of ctx.frame to its polarity.
std::optional<CvxGmSymbol> CvxGmOrient(CorvexaContext& ctx, const CvxGmCornerMap& map);

// Writes and labels the result. The symbol's level becomes the one that decoded.
bool CvxGmReadMessage(CorvexaContext& ctx, CvxGmSymbol& symbol);

}  // namespace kestro
