// The work record of one Data Matrix candidate: the located quadrilateral, the module matrix that sampling fills, the
// codewords and the text. Each driver clears a fresh one for every candidate.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/symbology/datamatrix/sizes.h"

namespace kestro {

struct IntgDecodeContext;

inline constexpr int kIntgDmMatrixStride = 132;  // modules of the widest joined data region
inline constexpr int kIntgDmTextCapacity = 3200;
inline constexpr int kIntgDmDark = 1;    // in a module byte: the module's value after polarity correction
inline constexpr int kIntgDmPlaced = 2;  // in a module byte: read by the codeword extraction

// The corners are named by the finder: P0 where the solid legs meet, P1 the far end of the vertical leg, P2 where the
// two timing patterns meet, P3 the far end of the horizontal leg.
enum IntgDmCornerName { kP0 = 0, kP1 = 1, kP2 = 2, kP3 = 3 };

struct IntgDmQuad {
  std::array<IntgPoint, 2> legDir{};  // unit length 4096, along the vertical and the horizontal leg
  int32_t currentLeg = 0;             // 0, 1; the raw variant also traces the sides 2 and 3
  IntgPoint legEnd;                   // of the leg traced last
  std::array<IntgLineF, 4> lines{};   // the fitted legs 0 and 1, then the timing sides 2 (top) and 3 (right)
  std::array<IntgPoint, 4> corners{};
  int32_t dataRows = 0;  // found by binarisation
  int32_t dataCols = 0;
  IntgPoint moduleStepRight;  // one module along the right timing side, P3 to P2
  IntgPoint moduleStepTop;    // one module along the top timing side, P1 to P2
  int32_t legWidth = 0;       // the leg edge-width measure that scales the tracer's side steps
  bool swapped = false;       // the legs were exchanged for a rectangular symbol
  std::array<int32_t, 4> tracedPoints{};
  bool maybeEcc200 = false;
  bool maybeEcc000 = false;
};

// What the ECC 200 data stage keeps while it reads.
enum class IntgDmMode { Ascii, C40, Text, X12, Edifact, Base256 };

struct IntgDmDataState {
  IntgDmMode mode = IntgDmMode::Ascii;
  int32_t position = 0;  // the next unread data codeword
  int32_t outPos = 0;    // the next output byte
  int32_t macroTrailer = 0;
  int32_t c40Shift = 0;  // 0 the basic set, 1..3 a pending shift
  bool upperShift = false;
  int32_t errorCode = 0;
  uint32_t flags = 0;
  int32_t firstDataWord = 0;  // behind a structured-append header
};

// Flag bits of the data stage; they choose the AIM modifier.
inline constexpr uint32_t kIntgDmFnc1First = 1;
inline constexpr uint32_t kIntgDmFnc1Second = 2;
inline constexpr uint32_t kIntgDmEciSeen = 4;

struct IntgDmContext {
  IntgDecodeContext* decodeContext = nullptr;
  IntgResult result;
  int32_t regionSide = 0;  // data-region size of a square symbol
  bool isRect = false;
  int32_t rows = 0;  // while sampling the symbol's size in modules; afterwards the joined data region's
  int32_t cols = 0;
  // Bit 0 dark, bit 1 placed; row 0 is the bottom row, next to the horizontal leg.
  std::array<std::array<uint8_t, kIntgDmMatrixStride>, kIntgDmMatrixStride> modules{};
  std::array<int32_t, datamatrix::kMaxCodewords> codewords{};
  int32_t blockCount = 0;
  int32_t dataCount = 0;
  int32_t checkCount = 0;
  std::array<uint8_t, kIntgDmTextCapacity> text{};
  int32_t textLength = 0;
  IntgDmDataState data;
  int32_t inverted = 0;       // 0 dark on light, 255 light on dark
  int32_t inversionBase = 0;  // 65535 when inverted: every 16-bit grey sample v is kept as base - v
  int32_t quality = 100;
  int32_t correctedErrors = 0;
  bool readerProgramming = false;
  bool decoded = false;
  bool outlineKnown = false;  // the grid-growing reader gives the outline itself
  bool needsDataStage = true;
  bool rawVariant = false;
  IntgDmQuad* quad = nullptr;
  // The outline that the grid-growing reader found, 20.12, in the order of the candidate quad.
  std::array<IntgPoint, 4> outline{};

  // Everything but the module matrix, the codewords and the text, which every stage writes before it reads them.
  void Reset() {
    decodeContext = nullptr;
    result = {};
    regionSide = 0;
    isRect = false;
    rows = 0;
    cols = 0;
    blockCount = 0;
    dataCount = 0;
    checkCount = 0;
    textLength = 0;
    data = {};
    inverted = 0;
    inversionBase = 0;
    quality = 100;
    correctedErrors = 0;
    readerProgramming = false;
    decoded = false;
    outlineKnown = false;
    needsDataStage = true;
    rawVariant = false;
    quad = nullptr;
    outline = {};
  }

  int32_t Grey(int32_t v) const { return inverted != 0 ? inversionBase - v : v; }
  bool Dark(int r, int c) const { return (modules[r][c] & kIntgDmDark) != 0; }
};

// A size to try: the symbol's rows and columns in modules.
struct IntgDmHypothesis {
  int32_t rows = 0;
  int32_t cols = 0;
  int32_t score = 0;
};
inline constexpr int kIntgDmMaxHypotheses = 3;

}  // namespace kestro
