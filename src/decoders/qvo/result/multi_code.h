// Multi-code collection and the code filter of group 'Y': up to eight slots each describe an expected symbol; symbols
// that fit are held until every slot is filled and then delivered as one message. While collecting, the decoder
// masks each used symbol in its own copy of the image so that the next pass finds the next symbol.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "decoders/qvo/geometry/frames.h"
#include "decoders/qvo/result/symbol_result.h"

namespace kestro::qvo {

struct QvoEngine;
struct QvoDecodeRequest;
struct QvoRereadSnapshot;

inline constexpr int kQvoMultiSlots = 8;
inline constexpr uint32_t kQvoMultiAreaSize = 8192;  // one byte of it stays unused

struct QvoMultiSlot {
  uint16_t symbology = 0, previousSymbology = 0;
  uint16_t offset = 0, previousOffset = 0;  // into the current and the previous-message area
  uint16_t length = 0, previousLength = 0;
  bool filled = false, previousFilled = false;
};

// Four corners in full-image coordinates, in the order the mask splits them: the diagonal runs from 0 to 3.
using QvoMaskQuad = std::array<QvoPoint, 4>;

struct QvoMultiState {
  std::array<uint8_t, kQvoMultiAreaSize> current{};
  std::array<uint8_t, kQvoMultiAreaSize> previous{};  // the parts of the last delivered message
  uint16_t currentTotal = 0;
  std::array<QvoMultiSlot, kQvoMultiSlots> slots{};
  uint32_t partTime = 0;       // of the last stored part
  uint32_t deliveryTime = 0;   // of the last message
  bool holdSame = false;       // a repeat of the last message's part is suppressed (hold A)
  bool holdDifferent = false;  // any other symbol is suppressed (hold B)
  uint8_t imageMask = 0;       // slots filled while reading this image
  uint8_t filledAtStart = 0;
  QvoMaskQuad quad{};
  bool quadValid = false;
  std::vector<uint8_t> imageCopy;  // the image the decoder reads and masks; the caller's image stays as it was
  std::vector<uint8_t> scratch;    // a result's data in reading order, with its placement
};

void QvoMultiImageStart(QvoEngine& engine, bool reset, const uint8_t* pixels, int width, int height);
// The image the decode passes read while collecting: the masked copy, or null to read the caller's image.
const uint8_t* QvoMultiImagePixels(const QvoEngine& engine);
void QvoMultiFlushTimeout(QvoEngine& engine, QvoSymbolResult& result);
void QvoMultiSlotsReset(QvoEngine& engine);
int QvoMultiFilledSlots(const QvoEngine& engine);
bool QvoSlotAccepts(const QvoEngine& engine, int slot, const QvoSymbolResult& result);
// The result's quadrilateral in full-image coordinates, each corner clamped into the image; false when none is known
// (the quad then covers the whole image).
bool QvoResultGeometry(QvoEngine& engine, QvoMaskQuad& quad, const QvoLumaView& image, const QvoSymbolResult& result);
// The quadrilateral of a linear or stacked result in full-image coordinates: the corners of its located linked
// region, the bounds of a PDF417 part's stored segment, or the corners found from the decoded line's ends.
bool QvoLinearQuad(QvoEngine& engine, QvoMaskQuad& quad, const QvoSymbolResult& result);
// Fills the quadrilateral with grey 127: the triangles (0, 1, 3) and (0, 2, 3).
void QvoMaskTriangle(const QvoMaskQuad& quad, uint8_t* pixels, int width, int height);

}  // namespace kestro::qvo
