// What the stages of engine M call of one another: the decode loop and the dispatcher call the linear front end,
// the matrix modules, the image analysis, result collection, reread suppression and the capture; the decode
// interface calls the result assembly and the module start-up. Each stage defines its own functions; this header
// only fixes how they are called. All work on the one `QvoEngine`.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "decoders/qvo/api/state.h"

namespace kestro::qvo {

// The engine's log facility prints nothing; its callers still name their texts.
inline void QvoLog(const char* /*format*/, ...) {}

// ---------------------------------------------------------------------------------------------------------------
// Requests and regions of a decode

// One grey image to decode, at most 1296 x 1296 and 1,327,104 pixels.
struct QvoDecodeRequest {
  const uint8_t* pixels = nullptr;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t newSession = 0;
  QvoPoint aim;
  bool modelFlag = false;      // engine models 13 and 17
  uint32_t readiness = 0xFF;   // of the caller's focus record
  uint32_t locatorOption = 0;  // the focus record's second word
  uint32_t option = 0;
  uint8_t classMask = 0xFF;  // decode_class

  QvoLumaView Image() const { return {pixels, width, height}; }
};
namespace decode_class {
inline constexpr uint8_t kAimLines = 1 << 0;
inline constexpr uint8_t kColumnBand = 1 << 1;
inline constexpr uint8_t kLinearInRegions = 1 << 2;
inline constexpr uint8_t kMatrixAndPostal = 1 << 3;
inline constexpr uint8_t kAll = 0xFF;  // also enables the image-based linear locator
}  // namespace decode_class

// An axis-aligned rectangle of pixels, x1 and y1 exclusive.
struct QvoRect {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int32_t Width() const { return x1 - x0; }
  int32_t Height() const { return y1 - y0; }
  bool Contains(const QvoRect& r) const { return r.x0 >= x0 && r.y0 >= y0 && r.x1 <= x1 && r.y1 <= y1; }
};

// The block grid of one pass: scores of 32 x 24-pixel blocks (48 x 36 for engine model 13).
struct QvoBlockGrid {
  std::vector<int32_t> scores;  // columns x rows, row-major; border blocks are never scored
  uint16_t columns = 0, rows = 0;
  uint16_t blockHeight = 0, blockWidth = 0;
  uint16_t bestColumn = 0, bestRow = 0;
  int32_t bestScore = 0;
  int32_t step = 0;        // the least grey difference that counts
  int32_t moduleSize = 0;  // of the region being dispatched
  int32_t contrast = 0;
  int32_t noBlock = 0;  // no useful block is left
};

// A candidate region: the grown area, one block more on each side, and the 2 x 2 blocks around its seed.
struct QvoRegion {
  QvoRect tight, wide, seed;
  int32_t seedScore = 0;
  uint16_t blockCount = 0;
  uint16_t seedColumn = 0, seedRow = 0;
};
inline constexpr int kQvoMaxRegions = 6;

// ---------------------------------------------------------------------------------------------------------------
// Image analysis and region preparation

void QvoGridInit(QvoBlockGrid& grid, int blockWidth, int blockHeight);
// 1 when the grid was built; 0 when memory was short or the mode is not 0..3.
int QvoAnalyseImage(QvoEngine& engine, const QvoDecodeRequest& request, QvoPoint aim, int mode, QvoBlockGrid& grid);
int QvoCollectRegions(QvoEngine& engine, QvoBlockGrid& grid, std::span<QvoRegion, kQvoMaxRegions> regions);
int QvoRegionContrast(const QvoLumaView& image, const QvoRect& rect);
int QvoEstimateModuleSize(const QvoLumaView& image, const QvoRect& rect, int contrast, int32_t& threshold);
bool QvoRegionTooWeak(const QvoBlockGrid& grid);
bool QvoRegionIsHard(const QvoBlockGrid& grid);
// A line (x0, y0, x1, y1) along the strongest blob's axis, for the postal search.
bool QvoBlobAxisLine(const QvoBlockGrid& grid, std::array<int32_t, 4>& line);

// The edge map of the working image into the work area's segment list; the number of segments.
uint32_t QvoBuildEdgeMap(QvoEngine& engine, int mode, int gradientThreshold, int minimumLength);
// The packed half-pixel binary image of the working image, thresholded at level.
void QvoBinarizeHalfPixel(QvoEngine& engine, const uint8_t* source, uint8_t* binary, int level);
// source rows of `stride` pixels; the rectangle's columns x0 .. x1 - 1 and rows y0 .. y1 - 1.
void QvoUpsampleRegion2x(uint8_t* dst, const uint8_t* source, int stride, const QvoRect& rect);
void QvoUpsampleRegion3to2(uint8_t* dst, const uint8_t* source, int stride, uint8_t* scratch, const QvoRect& rect);

// ---------------------------------------------------------------------------------------------------------------
// The linear front end

int QvoScanLineSegment(QvoEngine& engine, int x0, int y0, int x1, int y1, int mode, QvoLineGuide* guide,
                       QvoLineResult* lineResult, bool quiet);
int QvoFollowUpLineDecode(QvoEngine& engine, int status, int x0, int y0, int x1, int y1, uint32_t* retried,
                          QvoLineGuide* guide);
int QvoScanAroundPoint(QvoEngine& engine, int x, int y, bool rowsOnly, std::span<uint8_t> work);
int QvoScanAroundAimPoint(QvoEngine& engine, int x, int y, std::span<uint8_t> work);
int QvoScanColumnBand(QvoEngine& engine, int x, int y);

// One line of element widths, as the element-width inputs give it.
struct QvoElementLine {
  std::span<const uint16_t> widths;
  const uint16_t* auxiliary1 = nullptr;
  const uint16_t* auxiliary2 = nullptr;
  uint16_t firstColour = 0;
};
int QvoDecodeElementLine(QvoEngine& engine, bool discardPartials, const QvoElementLine& line, bool keep,
                         uint8_t lineMode);

// One grey profile of a linear imager turned into element widths in the front end's own arrays.
struct QvoProfileEdges {
  QvoElementLine line;
  QvoLineSpan span;
};
// Uses the first 62208 bytes of the engine's work buffer.
QvoProfileEdges QvoProfileToEdges(QvoEngine& engine, std::span<const uint8_t> profile, uint32_t phaseMask, int mode);

int QvoHoughEdgeSearch(QvoEngine& engine, std::span<const QvoEdgeSegment> segments, std::span<uint8_t> work, int mode);

void QvoLocatorReset(QvoEngine& engine);
uint32_t QvoLocatorOptions(const QvoEngine& engine);
// Bytes of the image-based locator's settings the decode loop hands it.
struct QvoLocatorCall {
  uint32_t readiness = 0;
  uint32_t locatorOption = 0;
  bool fromDecodeLoop = true;
  bool variant = false;
  uint8_t scale = 0;
  uint8_t preCheck = 0;
  uint8_t minimumSize = 0;
};
int QvoLocateLinearInImage(QvoEngine& engine, const QvoLumaView& full, const QvoLocatorCall& call);
// The locator's settings bytes 1, 2 and 3 (pre-check, minimum size, scale) and its first byte.
QvoLocatorCall QvoLocatorSettings(const QvoEngine& engine);

bool QvoHeldPartPresent(const QvoEngine& engine);
void QvoSeekLinkedPart(QvoEngine& engine, int& status, bool& found);
void QvoLocateLinkedRegion(QvoEngine& engine);

void QvoSetLinearMask(QvoEngine& engine, uint32_t mask);
uint32_t QvoLinearEnabledMask(const QvoEngine& engine);
bool QvoLinearOptionActive(const QvoEngine& engine);
void QvoLinearSetupAll(QvoEngine& engine);
void QvoLinearRestart(QvoEngine& engine);
void QvoResetLineScanState(QvoEngine& engine, uint32_t value);
void QvoResetLineTracking(QvoEngine& engine);
void QvoResetPartialReads(QvoEngine& engine);
void QvoHeldPartClear(QvoEngine& engine);
void QvoStackedCode39Discard(QvoEngine& engine);
void QvoResetAimState(QvoEngine& engine);
void QvoSelectPeakFinder(QvoEngine& engine, uint32_t model);
void QvoSetDecodeStatus(QvoEngine& engine, uint8_t a, uint8_t b);
bool QvoReencodeResult(QvoEngine& engine, QvoWidthBuffer& widths, uint32_t mode, QvoSymbolResult& result);
// True when the linked-part setting of the composite group keeps UPC/EAN linkage off.
bool QvoCompositeLinkageOff(const QvoEngine& engine);

// ---------------------------------------------------------------------------------------------------------------
// Matrix and postal modules

uint8_t QvoDataMatrixScanRect(QvoEngine& engine, const QvoLumaView& image, const QvoRect& rect);
bool QvoDataMatrixScanImage(QvoEngine& engine, uint8_t& polarity, uint8_t& moduleSize);
QvoSymbolDecoded QvoDataMatrixLocate(QvoEngine& engine, uint8_t polarity, uint8_t moduleSize);
QvoSymbolDecoded QvoDataMatrixFromCorners(QvoEngine& engine);
QvoSymbolDecoded QvoDataMatrixFromEdges(QvoEngine& engine, bool erasures);
void QvoQrDecode(QvoEngine& engine, bool smallMatrix);  // leaves its outcome in engine.matrixStatus
bool QvoBullseyeFind(QvoEngine& engine);
QvoSymbolDecoded QvoMaxiCodeDecode(QvoEngine& engine);
QvoSymbolDecoded QvoAztecDecode(QvoEngine& engine);
QvoSymbolDecoded QvoHanXinDecode(QvoEngine& engine, QvoPoint aim, int tolerance, uint8_t aimSelection);
void QvoPdf417Reset(QvoEngine& engine);
void QvoPdf417PassStart(QvoEngine& engine);  // clears the PDF417 module's per-pass word
void QvoMicroPdfReset(QvoEngine& engine);
bool QvoPostalEnabled(const QvoEngine& engine);
// Structured append.
void QvoAppendHoldImage(QvoEngine& engine, const QvoDecodeRequest& request);
void QvoAppendHoldImageIfEnabled(QvoEngine& engine, const QvoDecodeRequest& request);
bool QvoAppendAssemble(QvoEngine& engine, const QvoDecodeRequest& request);
void QvoAppendNotify(QvoEngine& engine);
uint32_t QvoAppendPartCount(const QvoEngine& engine);

// ---------------------------------------------------------------------------------------------------------------
// Results

// 0, or 2 when a decoded symbol's data do not fit; empties the result.
int buildResultRecord(QvoEngine& engine, QvoResultBlock& block, uint32_t capacity);
void QvoModulesInit(QvoEngine& engine);
void QvoModulesStop(QvoEngine& engine);
void QvoMultiImageStart(QvoEngine& engine, const QvoDecodeRequest& request);
bool QvoMultiCollect(QvoEngine& engine, const QvoDecodeRequest& request, const QvoRereadSnapshot& before);
void QvoMultiImageEnd(QvoEngine& engine);
bool QvoMultiEnabled(const QvoEngine& engine);
uint32_t QvoMultiPassLimit(const QvoEngine& engine);  // passes per image, 2..8
void QvoRereadAfterDecode(QvoEngine& engine, uint32_t passWord, const QvoRereadSnapshot& before, QvoPoint aim,
                          int tolerance);
// Device control: the reread reference time becomes now; the width conversion's run-time override (answers the
// reply byte); the linear front end's aim point.
void QvoRereadTouch(QvoEngine& engine);
int QvoSetWidthOverride(QvoEngine& engine, uint32_t value);
void QvoSetLinearAim(QvoEngine& engine, int x, int y);
void QvoSpecialModeSet(QvoEngine& engine, uint32_t mode);
uint32_t QvoSpecialModeGet(const QvoEngine& engine);

// ---------------------------------------------------------------------------------------------------------------
// Capture

void QvoClearImageGeometry(QvoEngine& engine);
void QvoPrepareCapture(QvoEngine& engine);
bool QvoImageRegionsEnabled(const QvoEngine& engine);
// 0 when a matching capture rule could not place its area (the data are then withheld).
int QvoResultCaptureRegion(QvoEngine& engine, uint32_t readiness, uint32_t locatorOption);
void QvoResetImageState(QvoEngine& engine);
// The two captures that the retrieval calls hand out.
enum class QvoCaptureKind : uint8_t { Signature = 2, Image = 3 };
// What the retrieval calls tell of the last capture of a kind.
struct QvoCaptureInfo {
  uint16_t width = 0, height = 0;
  uint8_t format = 0;              // an ImgFormat
  uint32_t size = 0;               // bytes
  std::array<uint8_t, 3> spare{};  // the descriptor's other bytes beside the format, handed on as found
};
QvoCaptureInfo QvoCaptureInfoOf(const QvoEngine& engine, QvoCaptureKind kind);
// After its delivery: a capture is handed out once.
void QvoForgetCapture(QvoEngine& engine, QvoCaptureKind kind);
// Each writes its capture into the buffer: 0, or 2 when the buffer is too small; `produced` says whether an image
// was written.
uint32_t QvoGetSignatureImage(QvoEngine& engine, std::span<uint8_t> buffer, bool& produced);
uint32_t QvoCaptureLocatedRegion(QvoEngine& engine, std::span<uint8_t> buffer, bool& produced);

// ---------------------------------------------------------------------------------------------------------------
// Clock and dumps

// What a decode call was given, as a dump keeps it: a grey image (one row: a linear imager's line), a YUV frame or
// element widths.
struct QvoDumpedInput {
  QvoDumpedInput() = default;
  QvoDumpedInput(const QvoLumaView& image) : grey(image) {}  // NOLINT(google-explicit-constructor)
  QvoLumaView grey;
  std::span<const uint8_t> yuv;  // two bytes a pixel, yuvWidth x yuvHeight
  uint16_t yuvWidth = 0, yuvHeight = 0;
  bool yvyu = false;
  std::span<const uint16_t> widths;
  int firstColour = 0;
};
// Writes the input, the result block and the events under the dump directory; index -1 for unnumbered names.
void QvoDebugDump(QvoEngine& engine, std::string_view prefix, const QvoDumpedInput& input, const QvoResultBlock& block,
                  std::span<const uint8_t> events, int index);
void QvoTimingStart();
uint32_t QvoElapsedMs();
uint32_t QvoElapsedMsSince(uint32_t stamp);  // saturates at 65535

// ---------------------------------------------------------------------------------------------------------------
// Stopping a decode

// Thrown by QvoPoll when the caller stops the decode; the decode call catches it and answers "nothing read". Every
// stage holds its memory in owning objects, so nothing is lost when it unwinds.
struct QvoDecodeStopped {};
// To be called in every loop that may run for more than a fraction of a millisecond.
void QvoPoll(QvoEngine& engine);

}  // namespace kestro::qvo
