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

// An odd number of digits at the end of a field is made up to a pair with FNC1, which is no data.
void DropPaddingSeparator(TextWriter& text);

}  // namespace kestro::gs1
