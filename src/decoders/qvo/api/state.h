// The one state object of engine M and the records that several of its stages share: the images of a pass, the work
// area, the state of the scan lines, the linked-region record, reread suppression and the capture status.
//
// A stage's private state is declared beside its code; the engine keeps it in one of the module slots at the end of
// `QvoEngine`, which the module fills at start-up. Everything here is plain data, cleared by assigning {}.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "decoders/qvo/geometry/frames.h"
#include "decoders/qvo/geometry/outline.h"
#include "decoders/qvo/protocol/protocol.h"
#include "decoders/qvo/result/symbol_result.h"

namespace kestro::qvo {

// ---------------------------------------------------------------------------------------------------------------
// Images and work memory

// The images of one decode pass (full, working and binary frame, see QvoImageFrames), and the source of a frame that
// had to be reduced before decoding (a YUV frame, or a grey frame above the pixel limit).
struct QvoImageContext : QvoImageFrames {
  const uint8_t* sourcePixels = nullptr;
  uint16_t sourceWidth = 0;
  uint16_t sourceHeight = 0;
};

// The input pixel format of the frame the call was given.
enum class QvoInputPixels : uint8_t { Grey = 0, Yuyv = 1, Yvyu = 2 };

// The longest interpolated profile of one scan line: a diagonal of the largest image, two samples per diagonal step,
// four times interpolated.
inline constexpr int kQvoMaxProfileSamples = 4 * 2 * 1296;

struct QvoWorkArea {
  std::span<uint8_t> buffer;                              // the work buffer of the decode API (dynamic or the caller's)
  QvoModuleGrid grid;                                     // the 2D samplers' module grid
  std::array<uint16_t, kQvoMaxProfileSamples> profile{};  // the interpolated profile of the line decode
  uint8_t* binary = nullptr;       // the packed half-pixel binary image (one byte per working pixel)
  uint8_t edgePointCount = 0;      // written by the image-based linear locator
  QvoSegmentList segments;         // straight edge segments, longest first, all-zero terminated
  uint8_t strongGradientMean = 0;  // mean grey of the strong-gradient pixels of the last edge map
  uint8_t subsamplingLevel = 0;    // times the input was reduced by 2 each way
  QvoInputPixels inputPixels = QvoInputPixels::Grey;
};

// ---------------------------------------------------------------------------------------------------------------
// Scan lines of the linear front end

// The line state of one image pass.
struct QvoLineScanState {
  uint8_t passValue = 0;            // non-zero asks for a session reset; 2 also resets the image counters
  uint32_t partialResultCount = 0;  // lines that read characters without a complete symbol (bar-code-like lines)
  int32_t segmentCount = 0;         // segments laid since the pass began, refused ones included
  uint32_t directionToggle = 1;     // inverted by every segment; the aim-row scans toggle it to keep a direction
  int32_t microPdfStartMisses = 0;
  int32_t microPdfEndMisses = 0;
  // The four crossings of stacked rows kept for the linked-part searches; (0, 0) means none. The dispatcher moves
  // them into working-image coordinates when it prepares a region.
  QvoPoint microPdfStart;
  QvoPoint microPdfEnd;
  QvoPoint pdfStart;
  QvoPoint pdfStop;
  uint32_t extendedBudget = 0;  // raises the segment budget while a PDF417-guided rescan runs
  QvoPoint startOffsetPoint;
  QvoPoint stopOffsetPoint;
  QvoPoint stopCrossingCopy;
  QvoPoint startCrossingCopy;
  uint32_t diagonal = 0;  // the last segment was sampled with two samples per diagonal step
  uint16_t startModuleWidth = 0;
  uint16_t stopModuleWidth = 0;
  uint32_t budgetExhausted = 0;   // the segment budget is used up: lay no more segments
  uint32_t stackedCode = 0;       // set after more than 3 PDF417 or MicroPDF417 row reads; nothing sets it yet
  QvoPoint scanCentre;            // the aim point of the image's scan pattern
  uint32_t secondPathOption = 0;  // turns the second element path on
  uint8_t lineMode = 0;           // the element-line mode handed to the line decode

