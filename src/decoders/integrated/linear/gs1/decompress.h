// Turns the data bits of a GS1 DataBar Expanded symbol, or of the 2D component of a GS1 composite symbol, into
// element-string text: application identifiers as plain digits followed by their data, GS (29) ending each field of
// variable length. No symbology identifier is written.
#pragma once

#include <cstdint>
#include <span>

#include "base/text_writer.h"
#include "decoders/integrated/linear/gs1/bit_field.h"

namespace kestro {

// The character sets of the general-purpose field (ISO/IEC 24724), the upper-case set of composite method "11", and
// the two ways a field ends.
enum class IntgGs1State : uint8_t { Error, Numeric, Alphanumeric, Iso646, UpperCase, End };

// The encodation methods of DataBar Expanded by the code that its first data character selects.
namespace IntgExpandedMethod {
inline constexpr int32_t kGeneral = 0;
inline constexpr int32_t kAnyItem = 1;  // AI 01 of any GTIN-14
inline constexpr int32_t kKilograms = 4;
inline constexpr int32_t kPounds = 5;
inline constexpr int32_t kPrice = 12;
inline constexpr int32_t kPriceWithCurrency = 13;
inline constexpr int32_t kFirstWeightAndDate = 56;  // 56..63: weight in kilograms or pounds, and one of four dates
inline constexpr int32_t kLastWeightAndDate = 63;
}  // namespace IntgExpandedMethod

// The bits that the Expanded decoder kept from its first data character, then 12 for each further one. False for a
// field that no valid symbol holds; the text is then partly written and to be discarded.
bool IntgDecodeGs1Bits(std::span<const uint16_t> bits, int32_t nBits, int32_t method, TextWriter& out);

// The data field of a CC-A, CC-B or CC-C component, from its encodation method bits on.
bool IntgDecodeCompositeBits(std::span<const uint16_t> bits, int32_t nBits, TextWriter& out);

// Runs the field from bit `from` in the given set to its end; a GS left at the end of the text is dropped.
bool IntgGs1DecodeGeneral(const IntgBitString& bits, int32_t from, TextWriter& out, IntgGs1State state);

// One character or latch of a set; pos moves past it.
IntgGs1State IntgGs1Numeric(const IntgBitString& bits, int32_t& pos, TextWriter& out);
IntgGs1State IntgGs1Alphanumeric(const IntgBitString& bits, int32_t& pos, TextWriter& out);
IntgGs1State IntgGs1Iso646(const IntgBitString& bits, int32_t& pos, TextWriter& out);
IntgGs1State IntgGs1UpperCase(const IntgBitString& bits, int32_t& pos, TextWriter& out);

// Four 10-bit groups of three digits each after the one digit that out ends with, and the GS1 check digit of the 13.
// False when a group is above 999 or passes the end of the bits.
bool IntgGs1Gtin12(const IntgBitString& bits, int32_t pos, TextWriter& out);

}  // namespace kestro
