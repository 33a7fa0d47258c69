// Code 93 (AIM USS Code 93) and its extended forms, which add six values, a second start character, checks modulo 53
// or error correction, and data compaction.
#pragma once

#include <optional>
#include <span>

#include "base/text_writer.h"
#include "decoders/symbology/linear/pattern.h"

namespace kestro::code93 {

inline constexpr int kCharacterElements = 6;
inline constexpr int kCharacterModules = 9;

inline constexpr int kFirstShift = 43;  // ($), (%), (/), (+)
inline constexpr int kStandardValues = 47;
inline constexpr int kExtendedValues = 53;
inline constexpr int kStart = 53;
inline constexpr int kSecondStart = 54;

// A stop is a start character and a termination bar. Its last six elements, read backwards, look like these values.
inline constexpr int kReversedStop = 51;
inline constexpr int kReversedSecondStop = 42;

// By value: bar, space, bar, space, bar, space. No independent encoder confirms 47..52 and the second start.
inline constexpr auto kPatterns = Patterns<kCharacterElements>({
    131112, 111213, 111312, 111411, 121113, 121212, 121311, 111114, 131211, 141111, 211113, 211212, 211311, 221112,
    221211, 231111, 112113, 112212, 112311, 122112, 132111, 111123, 111222, 111321, 121122, 131121, 212112, 212211,
    211122, 211221, 221121, 222111, 112122, 112221, 122121, 123111, 121131, 311112, 311211, 321111, 112131, 113121,
    211131, 121221, 312111, 311121, 122211, 111132, 111231, 113112, 113211, 114111, 411111, 111141, 213111,
});
static_assert(kPatterns.size() == kSecondStart + 1 && AllSpan(kPatterns, kCharacterModules));

enum class Form : uint8_t { Standard, Extended, ExtendedAppended, ErrorCorrecting };

constexpr std::optional<Form> FormOf(int start, int reversedStop) {
  const bool plainStop = reversedStop == kReversedStop;
  if (!plainStop && reversedStop != kReversedSecondStop) return std::nullopt;
  if (start == kStart) return plainStop ? Form::Standard : Form::Extended;
  if (start == kSecondStart) return plainStop ? Form::ErrorCorrecting : Form::ExtendedAppended;
  return std::nullopt;
}

// In all that follows, `values` are the characters between start and stop.

// Whether the last two are the right check characters C and K of a form without error correction.
bool EndsWithChecks(std::span<const int> values, Form form);

// Whether every shift character is followed by a letter, as the standard form demands.
bool ShiftsPrecedeLetters(std::span<const int> data);

// The error-correcting form has three check values at either end, and a marker and the data length in its middle.
inline constexpr int kCorrectionValues = 6;

// Puts the values in the order of their Reed-Solomon block over GF(53), highest coefficient first.
// False when the marker or the length is wrong.
bool ArrangeAsBlock(std::span<int> values);

// Moves the data values of such a block to its front, in reading order, and returns them.
std::span<int> DataOfBlock(std::span<int> block);

// Writes the text of the data values. Returns what a leading FNC1 adds to the AIM modifier, or nothing for a value
// that is no data.
std::optional<int> DecodeData(std::span<const int> data, TextWriter& text);

}  // namespace kestro::code93
