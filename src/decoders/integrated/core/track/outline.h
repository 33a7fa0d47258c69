// Outlines from what a decoder has measured: the best quadrilateral through a ring of edge points round a matrix
// symbol, and the sides of a decoded linear symbol traced from its lattice, from which the search for a linked 2D
// component is placed.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/track/tracker.h"

namespace kestro {

struct IntgQuadSearchState {
  std::span<const IntgPointF> ring;  // edge points going round the symbol
  int pointsPerSide = 0;             // for each quarter turn of the ring
  int moduleCount = 0;               // modules along a side
  bool inverted = false;             // light on dark
  std::array<IntgPoint, 4> quad{};   // going round, 20.12
  IntgPoint origin;                  // quad[0]
  IntgPoint stepA;                   // one module along the sides quad[0]-quad[1] and quad[3]-quad[2]
  IntgPoint stepB;                   // along quad[0]-quad[3] and quad[1]-quad[2]
};

// The best rotation of the ring's quadrilaterals by the contrast across their sides, with its module steps. False when
// a rotation's sides are parallel.
bool IntgRefineQuadEdges(const ImageDescriptor& image, IntgQuadSearchState& state);

enum class IntgOutlinePhase {
  FitSide = 0,  // every call after the first
  TraceFromLattice = 1,
  CornersGiven = 2,  // the caller filled the corners itself
};

// The outline of a decoded linear symbol and, side by side, the placing of the composite search.
struct IntgOutlineState {
  IntgOutlinePhase phase = IntgOutlinePhase::TraceFromLattice;
  uint8_t letter = 0;  // 'A', 'C', 'E' or 'e'
  IntgDecodeContext* ctx = nullptr;
  bool layout = false;  // the request's layout word is set
  std::span<const IntgTrackCell> lattice;
  int rowStride = 0;  // cells per row
  int rowCount = 0;
  bool sideFlag = false;   // fit side A, else side B; and the row direction's sense
  float secondOffset = 0;  // of the target, in side vectors
  int firstColumn = 0, lastColumn = 0;
  int firstColumnValue = 0, lastColumnValue = 0;     // expected there
  bool swapFirstLine = false, swapLastLine = false;  // letter 'E': that column's lines are reversed
  bool endFlag = false;        // the target is the start side's point, and the bar ends are traced from the starts
  float firstOffset = 0;       // of the target, in module vectors
  bool directionFlag = false;  // the module vector runs from the end point to the start point
  int moduleCount = 0;         // of the character at the chosen column
  int expectedValue = 0, column = 0;  // of the chosen column
  IntgCompositeRecord* output = nullptr;
  std::array<Point, 4> corners{};  // Q0 .. Q3
  IntgLineF sideA, sideB, endLine1, endLine2;
};

// Phase 1 traces the corners from the lattice's end columns, phases 1 and 2 form the side and end lines; phase 0 fits
// the chosen column's module and side vectors against one side and writes them with the target point. False when a
// column gives no corners or no cell holds the expected value.
bool IntgFitQuadSides(IntgOutlineState& state);

}  // namespace kestro
