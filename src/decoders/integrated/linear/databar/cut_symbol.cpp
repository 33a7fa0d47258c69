/*
 * Decides from the tracked lattice whether a symbol runs past the image edge and, if so, turns the
 * cells read into a found region. The test takes one side at a time: a row's outermost visited
 * cell is extended by the caller's reach, and the rows whose extension leaves the image are
 * weighed against the rows counted. Marking writes both sides through the same pair of corners in
 * ctx.quad, so it overwrites the quad and the order of its steps matters.
 */
#include "decoders/integrated/linear/databar/cut_symbol.h"

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"

namespace kestro {
namespace {

constexpr int kLeastRows = 6;
// Settings word 71 (named for Code 128, whose corners it also steers) set: no found region for cut symbols.
constexpr IntgSetting kNoCutRegions = IntgSetting::Code128BackwardCorners;

// The border pixels already count as outside: in an image 640 wide, x = 0 and x = 639 both return
// true. Rows are tested only when the image sets checkRows.
bool Outside(const ImageDescriptor& image, IntgPointF p) {
  if (p.x <= 0 || p.x >= static_cast<float>(image.width - 1)) return true;
  return image.checkRows && (p.y <= 0 || p.y >= static_cast<float>(image.height - 1));
}

bool Visited(const IntgTrackCell& cell) { return cell.state == kIntgCellDecoded; }

// The first visited cell of a row from the side inwards: its column, or -1.
int FirstVisited(const IntgTrackLattice& lattice, const IntgDataBarCutTest& test, int row, int side) {
  const int step = side == 0 ? 1 : -1;
  for (int col = side == 0 ? test.firstColumn : test.lastColumn; col >= test.firstColumn && col <= test.lastColumn;
       col += step) {
    if (Visited(lattice.At(row, col))) return col;
  }
  return -1;
}

// Corners c2, c3 from the side's outermost column with hits.
void SideEnds(IntgDecodeContext& ctx, const IntgScanTracker& t, const IntgDataBarCutTest& test, int side) {
  const IntgTrackLattice& lattice = t.lattice;
  const int step = side == 0 ? 1 : -1;
  for (int col = side == 0 ? test.firstColumn : test.lastColumn; col >= test.firstColumn && col <= test.lastColumn;
       col += step) {
    if (lattice.columnCounts[static_cast<size_t>(col - 1)] == 0) continue;
    for (int row = 0; row < lattice.rows; ++row) {
      const IntgTrackCell& cell = lattice.At(row, col);
      if (!Visited(cell)) continue;
      IntgScanSegment search;
      IntgMapModuleToImage2(search, side == 0 ? cell.line.start : cell.line.end, ctx);
      return;
    }
  }
}

}  // namespace

bool IntgDataBarOuterOffImage(const IntgDecodeContext& ctx, const IntgScanTracker& t, const IntgDataBarCutTest& test,
                              const void* state, int side) {
  const IntgTrackLattice& lattice = t.lattice;
  const int outer = side == 0 ? test.outerFirst : test.outerLast;
  const int outward = side == 0 ? -1 : 1;
  int counted = 0, outside = 0;
  for (int row = 0; row < lattice.rows; ++row) {
    const int col = FirstVisited(lattice, test, row, side);
    // A row without a hit says nothing, and one that shows the outermost part is complete on this
    // side; neither enters the ratio.
    if (col < 0 || col == outer) continue;
    ++counted;
    const IntgLineF& line = lattice.At(row, col).line;
    const IntgPointF reach = TrackPointScaled(TrackLineVector(line), test.reach(state, col, outward));
    const IntgPointF end = side == 0 ? TrackPointDifference(line.start, reach) : TrackPointSum(line.end, reach);
    if (Outside(ctx.image, end)) ++outside;
  }
  // With 10 rows counted, 5 outside are not enough and 6 are.
  return counted >= kLeastRows && 2 * outside > counted;
}

void IntgDataBarMarkCutSymbol(IntgDecodeContext& ctx, const IntgScanTracker& t, const IntgDataBarCutTest& test,
                              const void* state) {
  if (IntgEngineSettings().On(kNoCutRegions) || IntgLatticeFewMisses(t)) return;
  if (!IntgDataBarOuterOffImage(ctx, t, test, state, 0) && !IntgDataBarOuterOffImage(ctx, t, test, state, 1)) return;
  SideEnds(ctx, t, test, 0);
  // SideEnds writes corners 2 and 3 for either side, so side 0 is moved to corners 0 and 1 before
  // side 1 overwrites it.
  ctx.quad[0] = ctx.quad[2];
  ctx.quad[1] = ctx.quad[3];
  SideEnds(ctx, t, test, 1);
  IntgGrowQuad(ctx, test.margin);
  IntgAddFoundRegion(ctx, 1);
}

}  // namespace kestro
