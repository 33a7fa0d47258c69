// The work record of one decode, the first argument of every sub-engine and decoder. It is made of one small struct
// per stage; a stage that only one family uses is declared beside that family's code and added here.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/static_vector.h"
#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/image/swath.h"
#include "decoders/integrated/core/image/threshold.h"
#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/math/profiles.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/request.h"
#include "decoders/integrated/core/session/undecodable.h"

namespace kestro {

enum class IntgLineDirection : int32_t { Horizontal = 0, Vertical = 1, DiagonalDownRight = 2, DiagonalDownLeft = 3 };

enum class IntgProfileKind : int32_t { Smoothed = 0, Sharpened = 1 };

// The scan line being dispatched, set by the scan-pattern sub-engine.
struct IntgScanLine {
  Point origin;          // a straight line's plan position, a diagonal's start
  int32_t position = 0;  // the row of a horizontal line, the column of a vertical one, a diagonal's start column
  IntgLineDirection direction = IntgLineDirection::Horizontal;
  int32_t greyLevelIndex = 0;  // of the crossing list being dispatched
  int32_t greyLevel = 0;
  IntgProfileKind profileKind = IntgProfileKind::Smoothed;
};

// The part of a scan line that a candidate covers, band pixels. Scanners set it before they ask the found regions.
struct IntgScanSegment {
  Point start;
  Point end;
};

// A start or stop pattern registered on the current scan line.
struct IntgLinearCandidate {
  int32_t start = 0;  // the pattern's first edge in reading order
  int32_t end = 0;
  uint8_t letter = 0;
  uint8_t modifier = 0;
};

inline constexpr int kIntgLinearCandidates = 60;

// The scan segment as floats, and the line square across the candidate about its middle, as the corner refinement
// leaves them; the tracking decoders start on the second.
struct IntgRefinedLines {
  IntgLineF scan;
  IntgLineF cross;
};

// Edges traced along a bar segment, and the side points stepped along them for the outline fit.
struct IntgEdgeTrace {
  std::array<IntgLine, 2> edgeLines{};  // along the positive and the negative side, 20.12
  std::array<Point, 4> sidePoints{};    // whole pixels, written in pairs
};

// One fitted side of a linear symbol, from which the linked 2D component is searched. 20.12.
struct IntgCompositeRecord {
  IntgPoint start;
  IntgPoint moduleStep;
  IntgPoint acrossRow;
};

inline constexpr int32_t kIntgNoComposite = -1;

struct IntgCompositeSearch {
  std::array<IntgCompositeRecord, 3> records{};
  int32_t level = 0;
  int32_t flags = kIntgNoComposite;  // every linear decoder sets it before it decodes a candidate
  int32_t widthCode = 0;             // data columns of the expected component; 0 for CC-C only
};

struct IntgDecodeContext {
  IntgDecodeParams* params = nullptr;
  ImageDescriptor image;    // installed by the session
  int32_t bandOffsetY = 0;  // added to reported rows; 0 for a whole frame
  IntgThresholdProvider threshold;
  IntgProfileScratch profileScratch;
  IntgSwathMemo swathMemo;

  uint8_t aimLetter = 0;  // of the current candidate
  uint8_t aimModifier = 0;
  IntgScanLine line;
  IntgScanSegment segment;
  StaticVector<IntgLinearCandidate, kIntgLinearCandidates> candidates;  // of the current scan line

  CandidateQuad quad;
  IntgRefinedLines refined;
  IntgEdgeTrace edges;
  IntgCompositeSearch composite;

  IntgFoundRegions foundRegions;
  std::vector<IntgReportedResult> reported;
  IntgUndecodables undecodables;
  IntgPostalScore postal;
};

}  // namespace kestro
