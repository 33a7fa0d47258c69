// The general-purpose data field of GS1 DataBar Expanded (ISO/IEC 24724) and of composite components (ISO/IEC 24723).
#pragma once

#include <string_view>

#include "base/bit_reader.h"
#include "base/text_writer.h"

namespace kestro::gs1 {

// The last `count` decimal digits of the value, with leading zeros.
void AppendDigits(TextWriter& text, uint64_t value, int count);

// "01", the last 13 digits of the number and their check digit.
void AppendGtin(TextWriter& text, uint64_t number);

// The same for a first digit and the twelve that the next 40 bits hold.
void AppendCompressedGtin(TextWriter& text, int firstDigit, BitReader& bits);

// YYMMDD from the 16 bits of a compressed date below kNoDate.
inline constexpr uint32_t kNoDate = 38400;
void AppendDate(TextWriter& text, uint32_t date);

enum class FieldMode : uint8_t { Numeric, Alphanumeric, Iso646, LettersAndDigits };

struct FieldState {
  FieldMode mode = FieldMode::Numeric;
  std::string_view pendingAi;  // an identifier that the symbol leaves out after its first FNC1: "21" or "8004"
};

enum class FieldEnd : uint8_t {
  EndOfData,
  SymbolSeparator,  // what follows is a message of its own (]e1): call again with the same state
};

// Decodes the remaining bits. FNC1 is written as GS.
FieldEnd DecodeField(BitReader& bits, FieldState& state, TextWriter& text);

// An FNC1 that ends alphanumeric or ISO/IEC 646 data latches to numeric by itself, yet some label printers write the
// latch to numeric after it all the same. What follows would then read as a latch to alphanumeric (or, before an
// identifier from 5 on, as a pair 03 to 07), which no element string opens with, since every identifier is digits and
// none begins 03 to 07. Only padding may follow a true latch to alphanumeric. Before an identifier 70 to 72 the stray
// latch reads as the pair 02, a real identifier, and the bits are left as the standard reads them. Called with the bits
// just behind such an FNC1 when an element string opens there (no identifier the symbol leaves out is due).
void SkipNeedlessNumericLatch(BitReader& bits);

// An odd number of digits at the end of a field is made up to a pair with FNC1, which is no data.
void DropPaddingSeparator(TextWriter& text);

}  // namespace kestro::gs1
