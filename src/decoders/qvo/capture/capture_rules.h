// Capture images of engine M: besides its data, a decoded symbol can bring an image area placed relative to it by one
// of four capture rules (a signature field beside a bar code, the symbol itself) or found by the image-based linear
// locator. This header holds the rules as the capture reads them, the per-image state, the small tests of the rule
// check, and the frame copy and rendering of the capture image.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/capture/context.h"
#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/result/utilities.h"

namespace kestro::qvo {

// One capture rule of group 'v', read from its store.
struct QvoCaptureRule {
  enum class Mode : uint8_t { Off = 0, BesideSymbol = 1, Symbol = 2, Located = 3, LocatedVariant = 4 };
  Mode mode = Mode::Off;
  uint8_t symbology = 0;  // 0: any
  uint16_t length = 0;    // 0: any
  std::array<uint8_t, 26> pattern{};
  uint16_t patternLength = 0;
  uint8_t preCheck = 0;
  uint8_t minimumSize = 0;  // percent of the full image
  int16_t offsetX = 0, offsetY = 0;
  uint16_t width = 0, height = 0;
  uint16_t unit = 0;          // offsets and sizes are in symbol lengths / unit
  uint16_t symbolHeight = 0;  // in the same units
  uint8_t scaleMode = 0;      // non-zero: the area is warped, not copied
  uint8_t binarize = 0;
  uint8_t fileFormat = 0;  // 1 JPEG, 2 TIFF
  uint8_t quality = 0;
  uint8_t stretch = 0;
  uint8_t sharpen = 0;
  uint8_t smoothing = 0;  // tenths of sigma
  uint8_t snapping = 0;   // bit 0: sides 0 and 2, bit 1: sides 1 and 3
  std::array<uint8_t, 50> parameters{};
  uint16_t parametersLength = 0;

  std::span<const uint8_t> Pattern() const { return std::span(pattern).first(patternLength); }
  std::span<const uint8_t> Parameters() const { return std::span(parameters).first(parametersLength); }
};
QvoCaptureRule QvoReadCaptureRule(const QvoProtocol& protocol, uint32_t index);
bool QvoCaptureMarkEnabled(const QvoProtocol& protocol);

// The capture control bits of group 'j'.
namespace capture_control {
inline constexpr uint8_t kSignatureEventA = 1 << 0;
inline constexpr uint8_t kSignatureEventB = 1 << 1;
inline constexpr uint8_t kSignatureReporting = 1 << 2;
inline constexpr uint8_t kImageEventA = 1 << 3;
inline constexpr uint8_t kImageEventB = 1 << 4;
inline constexpr uint8_t kImageReporting = 1 << 5;
}  // namespace capture_control
uint8_t QvoCaptureControl(const QvoProtocol& protocol);

// The special image mode of side snapping; the others are the result stage's (special_mode).
inline constexpr uint32_t kQvoSnappingImageMode = 5;

// Symbologies whose corners can anchor a capture area beside them.
bool QvoRegionAnchorSymbology(uint32_t id);

// Whether the quad's area is sharp enough for a capture: level 1 or 2 asks for edges of at least 110 or 130
// (of 255) relative to the contrast; level 0 accepts any box with some contrast.
bool QvoQuadSharpEnough(const QvoQuad& quad, const QvoLumaView& image, uint8_t level);

// The box around a point up to the far side of its frame lines, walked on the half-pixel binary image.
struct QvoBox {
  QvoPoint topLeft, bottomRight;
};
QvoBox QvoBoxAroundPoint(const QvoImageFrames& frames, int x, int y);

// Copies the rectangle (x1, y1 exclusive) of a frame of pixelBytes-byte pixels into dst without gaps. Only pixels
// inside the frame are read; the part of the rectangle outside it reads kQvoCaptureFill, or repeats the nearest
// border pixel (for packed YUV the chroma of the pair the border pixel belongs to, in the output's own order).
inline constexpr uint8_t kQvoCaptureFill = 0x80;
enum class QvoOutsidePixels : uint8_t { Fill, RepeatBorder };
void QvoCopyImageRect(uint8_t* dst, const uint8_t* src, int width, int height, int pixelBytes, const QvoRect& rect,
                      QvoOutsidePixels outside = QvoOutsidePixels::Fill);

// Renders the signature capture into buffer; true when an image was produced.
bool QvoRenderSignatureCapture(QvoEngine& engine, std::span<uint8_t> buffer, uint16_t width, uint16_t height);
// 0, or 2 when the buffer is smaller than the capture; `produced` says whether an image was written.
uint32_t QvoGetSignatureImage(QvoEngine& engine, std::span<uint8_t> buffer, bool& produced);

// The rule that matched the last result, set by the result-relative capture region and cleared per image.
std::optional<QvoCaptureRule> QvoCurrentCaptureRule(const QvoEngine& engine);

}  // namespace kestro::qvo
