// Searches for the linked part of a decoded line: the 2D component of a composite symbol above or below its linear
// part, the further rows of a PDF417 symbol, and lines re-scanned next to one that nearly decoded. Each search lays
// its own scan lines through the linear front end's line decode, bounded in lines per side and in misses.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "decoders/qvo/geometry/frames.h"
#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/result/symbol_result.h"

namespace kestro::qvo {

struct QvoEngine;
struct QvoLineResult;

// The searches' own counters. What they read of the part the linear front end holds, of its line tracking (the
// MicroPDF417 and PDF417 crossings of the last partial line) and of the stacked row stages, they read from those
// modules: QvoLinkedView gathers it.
struct QvoLinkedSearch {
  uint8_t compositeAttempts = 0;
  uint8_t pdfAttempts = 0;
  uint8_t quadScans = 0;  // scans of a located quad for the held part
  uint32_t retryWord = 0;
  bool inQuad = false;  // the line decode runs inside a located quad
  std::array<uint32_t, 2> trackingWords{};
  int32_t nearMissScale = 0;  // of the PDF417 collection: codewords a line of the symbol holds; 0 unknown
  bool collectionMarked = false;
};

// Counters start afresh with every linked part.
void QvoLinkedSearchRestart(QvoEngine& engine);

// What the searches read of the other modules, at the moment of asking.
struct QvoLinkedView {
  int heldParts = 0;  // 0 or 1
  uint8_t heldSymbology = 0;
  // The outline points A and B: where the last MicroPDF417 partial line met the component's two sides (working
  // image), with the lines since each was seen; (0, 0) when none.
  std::array<QvoPoint, 2> outline{};
  std::array<int32_t, 2> outlineAge{};
  QvoSegment storedSegment;               // the PDF417 start and stop crossings of the last partial line
  std::array<int32_t, 2> moduleSizes{};   // of the PDF417 start and stop patterns on that line
  std::optional<QvoSegment> sideSegment;  // the held linear part's decoded stretch, in reading order
  bool compositeExpected = false;         // the held part waits for a MicroPDF417 component
  bool pdfLinkedPending = false;          // the held part waits for a PDF417 component
  bool abort = false;                     // the last line recognised a part that is read elsewhere
  bool stop = false;                      // the image's segment budget is used up
  bool pdfCollecting = false;
  bool microPdfCollecting = false;
};
QvoLinkedView QvoLinkedViewOf(QvoEngine& engine);

// One scan line through the line decode: (x0, y0, x1, y1, mode, line result) -> status. Positive: a symbol was
// decoded; negative: the magnitude of a near miss; -255: a part decoded whose linked component is expected.
using QvoLinkedLineDecoder = std::function<int(int, int, int, int, int, QvoLineResult*)>;
inline constexpr int kQvoLinkedPartExpected = -255;

int QvoTryLinkedComponents(QvoEngine& engine, int status, QvoSymbolResult& result);
int QvoDecodeCompositeAbove(QvoEngine& engine, int status, QvoSymbolResult& result);
int QvoDecodeLinkedPdfSegment(QvoEngine& engine, int status, QvoSymbolResult& result);
// The outline (full image) of the PDF417 symbol whose start and stop patterns the last partial line crossed.
std::optional<QvoQuad> QvoLinkedPdfBounds(QvoEngine& engine);
// How far the lines of a quad scan reach beyond the quad: by the PDF417 start and stop patterns' module sizes, or
// by a tenth of their length at each end.
enum class QvoQuadReach : uint8_t { ByModules, ByTenth };
// Rails p0 to p2 and p1 to p3 (full image), then lines between them.
int QvoScanLinkedQuad(QvoEngine& engine, const std::array<QvoPoint, 4>& quad, QvoQuadReach reach);
int QvoRescanForLinked(QvoEngine& engine, const QvoSegment& segment, QvoSymbolResult& result);
int QvoRescanParallelLines(QvoEngine& engine, const QvoSegment& segment, QvoSymbolResult& result);
int QvoRescanShifted(QvoEngine& engine, const QvoSegment& segment);
int QvoRescanAdjacentLines(QvoEngine& engine, const QvoSegment& segment, QvoSymbolResult& result);

}  // namespace kestro::qvo
