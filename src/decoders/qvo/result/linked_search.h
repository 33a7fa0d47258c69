// Searches for the linked part of a decoded line: the 2D component of a composite symbol above or below its linear
// part, the further rows of a PDF417 symbol, and lines re-scanned next to one that nearly decoded. Each search lays
// its own scan lines through the linear front end's line decode, bounded in lines per side and in misses.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "decoders/qvo/geometry/frames.h"
#include "decoders/qvo/result/symbol_result.h"

namespace kestro::qvo {

struct QvoEngine;
struct QvoLineResult;

// What the searches know of the part the linear front end holds, and of the stacked row collections. The front end
// fills it when it holds a part; the searches read it and clear the stored points they used up.
struct QvoLinkedSearch {
  uint8_t heldParts = 0;
  uint8_t heldSymbology = 0;
  std::array<QvoPoint, 2> outline{};    // the held part's outline points A and B (working image); 0 when none
  std::array<uint8_t, 2> outlineAge{};  // lines since each was stored
  QvoSegment storedSegment;             // of a held PDF417 part
  QvoSegment sideSegment;               // the line on which the held part was read
  bool sideSegmentSet = false;
  std::array<int32_t, 2> moduleSizes{};  // working-image pixels: the start and the far end's module
  std::array<uint32_t, 2> trackingWords{};
  uint8_t compositeAttempts = 0;
  uint8_t pdfAttempts = 0;
  uint8_t quadScans = 0;  // scans of a located quad for the held part
  uint32_t retryWord = 0;
  bool inQuad = false;             // the line decode runs inside a located quad
  bool linkedSearch = false;       // a linked search runs
  bool compositeExpected = false;  // a composite component search is pending
  bool pdfLinkedPending = false;   // a linked PDF417 search is pending
  bool abort = false;              // the engine's abort word: stop every search
  bool stop = false;               // the engine's stop word
  // The PDF417 and MicroPDF417 row collections.
  bool pdfCollecting = false;
  bool microPdfCollecting = false;
  int32_t nearMissScale = 0;
  bool collectionMarked = false;
};

// One scan line through the line decode: (x0, y0, x1, y1, mode, line result) -> status. Positive: a symbol was
// decoded; negative: the magnitude of a near miss; -255: a part decoded whose linked component is expected.
using QvoLinkedLineDecoder = std::function<int(int, int, int, int, int, QvoLineResult*)>;
inline constexpr int kQvoLinkedPartExpected = -255;

int QvoTryLinkedComponents(QvoEngine& engine, int status, QvoSymbolResult& result);
int QvoDecodeCompositeAbove(QvoEngine& engine, int status, QvoSymbolResult& result);
int QvoDecodeLinkedPdfSegment(QvoEngine& engine, int status, QvoSymbolResult& result);
// A, B: the held part's outline points in working-image coordinates. On success the quadrilateral A, B, CA, CB (full
// image) is written into the result's corners and into the linked-region record.
bool QvoLocateLinkedQuad(QvoEngine& engine, const uint8_t* pixels, QvoPoint a, QvoPoint b, QvoSymbolResult& result);
// Rails p0 to p2 and p1 to p3 (full image); mode 0 lengthens them by module sizes, any other by a tenth.
int QvoScanLinkedQuad(QvoEngine& engine, const std::array<QvoPoint, 4>& quad, int mode);
int QvoRescanForLinked(QvoEngine& engine, const QvoSegment& segment, QvoSymbolResult& result);
int QvoRescanParallelLines(QvoEngine& engine, const QvoSegment& segment, QvoSymbolResult& result);
int QvoRescanShifted(QvoEngine& engine, const QvoSegment& segment);
int QvoRescanAdjacentLines(QvoEngine& engine, const QvoSegment& segment, QvoSymbolResult& result);

// 0 when the ends coincide, else -1 or +1 by the sign of the cross product of (0, dy) with the segment.
int QvoSideOfLine(const QvoSegment& segment, int dy);

}  // namespace kestro::qvo
