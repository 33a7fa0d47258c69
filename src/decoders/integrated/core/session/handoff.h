// What the finders of the core hand to the matrix and postal decoders with each candidate.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/math/point.h"
#include "imaging/geometry.h"

namespace kestro {

struct IntgDecodeContext;

// A QR Code or Micro QR finder pattern, outlined.
struct IntgQrContext {
  static constexpr int kBoundaryPoints = 16;
  static constexpr int kFinderModules = 7;  // across a finder pattern

  IntgDecodeContext* decodeContext = nullptr;
  int32_t centreColumn = 0;  // pixels
  int32_t centreRow = 0;
  int32_t finderHeight = 0;                                  // the finder's extent on its centre column, pixels
  std::array<IntgPointF, kBoundaryPoints> boundaryPoints{};  // round the finder
  std::array<IntgPoint, 4> corners{};  // of the fitted finder square, counter-clockwise on the screen
  IntgPoint origin;                    // corners[0]
  IntgPoint moduleStepU;               // (corners[1] - corners[0]) / 7
  IntgPoint moduleStepV;               // (corners[3] - corners[0]) / 7
  bool inverted = false;               // light modules on a dark ground
  int32_t minContrast = 0;             // grey levels; 20 for small or faint finders, else 30
};

// The corner of a Data Matrix L finder and the unit directions of its two legs, float pixels.
struct IntgDmCorner {
  IntgPointF corner;
  IntgPointF armA;
  IntgPointF armB;
};

// One leg of a Data Matrix L finder as an edge segment, whole pixels.
struct IntgDmEdgeLeg {
  Point cornerEnd;
  Point farEnd;
};

// A line along a candidate postal code.
struct IntgPostalCandidate {
  IntgDecodeContext* decodeContext = nullptr;
  Point start;  // whole pixels
  Point end;
  float sampleSpacing = 0;  // pixels between samples along the line
  bool squarePixels = true;
};

// What the fine scan behind the X'-' finders hands to the symbologies that look for their start or stop patterns in
// it. Positions are samples of the four-times-denser profile of the candidate window.
struct IntgFineExtreme {
  int32_t index = 0;
  int32_t value = 0;  // the grey level, negated for a minimum
  int32_t key = 0;    // the lists are sorted by it, ascending
};

struct IntgFinePeak {
  int32_t index = 0;  // positive for a maximum of the derivative, negative for a minimum
  int32_t value = 0;
};

}  // namespace kestro
