// The lines of alternating modules that run through a Data Matrix symbol, traced module by module.
//
// Modules count from the corner of the finder, columns to the right and rows upwards, so that both directions are
// alike: even modules of a line are foreground.
#pragma once

#include "decoders/corvexa/matrix/datamatrix/frame.h"
#include "decoders/symbology/datamatrix/sizes.h"

namespace kestro {

using CvxDmLine = StaticVector<CvxPoint, datamatrix::kMaxModules>;

// The lines of one direction: the clock track, those of the alignment patterns, and last the one in the quiet zone
// beyond the solid side.
struct CvxDmLines {
  StaticVector<CvxDmLine, datamatrix::kMaxRegions + 1> lines;
  int pitch = 0;  // modules from one line to the next

  const CvxDmLine& Clock() const { return lines.front(); }
  int Modules() const { return Clock().Count(); }
  CvxPoint Chord() const { return Clock().back() - Clock().front(); }
  CvxPoint Step() const { return CvxPointDivRound(Chord(), Modules() - 1); }

  // The two lines around a row (of horizontal lines) or column, the nearer to the finder first.
  const CvxDmLine& Before(int module) const { return lines[lines.Count() - 1 - module / pitch]; }
  const CvxDmLine& After(int module) const { return lines[lines.Count() - 2 - module / pitch]; }
};

struct CvxDmLattice {
  Quad corners;  // the centres of the corner modules
  CvxDmLines horizontal;
  CvxDmLines vertical;
  CvxPoint upperHalfShift;

  int Columns() const { return horizontal.Modules(); }
  int Rows() const { return vertical.Modules(); }
};

// Nothing when the clock tracks do not count to a size that a symbol can have.
std::optional<CvxDmLattice> CvxDmTraceLattice(CorvexaContext& ctx, const CvxDmFrame& frame);

}  // namespace kestro