  std::array<QvoPoint*, 4> SavedPoints() { return {&microPdfStart, &microPdfEnd, &pdfStart, &pdfStop}; }
};

// A line along the rows of a symbol, laid by the callers of the segment decode for families of segments.
struct QvoLineGuide {
  enum class State : uint8_t { Unknown = 0, SlopeKnown = 1, RowsAlong = 2 };
  State state = State::Unknown;
  int32_t slope = 0;  // dy x 1024 / dx of the row direction
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// What one segment decode reports beside its status.
struct QvoLineResult {
  bool refinedSlopeAvailable = false;
  int32_t refinedSlope = 0;  // 1/1024
};

// The geometry of the last decoded line and the outline traced around its symbol.
struct QvoLineGeometry {
  uint32_t firstPartFlag = 0;
  QvoSegment segment;                           // as sampled, after orientation
  uint16_t startIndex = 0, endIndex = 0;        // the decoded part's first and last sample on the line
  uint16_t startPosition = 0, endPosition = 0;  // the same in sub-samples
  int32_t interpolation = 1;                    // 1, 2 or 4
  uint32_t edgeMethod = 0;
  int32_t sampleCount = 0;
  std::array<uint16_t, 2> traceLimits{};  // for PDF417 rows
  // The outline.
  uint32_t outlineStatus = 0;            // non-zero: an outline is known (the tracing status)
  QvoPoint outlineFirst, outlineSecond;  // first long side (working image)
  QvoPoint secondSideFirst, secondSideSecond;
  QvoPoint extendedFirst, extendedSecond;  // the first side extended to the borders: where a linked part is sought
  QvoPoint sideCopyFirst, sideCopySecond;  // the first side before extension
  QvoPoint rowLineFirst, rowLineSecond;    // along the rows of the stacked symbol last read in part
  QvoPoint partStart, partEnd;             // the decoded part of the segment
  QvoPoint firstSideNormal, secondSideNormal;
  uint32_t decodeFound = 0;  // the last line was a part continued elsewhere; the stacked-row search's hits
  uint32_t linkedSearchFallback = 0;
  uint32_t linkedSearchMiss = 0;
  QvoOutlineCache cache;  // the bounds tracer's ends; its bothDirectionsRequired is the trace mode
};

// The line-method record shared by the line decode and the decode loop.
struct QvoLineMethodState {
  int32_t edgeMethodCounter = -1;     // -1 at the start of every pass
  int32_t codewordWidthHint = 0;      // PDF417, in samples
  std::array<int32_t, 4> aimWords{};  // cleared by a session reset
  uint8_t countdown = 0;              // passes left before the aim scans run again
  uint32_t extendedSearch = 0;        // the hold word: non-zero skips the linear aim scans
};

namespace scan_pass_flag {
inline constexpr uint8_t kRescaled = 1 << 0;
inline constexpr uint8_t kEdgeDecoders = 1 << 1;
inline constexpr uint8_t kModuleLoop = 1 << 2;
inline constexpr uint8_t kStackedRows = 1 << 3;
inline constexpr uint8_t kCode128Boost = 1 << 4;
inline constexpr int kScaleShift = 5;  // the scale takes the three bits above the flags
inline constexpr uint8_t kAllFlags = (1 << kScaleShift) - 1;
inline constexpr uint8_t kScaleMask = 7;
}  // namespace scan_pass_flag
namespace scan_pass_result {
inline constexpr uint8_t kRescaledDecode = 1 << 0;
inline constexpr uint8_t kSpanFound = 1 << 1;
inline constexpr uint8_t kNarrowBins = 1 << 2;
}  // namespace scan_pass_result

// Where the symbol lies on a line that was cut into elements.
struct QvoLineSpan {
  bool found = false;           // quiet zones were seen on both sides
  uint16_t start = 0, end = 0;  // samples of the line
  uint16_t firstElement = 0, lastElement = 0;
  uint16_t lineLength = 0;
};

// The scan-pass record of the linear front end.
struct QvoScanPass {
  uint8_t flags = 0;   // scan_pass_flag; bits 5-7 the scale of a rescaled pass
  uint8_t result = 0;  // scan_pass_result
  uint16_t spanStart = 0, spanEnd = 0;
  uint16_t spanFirstElement = 0, spanLastElement = 0;
  uint16_t lineLength = 0;

