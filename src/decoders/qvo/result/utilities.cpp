/*
 * Edits result data in place, measures elements of a scan line, applies length rules and check
 * digits, and keeps the shared decode state. Inserting by mask goes through the shift routine,
 * which for backward data also moves the data pointer, so the new byte must be written through the
 * pointer as it stands after the shift. Element position and colour rest on one index lookup that
 * gives -1 off the line. Setters reach the state through Results(engine), while getters answer
 * with the default when the engine holds no results.
 */
#include "decoders/qvo/result/utilities.h"

#include <algorithm>
#include <cstring>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/result/result_context.h"

namespace kestro::qvo {

// Opening one byte at position 3 of forward "ABCD" moves "CD" up by one and gives length 5. The
// gap keeps its old byte until the caller writes to it.
uint16_t QvoResultShiftData(uint16_t count, uint16_t position, bool remove, QvoSymbolResult& result) {
  uint8_t* data = result.data;
  const uint16_t length = result.dataLength;
  if (!data || count == 0) return length;
  const uint16_t before =
      std::min<uint16_t>(position == 0 ? 0 : uint16_t(position - 1), length);  // characters in front
  // Removal takes the characters just in front of the position, so it cannot take more than stand
  // there: at most two at position 3, none at position 1.
  if (remove) count = std::min(count, before);
  if (count == 0) return length;
  const bool forwards = result.direction == 1;
  if (forwards) {
    // The tail (from the position on) moves; the head stays.
    const uint16_t tail = uint16_t(length - before);
    if (remove) {
      std::memmove(data + before - count, data + before, tail);
    } else {
      std::memmove(data + before + count, data + before, tail);
    }
  } else {
    // The head (characters 0 .. before - 1, stored at data, data - 1, ...) moves with the pointer; the tail stays.
    const uint16_t head = uint16_t(remove ? before - count : before);
    // Backward data has character i at data - i, so the head's lowest address is that of its last
    // character, and the move has to start there. Closing one byte at position 3 puts character 0
    // over character 1 and steps the pointer down by one.
    uint8_t* moved = remove ? data - count : data + count;
    if (head > 0) std::memmove(moved - (head - 1), data - (head - 1), head);
    result.data = moved;
  }
  result.dataLength = uint16_t(remove ? length - count : length + count);
  return result.dataLength;
}

// Mask 0b101 with '*' turns "ABC" first into "AB*C" and then into "*AB*C".
void QvoResultInsertAtMask(uint8_t byte, uint32_t mask, QvoSymbolResult& result) {
  // From the last marked character back, so that the characters in front keep their places.
  for (int i = 31; i >= 0; --i) {
    // A bit at or beyond the length marks no character, so nothing is appended behind the last
    // one.
    if (!(mask >> i & 1) || i >= result.dataLength) continue;
    QvoResultShiftData(1, uint16_t(i + 1), false, result);
    if (result.direction == 1) {
      result.data[i] = byte;
    } else {
      *(result.data - i) = byte;
    }
  }
}

namespace {
// The index of an element on the line, or -1.
int ElementIndex(const QvoScanLine& line, const uint16_t* element) {
  if (!line.widths || element < line.widths || element >= line.widths + line.count) return -1;
  return int(element - line.widths);
}
}  // namespace

// Widths 5, 3, 4 give 8 for the second element, its far edge; subtracting its own width gives the
// near edge.
uint16_t QvoElementPosition(const QvoScanLine& line, const uint16_t* element) {
  const int index = ElementIndex(line, element);
  uint32_t sum = 0;
  for (int i = 0; i <= index; ++i) sum += line.widths[i];
  return uint16_t(sum);
}

uint16_t QvoElementColour(const QvoScanLine& line, const uint16_t* element) {
  const int index = ElementIndex(line, element);
  const uint16_t first = line.firstColour ? 1 : 0;
  // An element off the line gets the first colour as well, so the colour alone does not show that
  // it was not found.
  return index >= 0 && index % 2 == 1 ? uint16_t(1 - first) : first;
}

void QvoRowOwnerClear(QvoEngine& engine) { Results(engine).shared.rowOwner = 0; }
uint8_t QvoRowOwnerGet(const QvoEngine& engine) { return engine.results ? engine.results->shared.rowOwner : 0; }
void QvoRowOwnerSet(QvoEngine& engine, uint8_t id) { Results(engine).shared.rowOwner = id; }
void QvoLinkedIdClear(QvoEngine& engine) { Results(engine).shared.linkedId = 0; }
uint8_t QvoLinkedIdGet(const QvoEngine& engine) { return engine.results ? engine.results->shared.linkedId : 0; }
void QvoLinkedIdSet(QvoEngine& engine, uint8_t id) { Results(engine).shared.linkedId = id; }
void QvoSpecialModeSet(QvoEngine& engine, uint32_t mode) { Results(engine).shared.specialMode = mode; }
uint32_t QvoSpecialModeGet(const QvoEngine& engine) {
  return engine.results ? engine.results->shared.specialMode : special_mode::kNormal;
}

// Configured lengths can only lower the default, and 0 counts as not set. In fixed mode a default
// of 6 with l1 = 4 and l2 = 10 gives 4, while l1 = 8 leaves 6. In a range l2 is the upper end and
// plays no part.
uint16_t QvoMinLength(uint8_t mode, uint16_t defaultMin, uint16_t l1, uint16_t l2) {
  if (QvoLengthMode(mode) == QvoLengthMode::Minimum) return defaultMin;
  uint16_t least = defaultMin;
  if (l1 != 0) least = std::min(least, l1);
  if (QvoLengthMode(mode) == QvoLengthMode::Fixed && l2 != 0) least = std::min(least, l2);
  return least;
}

bool QvoLengthAllowed(uint16_t length, uint8_t mode, uint16_t l1, uint16_t l2, uint8_t l3) {
  switch (QvoLengthMode(mode)) {
    case QvoLengthMode::Minimum:
      return l1 == 0 || length >= l1;
    case QvoLengthMode::Fixed:
      // Zeros are not skipped here: a length left at 0 matches only an empty text.
      return length == l1 || length == l2 || length == l3;
    default:
      // Both ends are allowed; with l1 above l2 no length passes.
      return l1 <= length && length <= l2;
  }
}

// For "1234562" and position 7 the sum is 7*6 + 6*5 + 5*4 + 4*3 + 3*2 + 2*1 = 112, which leaves 2
// mod 11, the check digit.
bool QvoChecksumMod11W72(const QvoTextView& text, uint16_t position) {
  constexpr int kWeighted = 6;  // digits before the check digit, weights 7 down to 2
  constexpr int kModulus = 11;
  // The position must be at least 7, or the loop would read in front of the text.
  if (position <= kWeighted || position > text.size()) return false;
  const int check = position - 1;
  if (!IsDigit(text[check])) return false;
  int sum = 0;
  for (int k = 1; k <= kWeighted; ++k) {
    const uint8_t c = text[check - k];
    if (!IsDigit(c)) return false;
    sum += (kWeighted + 2 - k) * (c - '0');
  }
  // The second modulus turns a remainder of 10 into 0, so that one digit can hold it.
  return sum % kModulus % 10 == text[check] - '0';
}

// The digits "123" pass: 3*1 + 2*3 + 1*1 = 10.
bool QvoChecksumMod10W3(std::span<const uint8_t> digits, uint16_t count, uint16_t step) {
  // Clears the two bits that make up '0' (0x30), so plain values 0..9 work too. Other characters
  // are not turned away: 'A' counts as 65.
  constexpr uint8_t kDigitValue = 0xCF;  // '0'..'9' give 0..9
  // Only the last digit's offset needs testing: three digits at step 2 need five bytes.
  if (count < 2 || step == 0 || size_t(count - 1) * step >= digits.size()) return false;
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    const int fromLast = count - 1 - i;
    sum += (digits[size_t(i) * step] & kDigitValue) * (fromLast % 2 == 0 ? 1 : 3);
  }
  return sum % 10 == 0;
}

// Stacked and composite numbers such as 33 and 43 are not among these, and of the TLC39 pair only
// 69 is.
bool QvoIsAreaSymbology(uint32_t id) {
  switch (id) {
    case 40:  // Data Matrix
    case 41:  // QR Code
    case 42:  // MaxiCode
    case 61:
    case 62:
    case 63:
    case 64:
    case 65:
    case 66:
    case 67:  // four-state postal codes
    case 69:
    case 74:  // Aztec
    case 75:
    case 76:
    case 79:  // Intelligent Mail
    case 80:  // Han Xin
      return true;
    default:
      return false;
  }
}

}  // namespace kestro::qvo
