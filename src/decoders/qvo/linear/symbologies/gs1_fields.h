// GS1 field decoding of engine M: turns the compressed data bits of GS1 DataBar Expanded and of the 2D component of
// a GS1 composite symbol into element strings (identifier, data, GS for FNC1), and the GTIN and decimal helpers the
// DataBar readers build their fourteen digits with. The bit rules are those of ISO/IEC 24724 and ISO/IEC 24723.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/text_writer.h"

namespace kestro::qvo {

// A DataBar bit string is kept in 16-bit words, bit 0 the most significant bit of word 0. Positions run to 1600.
inline constexpr uint32_t kQvoLastBitField = 1600;
inline constexpr int kQvoBitFieldWords = kQvoLastBitField / 16 + 1;

// Writes the nBits low bits of value at bitPos, most significant first. False, writing nothing, when bitPos passes
// kQvoLastBitField, nBits passes 16 or the field would leave the words.
bool QvoPutBitField(std::span<uint16_t> words, uint32_t bitPos, int nBits, uint32_t value);

// The states of the general-purpose decoder, and what a step answers.
enum class QvoGpState : uint8_t { Error = 0, Numeric = 1, Alphanumeric = 2, Iso646 = 3, End = 5 };

// The DataBar general-purpose decoder's steps: one code from pos, which they advance. endBit bounds the data.
QvoGpState QvoGpNumericStep(std::span<const uint16_t> bits, uint32_t endBit, uint32_t& pos, TextWriter& out);
QvoGpState QvoGpAlphanumericStep(std::span<const uint16_t> bits, uint32_t endBit, uint32_t& pos, TextWriter& out);
QvoGpState QvoGpIso646Step(std::span<const uint16_t> bits, uint32_t endBit, uint32_t& pos, TextWriter& out);

// Appends the text of the bits from startBit to endBit; a trailing GS is dropped. False on a data error or when the
// text does not fit.
bool QvoGpDecode(std::span<const uint16_t> bits, uint32_t startBit, uint32_t endBit, TextWriter& out, QvoGpState state);

// The element string of a DataBar Expanded symbol: the bits behind its linkage flag, method and length field, and the
// method as the numeric value of its bits (1, 0, 4, 5, 12, 13, 56 to 63).
bool QvoDataBarExpandedFields(std::span<const uint16_t> bits, uint32_t nBits, uint32_t method, TextWriter& out);

// Reads four 10-bit groups at bitPos and appends their 12 digits and the GTIN check digit to out, which holds the
// first digit already. False, writing nothing, when a group passes 999.
bool QvoReadGtinDigits(std::span<const uint16_t> bits, uint32_t bitPos, TextWriter& out);

// The GTIN check character of the 13 ASCII digits at text[0..12], written at text[13] (text holds 14 bytes).
void QvoGtinAppendCheck(std::span<uint8_t> text);
// The check digit (0..9) of 13 digit values.
uint8_t QvoGtinCheckDigit(std::span<const uint8_t, 13> digits);

// A composite component's bit string is kept in bytes, bit 0 the most significant bit of byte 0.
uint32_t QvoCompositeGetBits(std::span<const uint8_t> bytes, uint32_t bitPos, int nBits);
// The last digit of a numeric field of 4 to 6 bits; ok is false, and the answer 0, when fewer than 4 bits remain or
// the 4-bit value is 0.
uint32_t QvoCompositeLastDigit(std::span<const uint8_t> bytes, uint32_t bitPos, int remaining, bool& ok);
// The element string of a composite 2D component; never fails. Returns the number of characters written, without a
// terminator; the text stops where out is full.
uint32_t QvoDecodeCompositeBits(std::span<const uint8_t> bits, uint32_t nBits, std::span<uint8_t> out);

// Decimal arithmetic on digit values (0..9, most significant first) for the fourteen-digit DataBar numbers.
inline constexpr int kQvoProductDigits = 14;
using QvoDecimal = std::array<uint8_t, 34>;  // the 14 digits of the number, then scratch
// The decimal digits of value, ending at digits[9]; answers their count (at least 1).
int QvoDecimalDigits(uint32_t value, std::span<uint8_t, 10> digits);
// Adds a x b into the 14 digits (which the caller has zeroed).
void QvoDecimalMultiply(uint32_t a, uint32_t b, QvoDecimal& digits);
// Adds a to the 14-digit number.
void QvoDecimalAdd(uint32_t a, QvoDecimal& digits);
// The 13 digits minus the 13 digit values of sub, with borrow.
void QvoDecimalSubtract(std::span<const uint8_t, 13> sub, std::span<uint8_t, 13> digits);

}  // namespace kestro::qvo