  // The interpolation factor of the line's widths and positions: units per sample. Setting it keeps the flags.
  uint32_t Scale() const { return flags >> scan_pass_flag::kScaleShift; }
  void SetScale(uint32_t scale) {
    flags = uint8_t((flags & scan_pass_flag::kAllFlags) | (scale & scan_pass_flag::kScaleMask)
                                                              << scan_pass_flag::kScaleShift);
  }
  void SetSpan(const QvoLineSpan& span) {
    result = uint8_t((result & ~scan_pass_result::kSpanFound) | (span.found ? scan_pass_result::kSpanFound : 0));
    spanStart = span.start;
    spanEnd = span.end;
    spanFirstElement = span.firstElement;
    spanLastElement = span.lastElement;
    lineLength = span.lineLength;
  }
};

// The current scan line the linear modules work on.
struct QvoScanLine {
  const uint16_t* widths = nullptr;  // bars and spaces alternating
  const uint16_t* extremeOffsets = nullptr;
  const uint16_t* extremeLevels = nullptr;
  uint16_t count = 0;
  uint16_t secondCount = 0;
  uint8_t* writeLimit = nullptr;  // of the decoded-character buffer
  uint16_t firstColour = 0;       // 1 when the first element is dark
};

// The element buffer of the line decode.
inline constexpr int kQvoMaxElements = 512;
struct QvoElementWidths {
  uint32_t count = 0;
  std::array<uint16_t, kQvoMaxElements + 1> widths{};  // a 0 follows the last width
  int32_t blockMean = 0, blockMin = 0, blockMax = 0;   // of the most active 128-sample block
  int32_t centre = 0;
  int32_t profileLength = 0;
  QvoPoint decodedStart, decodedEnd;  // working-image ends of the part the last decode used
  uint32_t passWord = 0;              // cleared per image; the keep flag of the line decode
};

// ---------------------------------------------------------------------------------------------------------------
// Linked parts, reread suppression, capture

// The one linked-region record of the line tracking: the outline quad of a decoded linear symbol, as located for
// its linked component.
struct QvoLinkedRegion {
  uint32_t found = 0;                       // the four corners are valid
  uint32_t skipTests = 0;                   // skips the angle and side tests of the linked-quad location
  uint32_t nestedSearch = 0;                // set while a linked-region location runs (the UPC/EAN composite linkage)
  std::array<QvoPoint, 4> corners{};        // start-first, far-first, start-second, far-second
  std::array<uint32_t, 2> regionChecked{};  // set by the dispatcher
  uint32_t linkedPart = 0;                  // read by the dispatcher: a linked part was seen
};

// The last two joined messages of a composite or TLC39 symbol, older first, as the held-part update completes them:
// the same message twice in a row counts as a repeat of the same symbol.
struct QvoJoinedReads {
  uint16_t olderLength = 0, newerLength = 0;
  uint16_t olderSymbology = 0, newerSymbology = 0;
  bool SameTwice() const { return olderLength == newerLength && olderSymbology == newerSymbology; }
};

// The part of the reread state that the decode loop copies before each decode attempt and may hand back.
struct QvoRereadSnapshot {
  uint16_t currentTimeout = 0;  // T1 or T2, as last chosen
  uint32_t familyBlockTime = 0;
  uint32_t familyMask = 0;
  uint32_t referenceTime = 0;  // of the last delivery or repeat
  uint32_t commandBaseTime = 0;
  QvoJoinedReads joined;
  uint16_t lastLength = 0, lastHash1 = 0, lastHash2 = 0;
  uint8_t lastSymbology = 0;
  uint16_t candidateLength = 0, candidateHash1 = 0, candidateHash2 = 0, candidateFullHash = 0, candidateFullLength = 0;
  uint8_t candidateSymbology = 0;
  uint16_t counter = 0;  // reread_counter
  uint8_t statisticsMode = 0;
  uint8_t flags = 0;      // reread_flag
  uint8_t lineFlags = 0;  // reread_line
};
namespace reread_counter {
inline constexpr uint16_t kIdenticalMask = 0x7F;
inline constexpr int kFullShift = 7;
inline constexpr uint16_t kSeen = 1 << 14;  // a symbol was seen in this image but suppressed
inline constexpr uint16_t kWaiting = 1 << 15;
}  // namespace reread_counter
namespace reread_flag {
inline constexpr uint8_t kCommandCandidates = 1 << 0;
inline constexpr uint8_t kContinuous = 1 << 1;
}  // namespace reread_flag
namespace reread_line {
inline constexpr uint8_t kAfterLine = 1 << 6;     // cleared after every line decode and every pass
inline constexpr uint8_t kNoSecondPath = 1 << 7;  // blocks the second element path for the current line
}  // namespace reread_line

struct QvoRereadEntry {
  uint16_t hash1 = 0, hash2 = 0;
  uint8_t symbology = 0;
};
struct QvoRereadState {
  QvoRereadSnapshot live;
  QvoRereadSnapshot comparison;  // saved before each reread check
  uint16_t collectedCount = 0;
  std::array<QvoRereadEntry, 10> collected{};
  uint16_t readsSeen = 0, resultsCounted = 0;
  uint32_t statisticsWindowStart = 0;
  bool persistent = false;  // survives a reset
};

// The outcome of placing a capture area, for the signature capture (around a decoded symbol) and the image capture
// (from the image-based locator).
struct QvoCaptureStatus {
  enum class State : uint8_t { None = 0, Ready = 1, Failed = 2 };
  const uint8_t* frameCopy = nullptr;  // the captured frame copy (signature capture)
  State state = State::None;
  uint8_t ruleIndex = 0;
  uint8_t statusClass = 0;   // 0 none; for the image capture, the locator's reason (QvoLocatorStatus)
  uint8_t statusDetail = 0;  // a count
  uint32_t controlBit0 = 0;  // copies of the capture control bits, which select the events
  uint32_t controlBit1 = 0;
  uint32_t statusPending = 0;      // class and detail were set
  uint16_t width = 0, height = 0;  // of the prepared capture area
};

// ---------------------------------------------------------------------------------------------------------------
// The decode interface's own state

// The engine models that some stages treat apart; device control knows every model by name.
namespace engine_model {
inline constexpr uint32_t kSinglePhaseLinear = 1;  // decodes no line that opens a new session
inline constexpr uint32_t kLinear = 12;            // pairs the derivative's peaks
inline constexpr uint32_t kLargeBlock = 13;        // larger activity blocks; flags its requests
inline constexpr uint32_t kFlagged = 17;           // flags its requests
inline constexpr uint32_t kSharpened = 19;         // a grey profile that does not read is read again sharpened
}  // namespace engine_model

// The input of a decode call.
enum class QvoInputFormat : uint32_t {
  Grey = 0,
  LinearProfile = 1,  // one grey line of a linear imager (height 1)
  ElementWidths = 2,
  Yuyv = 3,
  Yvyu = 4,
  WidthRecord = 5,
};
enum class QvoReaderMode : uint8_t {
  Undefined = 0,
  ElementWidths = 1,
  LinearImager = 2,
  Imager = 3,
  SpanSearch = 4,  // lines without a reported span: the edge decoders' span finder looks for it
  Classifying = 0xFF
};

// The capture state of the last extended decode, as its caller reads it.
struct QvoCaptureSummary {
  uint16_t bits = 0;  // capture_summary
  uint16_t width = 0, height = 0;
  uint8_t signatureClass = 0, signatureDetail = 0, imageClass = 0, imageDetail = 0;
};
namespace capture_summary {
inline constexpr int kSignatureState = 0;  // two bits
inline constexpr int kSignatureRule = 2;   // two bits
inline constexpr int kSignatureControl0 = 4;
inline constexpr int kSignatureControl1 = 5;
inline constexpr int kSignaturePending = 6;
inline constexpr int kImageState = 7;  // two bits
inline constexpr int kImageRule = 9;   // two bits
inline constexpr int kImageControl0 = 11;
inline constexpr int kImageControl1 = 12;
inline constexpr int kImagePending = 13;
}  // namespace capture_summary

struct QvoApiState {
  uint16_t dumpCounter = 0;  // good reads, while the good-read dump mode is 2
  uint32_t readSessionStart = 0;
  uint32_t decodeSessionStart = 0;
  uint16_t decodesInSession = 0;
  uint32_t callStart = 0;
  uint32_t sessionDecodeTime = 0;
  std::vector<uint8_t> dynamicBuffer;
  std::span<uint8_t> callerBuffer;  // a caller-supplied work buffer, never grown or freed
  bool useCallerBuffer = false;
  std::span<uint8_t> temporaryImage;  // for image conditioning; empty: allocate per call
  QvoPoint aim;
  bool aimSet = false;
  QvoPoint stickyAim;
  bool stickyAimSet = false;
  void (*scriptOutput)(uint8_t) = nullptr;
  bool captureEventsSuppressed = false;
  uint8_t pendingNewSession = 0;
  uint8_t linearImagerPhase = 0;
  QvoCaptureSummary capture;  // written by the extended decode
  QvoReaderMode readerMode = QvoReaderMode::Undefined;
  uint32_t engineModel = 0;
  uint32_t widthOverride = 0;      // run-time width-conversion override
  bool workBufferRefused = false;  // the call ended before decoding: no work buffer of the size it needed
};

// The counters of the decode loop that survive from image to image.
struct QvoImageCounters {
  uint16_t image = 0;           // 0..29
  uint16_t alternation = 0;     // 0 or 1
  uint32_t fiveCycle = 0;       // 0..4
  uint32_t thresholdPhase = 0;  // 0..15
};

// The shared decode-status word of the matrix readers: 1 when the last block corrected.
using QvoSymbolDecoded = uint32_t;

// ---------------------------------------------------------------------------------------------------------------
// Module slots: each stage declares its own context and fills its slot at start-up.
struct QvoLinearContext;       // the linear scheduler, its modules, held parts and the locator
struct QvoQrContext;           // QR Code and Micro QR
struct QvoDataMatrixContext;   // Data Matrix
struct QvoOtherMatrixContext;  // MaxiCode, PDF417, Aztec, Han Xin, postal
struct QvoResultContext;       // multi-code collection, append, editing
struct QvoCaptureContext;      // capture rules and images
struct QvoDecodeLoopBuffers;   // the decode loop's region and binary buffers

// ---------------------------------------------------------------------------------------------------------------
// The engine

struct QvoEngine {
  explicit QvoEngine(std::filesystem::path fileRoot = {}) : protocol(std::move(fileRoot)) {}
  QvoEngine(const QvoEngine&) = delete;
  QvoEngine& operator=(const QvoEngine&) = delete;

