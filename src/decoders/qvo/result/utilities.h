// Small helpers the linear, stacked and postal modules of engine M share: editing a result's data in place, where the
// elements of the current scan line lie, the length rules and check digits of the linear symbologies, a few words of
// shared decode state, and which symbologies are read as areas.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/qvo/result/symbol_result.h"

namespace kestro::qvo {

struct QvoEngine;
struct QvoScanLine;

// Text read in a direction: +1 forwards from `at`, any other value backwards. Index 0 is the first character read.
struct QvoTextView {
  const uint8_t* at = nullptr;
  uint16_t length = 0;
  int8_t direction = 1;

  static QvoTextView Of(const QvoSymbolResult& result) { return {result.data, result.dataLength, result.direction}; }
  uint8_t operator[](size_t i) const { return direction == 1 ? at[i] : *(at - i); }
  uint16_t size() const { return at ? length : 0; }
};

// Opens (remove false) or closes `count` bytes in front of the 1-based `position` of the data in reading order;
// position 0 counts as 1. Forward data move their tail; backward data move their head and the data pointer, so the
// bytes behind the edit stay where they are. Counts and positions are cut to the data. Returns the new length.
// The caller makes sure that the buffer behind the data (forwards) or in front of it (backwards) has the room.
uint16_t QvoResultShiftData(uint16_t count, uint16_t position, bool remove, QvoSymbolResult& result);
// Puts `byte` in front of every character whose bit is set in `mask` (bit 0 = the first character read), counting
// the characters as they were before the call.
void QvoResultInsertAtMask(uint8_t byte, uint32_t mask, QvoSymbolResult& result);

// The end position of an element of the current scan line: the sum of the widths from the first up to it. 0 for an
// element that is not on the line.
uint16_t QvoElementPosition(const QvoScanLine& line, const uint16_t* element);
// The colour of an element: the line's first colour at even indexes, its inverse at odd ones.
uint16_t QvoElementColour(const QvoScanLine& line, const uint16_t* element);

// The shared decode state of the modules: whose partial rows are held, the 2D component a linear symbol may link to,
// and the special image mode of the current image.
namespace special_mode {
inline constexpr uint32_t kNormal = 0;
inline constexpr uint32_t kSignatureRegion = 2;
inline constexpr uint32_t kImageRegion = 3;
inline constexpr uint32_t kMultiCode = 4;
}  // namespace special_mode
struct QvoSharedDecodeState {
  uint8_t rowOwner = 0;  // a symbology number, e.g. 31 Codablock F or 36 MicroPDF417
  uint8_t linkedId = 0;  // e.g. 43 a CC-A component, 36 MicroPDF417, 31 Codablock F
  uint32_t specialMode = special_mode::kNormal;
};
void QvoRowOwnerClear(QvoEngine& engine);
uint8_t QvoRowOwnerGet(const QvoEngine& engine);
void QvoRowOwnerSet(QvoEngine& engine, uint8_t id);
void QvoLinkedIdClear(QvoEngine& engine);
uint8_t QvoLinkedIdGet(const QvoEngine& engine);
void QvoLinkedIdSet(QvoEngine& engine, uint8_t id);

// Length rules of the linear symbology groups.
enum class QvoLengthMode : uint8_t { Minimum = 0, Fixed = 1, Range = 2 };  // 2 and above: a range
uint16_t QvoMinLength(uint8_t mode, uint16_t defaultMin, uint16_t l1, uint16_t l2);
bool QvoLengthAllowed(uint16_t length, uint8_t mode, uint16_t l1, uint16_t l2, uint8_t l3);

// The pharmaceutical check: the digit at the 1-based position equals (7 d1 + 6 d2 + ... + 2 d6) mod 11 mod 10, d1
// being the digit just before it. False when one of the seven is no digit or lies outside the text.
bool QvoChecksumMod11W72(const QvoTextView& text, uint16_t position);
// Digits taken every `step` bytes, weighted 1 at the last and then 3, 1, 3 ... going back, sum to a multiple of 10.
// Digit values are the characters masked with 0xCF. False for fewer than two digits or digits beyond the span.
bool QvoChecksumMod10W3(std::span<const uint8_t> digits, uint16_t count, uint16_t step);

// Matrix symbologies and the four-state postal codes, whose results carry four corners of their own.
bool QvoIsAreaSymbology(uint32_t id);

}  // namespace kestro::qvo
