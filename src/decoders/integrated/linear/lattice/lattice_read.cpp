/*
 * Sets up a line tracker, walks its lattice from a seed and turns the cells into marked chains, a
 * report or the found region of a cut symbol. A decoder configures the tracker first, attaches its
 * lattice next and then runs rounds, since configuring replaces the whole tracker, lattice
 * included. The cells' predecessor links lead the marking back towards the seed, while the report
 * takes its line from the far column's result. Found regions are built on the quad in the context,
 * so mapping, growing and adding keep that order.
 */
#include "decoders/integrated/linear/lattice/lattice_read.h"

#include <algorithm>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"

namespace kestro {
namespace {

constexpr int kMinContrast = 32;
constexpr int kFirstEdge = 1;
constexpr float kFoundRegionMargin = 0.5625f;

// The outermost pixels count as outside: with a width of 640, x from 1 up to just under 639 is
// inside. Rows are tested when the image asks for it.
bool OutsideFrame(const ImageDescriptor& image, IntgPointF p) {
  const int x = static_cast<int>(p.x);
  const int y = static_cast<int>(p.y);
  if (x <= 0 || x >= image.width - 1) return true;
  return image.checkRows && (y <= 0 || y >= image.height - 1);
}

// Where the symbol would go on beyond a row's outermost cell.
IntgPointF Beyond(const IntgCutSymbolTest& test, const IntgTrackCell& cell, int col) {
  const IntgLineF& line = cell.line;
  // An end value in the initial column is where reading began, so the symbol goes on from there by
  // a character and not by the end reach.
  if (test.isEnd(cell.value) && col != test.initialColumn) {
    const IntgPointF reach = TrackPointScaled(TrackLineVector(line), test.endReach);
    return test.fromStart ? TrackPointSum(line.end, reach) : TrackPointDifference(line.start, reach);
  }
  // Mirrors the line's near end about the edge on the far side, which lands about a character
  // further on: a near end at x = 100 and an edge at 150 give 200. This needs the edge points that
  // IntgAttachLattice turns on.
  const IntgPointF farEdge = test.fromStart ? cell.edgePoints.end : cell.edgePoints.start;
  const IntgPointF nearEnd = test.fromStart ? line.start : line.end;
  return TrackPointDifference(TrackPointScaled(farEdge, 2.0f), nearEnd);
}

}  // namespace

// Assigning a fresh tracker drops buffers, callbacks and lattice set earlier, so a decoder sets
// its own, and changes defaults such as the first edge, after this call.
void IntgConfigureLineTracker(IntgScanTracker& t, IntgDecodeContext& ctx, const IntgLineShape& shape) {
  t = IntgScanTracker{};
  t.ctx = &ctx;
  t.stepFraction = shape.stepFraction;
  t.leadSamples = shape.leadSamples;
  t.sampleCount = shape.sampleCount;
  t.samplesPerModule = shape.samplesPerModule;
  t.profileLength = shape.profileLength;
  t.rangeStart = shape.rangeStart;
  t.rangeStride = 2;
  t.rangeCount = shape.rangeCount;
  t.edgesPerChar = shape.edgesPerChar;
  t.modulesPerChar = shape.modulesPerChar;
  t.moduleFraction = 1.0f / static_cast<float>(shape.modulesPerChar);
  t.tolerance = shape.tolerance;
  t.minContrast = kMinContrast;
  t.endSearch = kIntgFindLeftEnd | kIntgFindRightEnd;
  t.defaultFirstEdge = kFirstEdge;
  t.lastResortAllowed = true;
}

// The spans refer to the caller's arrays, which must outlive the tracker's use of them. A decoder
// that wants no edge points has to clear keepEdgePoints afterwards.
void IntgAttachLattice(IntgScanTracker& t, const IntgLatticeStore& store, IntgLatticeCellHook cell,
                       IntgLatticeNeighbourFilter neighbourFilter) {
  IntgTrackLattice& lattice = t.lattice;
  lattice.rows = store.rows;
  lattice.columns = store.columns;
  lattice.cells = store.cells;
  lattice.queue = store.queue;
  lattice.columnCounts = store.columnCounts;
  lattice.cell = cell;
  lattice.neighbourFilter = neighbourFilter;
  lattice.keepEdgePoints = true;
}

// The reset comes before the seed, so the walk starts from the seed alone. Its links of -1 lie
// outside the lattice, which is how IntgMarkRowChains knows where to stop. Reload needs an earlier
// Record round on the same tracker. An empty rowEnds is allowed and is left alone.
void IntgRunLatticeRound(IntgScanTracker& t, int initialColumn, std::span<int> rowEnds, int rowBudget,
                         IntgLatticeSeed seed) {
  t.lattice.maxPerColumn = rowBudget;
  IntgTrackerResetLattice(t);
  std::fill(rowEnds.begin(), rowEnds.end(), -1);
  if (seed == IntgLatticeSeed::Record) {
    IntgTrackerRecordCell(t, 0, initialColumn, -1, -1);
  } else {
    IntgTrackerReloadCell(t, 0, initialColumn);
  }
  IntgTrackerDecodeLattice(t);
}

// Fills in the place and the details and then reports, so the caller must have set the text and
// the symbol's letters in the result beforehand.
void IntgReportLatticeSymbol(IntgDecodeContext& ctx, IntgScanTracker& t, IntgResult& result,
                             const IntgLatticeSymbol& symbol) {
  constexpr int kFarCorners = 2;  // the quad's corners c2 and c3
  IntgScanSegment search;
  IntgMapModuleToImage(ctx, t.lattice.Result(symbol.farColumn).line, search, kFarCorners);
  IntgGrowQuad(ctx, kFoundRegionMargin);
  Point centre = IntgAddFoundRegion(ctx, 0);
  if (symbol.exactCorners) {
    IntgEdgeTraceSpec low{.slot = 0, .traceSteps = symbol.cornerTraceSteps, .sameValueOnly = true};
    IntgEdgeTraceSpec high{
        .slot = kFarCorners, .useEnd = true, .traceSteps = symbol.cornerTraceSteps, .sameValueOnly = true};
    // Reading may have begun at either end, so the lower column gives the first two corners and
    // the higher one, by its lines' ends, the far two. The centre is then taken again from the
    // traced quad.
    IntgLatticeRows(t, std::min(symbol.initialColumn, symbol.farColumn), low);
    IntgLatticeRows(t, std::max(symbol.initialColumn, symbol.farColumn), high);
    centre = IntgQuadCentre(ctx);
    IntgSymbolCornersToResult(ctx, result, 0);
  } else {
    IntgSymbolCornersToResult(ctx, result, symbol.fromStart ? 0 : 1);
  }
  result.centreX = centre.x;
  result.centreY = centre.y;
  const int score = IntgLatticeAgreement(symbol.initialColumn, symbol.farColumn, t.lattice.cells, t.lattice.rows,
                                         t.lattice.columns, symbol.secondRound, t.lattice.rowSpan);
  result.details = symbol.modules ? IntgResultDetails({symbol.detailsKind, score, *symbol.modules})
                                  : IntgResultDetails({symbol.detailsKind, score});
  IntgReportResult(ctx, result);
}

// Entry r of rowEnds is the end column of row r, or -1 for a row without one: {5, -1, 6} marks
// chains from rows 0 and 2. There may be no more entries than lattice rows. Marks stay even when a
// chain stops without meeting an end value.
void IntgMarkRowChains(IntgTrackLattice& lattice, std::span<const int> rowEnds, IntgIsEndValue isEnd) {
  const int rows = static_cast<int>(rowEnds.size());
  for (int row = 0; row < rows; ++row) {
    const int endCol = rowEnds[static_cast<size_t>(row)];
    if (endCol < 0) continue;
    int r = row, c = endCol;
    // A chain visits a cell at most once; the bound guards a corrupt link.
    for (int steps = 0; steps < lattice.rows * lattice.columns; ++steps) {
      IntgTrackCell& cell = lattice.At(r, c);
      cell.state = kIntgCellMarked;
      // The cell is marked before this test, so the closing end character belongs to the chain. An
      // end value in the starting column does not stop it, since a chain may pass through other
      // rows of that column first.
      if (c != endCol && isEnd(cell.value)) break;
      if (cell.fromRow < 0 || cell.fromRow >= lattice.rows || cell.fromCol < 0 || cell.fromCol >= lattice.columns) {
        break;  // the seed
      }
      r = cell.fromRow;
      c = cell.fromCol;
    }
  }
}

// Works in two passes: the outermost cell of each row votes on whether the symbol leaves the
// frame, then one cell near the far end places the region. Counts are indexed from firstColumn.
void IntgMarkCutSymbol(IntgDecodeContext& ctx, const IntgScanTracker& t, std::span<const int32_t> columnCounts,
                       const IntgCutSymbolTest& test) {
  const IntgTrackLattice& lattice = t.lattice;
  const int farEnd = test.fromStart ? test.lastColumn : test.firstColumn;
  const int inwards = test.fromStart ? -1 : 1;
  const auto inner = [&](int col) { return col >= test.firstColumn && col <= test.lastColumn; };
  int withCell = 0, outside = 0;
  for (int row = 0; row < lattice.rows; ++row) {
    for (int col = farEnd; inner(col); col += inwards) {
      const IntgTrackCell& cell = lattice.At(row, col);
      if (cell.state == kIntgCellUnvisited) continue;
      ++withCell;
      if (OutsideFrame(ctx.image, Beyond(test, cell, col))) ++outside;
      break;
    }
  }
  // Exactly half is not enough: 3 of 6 rows end here, 4 of 6 go on. With no cells, 0 <= 0 ends
  // here too.
  if (2 * outside <= withCell) return;
  const auto hitsOf = [&](int col) { return columnCounts[static_cast<size_t>(col - test.firstColumn)]; };
  const int32_t firstColumnHits = hitsOf(test.firstColumn);
  for (int col = farEnd; inner(col); col += inwards) {
    // Skips thinly read columns. With 10 hits in the first column the limit is 10 / 4 = 2, so a
    // column needs at least 3.
    if (hitsOf(col) == 0 || hitsOf(col) <= firstColumnHits / 4) continue;
    for (int row = 0; row < lattice.rows; ++row) {
      const IntgTrackCell& cell = lattice.At(row, col);
      if (cell.state == kIntgCellUnvisited) continue;
      IntgScanSegment search;
      if (IntgMapModuleToImage2(search, test.fromStart ? cell.line.start : cell.line.end, ctx)) {
        IntgGrowQuad(ctx, kFoundRegionMargin);
        IntgAddFoundRegion(ctx, 1);
      }
      // The first cell found settles it, even when its line could not be mapped, so a call adds at
      // most one region.
      return;
    }
    return;
  }
}

}  // namespace kestro