  QvoProtocol protocol;  // settings, store, events, command classes
  QvoApiState api;
  // Asked by QvoPoll in long loops whether the decode may go on; none: always. Set by the caller, kept by Initialize.
  std::function<bool()> mayContinue;

  QvoSymbolResult result;
  QvoOutputBuffer output;
  QvoImageContext image;
  QvoWorkArea work;
  QvoImageCounters counters;
  QvoSymbolDecoded matrixStatus = 0;

  QvoLineScanState lineScan;
  QvoLineGeometry lineGeometry;
  QvoLineMethodState lineMethod;
  QvoScanPass scanPass;
  QvoScanLine scanLine;
  QvoElementWidths elements;
  QvoLinkedRegion linkedRegion;
  QvoRereadState reread;
  QvoCaptureStatus signatureCapture;
  QvoCaptureStatus imageCapture;

  std::shared_ptr<QvoLinearContext> linear;
  std::shared_ptr<QvoQrContext> qr;
  std::shared_ptr<QvoDataMatrixContext> dataMatrix;
  std::shared_ptr<QvoOtherMatrixContext> otherMatrix;
  std::shared_ptr<QvoResultContext> results;
  std::shared_ptr<QvoCaptureContext> capture;
  std::shared_ptr<QvoDecodeLoopBuffers> loopBuffers;
};

// Clears the scan-pass record: its flags become the linear-imager set (1) or the image set (0x1C).
inline void QvoResetScanPass(QvoEngine& engine, bool linearImager) {
  engine.scanPass = {};
  engine.scanPass.flags =
      linearImager
          ? scan_pass_flag::kRescaled
          : uint8_t(scan_pass_flag::kModuleLoop | scan_pass_flag::kStackedRows | scan_pass_flag::kCode128Boost);
}

}  // namespace kestro::qvo
