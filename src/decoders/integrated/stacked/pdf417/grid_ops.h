// The operations on a PDF417 grid: reading one cell, building the grid from the row indicators, growing the read
// cells over it and repairing what growing misses, and correcting the data cells.
#pragma once

#include <cstdint>

#include "decoders/integrated/stacked/pdf417/grid.h"

namespace kestro {

// ---- One cell ----

struct IntgPdfCodewordRead {
  int cluster = -1;
  int codeword = -1;
  uint32_t pattern = 0;
};

// The codeword that the tracker's seven pair sums spell, in the given cluster or (when it is negative) in the one they
// imply. With rebuild the tracker's module positions become those of the codeword's edges.
bool IntgPdfCodewordFromWidths(IntgScanTracker& t, IntgPdfCodewordRead& read, bool rebuild);
// Reads at the tracker's line in the given cluster; kIntgPdfNotAtTracker when no level gives a codeword. Counts the
// reading against the grid's budget and polls the host every 128 readings.
int IntgPdfReadAtTracker(IntgPdfGrid& g, int cluster, uint32_t& pattern);
// Reads the cell at its line, or a fifth of a row to either side; the line and pattern follow the read. The
// codeword, or kIntgPdfReadFailed. The caller stores it.
int IntgPdfReadCell(IntgPdfGrid& g, int row, int column);
// The cell's line from the lines of its column and the facing ends of its neighbour columns. False when a fit fails.
bool IntgPdfPredictCellLine(IntgPdfGrid& g, int row, int column);
// The tracker's threshold levels from the cells around, and back into the cell after a good read.
void IntgPdfEstimateCellLevels(IntgPdfGrid& g, int row, int column);
void IntgPdfStoreCellLevels(IntgPdfGrid& g, int row, int column);
// The boundary between the cell and the one below, into the cell. The last grey difference found.
int32_t IntgPdfCellEdgeGeometry(IntgPdfGrid& g, int row, int column);
// The tracker's step hook, while the grid asks for it: thins the codeword's edges to eight elements.
void IntgPdfReduceElements(IntgScanTracker& t);

// ---- The grid network ----

// From the row segment of the pass (ctx.refined.cross): walks the row indicators, sizes the grid and seeds it.
bool IntgPdfBuildGrid(IntgPdfGrid& g);
// After a cell was read: checks it against its row neighbours and, when it stays, puts it on the work stack and
// finds its boundaries with the cells above and below.
void IntgGridFloodFill(IntgPdfGrid& g, int row, int column);

// ---- Growing and repair ----

void IntgTrackPdfGrid(IntgPdfGrid& g);
void IntgSamplePdfGrid(IntgPdfGrid& g);
// True when a cell's codeword changed.
bool IntgResamplePdfColumns(IntgPdfGrid& g);
bool IntgPdfRepairColumnRuns(IntgPdfGrid& g);

// ---- Correction ----

// Each gathers the data cells into g.codewords, last first, and corrects them; true when the result is accepted.
bool IntgCorrectPdfFromCells(IntgPdfGrid& g);
// Corrects the codewords already gathered.
bool IntgCorrectPdfCodewords(IntgPdfGrid& g);
bool IntgCorrectPdfFromVotes(IntgPdfGrid& g);

}  // namespace kestro
