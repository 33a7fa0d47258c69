// The codeword grid of one PDF417 symbol as engine I reads it: one cell per codeword, row indicators included, each
// with the line it was read along and the boundary to the row below. The decode pass builds it from the row
// indicators beside the start or stop pattern it found; the grid workers then read every cell, growing from the cells
// already read, and the corrector takes the data cells.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/track/tracker.h"
#include "decoders/integrated/core/track/tracker_buffers.h"
#include "decoders/symbology/pdf417/size.h"

namespace kestro {

struct IntgDecodeContext;

// Negative codewords of a cell.
inline constexpr int32_t kIntgPdfUnread = -1;        // may be tried again
inline constexpr int32_t kIntgPdfNotAtTracker = -2;  // the tracker found no codeword on its line
inline constexpr int32_t kIntgPdfReadFailed = -3;    // nor one row fifth to either side
inline constexpr int32_t kIntgPdfFinalPassFailed = -10;

inline constexpr float kIntgPdfNoBoundary = 99999.0f;  // in a boundary direction's x

// The grid never holds more cells than the row indicators can announce and the build accepts.
inline constexpr int kIntgPdfMostCells = 1170;
inline constexpr int kIntgPdfMostRepairs = 100;
inline constexpr int kIntgPdfMostWeakRanges = 3;

// The tracker's profile across one codeword: five samples a module, two modules before it and two after.
inline constexpr int kIntgPdfSamplesPerModule = 5;
inline constexpr int kIntgPdfLeadSamples = 10;
inline constexpr int kIntgPdfSampleCount = 105;
inline constexpr int kIntgPdfProfileLength = 95;
inline constexpr int kIntgPdfEdgesPerCodeword = pdf417::kCodewordElements + 1;

struct IntgPdfCell {
  int32_t codeword = kIntgPdfUnread;  // 0..928 once read
  int32_t attempts = 0;               // times taken from the work stack
  uint32_t pattern = 0;               // bit b set when module 16 - b is a space
  IntgLineF line;                     // across the codeword's 17 modules, through the middle of its row
  IntgPointF boundaryCentre;          // on the boundary to the row below
  IntgPointF boundaryDirection{kIntgPdfNoBoundary, 0};
  int32_t upperLevel = 0;  // the threshold levels of the last good read; 0 none
  int32_t lowerLevel = 0;

  bool Read() const { return codeword >= 0; }
  bool HasBoundary() const { return boundaryDirection.x != kIntgPdfNoBoundary; }
};

struct IntgPdfCellRef {
  int16_t row = 0;
  int16_t column = 0;
};

struct IntgPdfRepairLog {
  std::array<int32_t, kIntgPdfMostRepairs> startRows{};
  std::array<int32_t, kIntgPdfMostRepairs> targetColumns{};
  int count = 0;
};

// Profile positions (five a module) where the bars of a whole column are seldom seen.
struct IntgPdfWeakRanges {
  int count = 0;
  std::array<int32_t, kIntgPdfMostWeakRanges> starts{};
  std::array<int32_t, kIntgPdfMostWeakRanges> ends{};
};

struct IntgPdfGrid {
  IntgDecodeContext* ctx = nullptr;
  bool startSeen = false;  // anchored on the left row indicators, else on the right ones
  int rows = 0;
  int columns = 0;  // data columns
  int stride = 0;   // cells per grid row: the data columns and the two indicator columns
  int ecLevel = 0;
  int errors = 0;  // of the last correction
  int erasures = 0;
  int quality = 0;      // percent
  int placedCells = 0;  // pushed on the work stack since tracking began
  int bestPlaced = -1;  // of the best undecodable grid of the pass; -1 none
  CandidateQuad bestQuad;
  float rowHeight = 0;    // modules
  float moduleWidth = 0;  // pixels

  std::array<IntgPdfCell, kIntgPdfMostCells> cells;
  std::vector<IntgPdfCellRef> workStack;  // cells read but not yet grown from; a cell may come back
  IntgPdfRepairLog repairs;
  IntgPdfWeakRanges weak;

  IntgScanTracker tracker;
  IntgTrackerBuffers<kIntgPdfSampleCount> trackerBuffers;
  std::array<int32_t, kIntgPdfEdgesPerCodeword> modulePositions{};  // of each edge from the codeword's start

  int64_t reads = 0;  // codeword readings since tracking began
  int64_t readBudget = 0;

  std::array<int32_t, pdf417::kMaxCodewords + 1> codewords{};

  bool Inside(int row, int column) const { return row >= 0 && row < rows && column >= 0 && column < stride; }
  IntgPdfCell& At(int row, int column) { return cells[static_cast<size_t>(row * stride + column)]; }
  const IntgPdfCell& At(int row, int column) const { return cells[static_cast<size_t>(row * stride + column)]; }
  int IndicatorColumn() const { return startSeen ? 0 : columns + 1; }
};

// Thrown by a codeword reading once the grid's reading budget is spent; the pass goes on with what it has.
struct IntgPdfBudgetSpent {};

}  // namespace kestro
