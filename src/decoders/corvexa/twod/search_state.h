// What the two-dimensional search keeps during one pass, and the work space that it lends to the matrix readers.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

#include "base/static_vector.h"
#include "decoders/corvexa/lines/element_records.h"
#include "decoders/corvexa/shapes/side.h"

namespace kestro {

// A side seen earlier in the pass, which a later one may pair with.
struct CvxRememberedSide : CvxSide {
  int weight = 1;  // doubles with every pairing, so that the next partner must lie further away
};

using CvxSideHistory = StaticVector<CvxRememberedSide, 64>;

// A blot of about the size of a printed character.
struct CvxOcrCandidate {
  CvxPoint centre;
  int size = 0;  // width plus height, pixels
};

using CvxPointList = StaticVector<CvxPoint, 800>;

// The pixel class of every module of the largest matrix symbol.
class CvxModuleGrid {
 public:
  static constexpr int kMaxSize = 177;

  static constexpr bool Contains(int x, int y) { return x >= 0 && x < kMaxSize && y >= 0 && y < kMaxSize; }
  int Get(int x, int y) const { return classes_[IndexOf(x, y)]; }
  void Set(int x, int y, int pixelClass) { classes_[IndexOf(x, y)] = static_cast<uint8_t>(pixelClass); }
  void Fill(int pixelClass) { classes_.fill(static_cast<uint8_t>(pixelClass)); }

 private:
  static int IndexOf(int x, int y) {
    assert(Contains(x, y));
    return y * kMaxSize + x;
  }

  std::array<uint8_t, kMaxSize * kMaxSize> classes_{};
};

// The distant line that the first attempt at reading across a pair of bar edges found to hold nothing. The attempts
// differ in their thresholds, not in where they look, so the next one often meets the same line: its records are taken
// from here, for the image has not changed, instead of being sampled and measured again.
struct CvxFruitlessDistantLine {
  bool remembering = false;  // only while one pair is read across
  bool kept = false;
  CvxPoint from;
  CvxPoint to;
  CvxElementRecords elements;  // keeps its capacity from line to line
};

struct CvxSearchState {
  CvxSideHistory sideHistory;
  StaticVector<CvxOcrCandidate, 32> ocrCandidates;  // the newest is the last
  int ocrAllowance = 0;                             // text lines that may still be tried
  bool stop = false;                                // set by a reader to end the pass
  CvxFruitlessDistantLine fruitlessDistantLine;

  // Hold nothing from one reader's call to the next.
  CvxPointList points;
  CvxModuleGrid modules;
};

}  // namespace kestro
