// The codewords and character sets of the Data Matrix ECC 200 encodation schemes (ISO/IEC 16022, 5.2).
#pragma once

#include <cstdint>
#include <string_view>

namespace kestro::datamatrix {

// In the ASCII scheme. The codewords from 1 up to the pad are the characters from 0.
enum Codeword {
  kPad = 129,
  kFirstDigitPair = 130,
  kLatchC40 = 230,
  kLatchBase256 = 231,
  kFnc1 = 232,
  kStructuredAppend = 233,
  kReaderProgramming = 234,
  kUpperShift = 235,
  kMacro05 = 236,
  kMacro06 = 237,
  kLatchX12 = 238,
  kLatchText = 239,
  kLatchEdifact = 240,
  kEci = 241,
  kUnlatch = 254,
};

inline constexpr std::string_view kMacro05Header = "[)>\03605\035";
inline constexpr std::string_view kMacro06Header = "[)>\03606\035";
inline constexpr std::string_view kMacroTrailer = "\036\004";

// C40, Text and X12 pack three values of this many into two codewords.
inline constexpr int kTripletBase = 40;

// In C40 and Text the first three values shift to the control characters, the punctuation and the third set.
inline constexpr int kShiftValues = 3;
inline constexpr int kControlCharacters = 32;
inline constexpr std::string_view kPunctuation = "!\"#$%&'()*+,-./:;<=>?@[\\]^_";
inline constexpr int kPunctuationFnc1 = 27;
inline constexpr int kPunctuationUpperShift = 30;

struct ShiftedSets {
  std::string_view basic;  // from the value kShiftValues on
  std::string_view third;
};
inline constexpr ShiftedSets kC40 = {" 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", "`abcdefghijklmnopqrstuvwxyz{|}~\177"};
inline constexpr ShiftedSets kText = {" 0123456789abcdefghijklmnopqrstuvwxyz", "`ABCDEFGHIJKLMNOPQRSTUVWXYZ{|}~\177"};
inline constexpr std::string_view kX12 = "\r*> 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

inline constexpr int kEdifactUnlatch = 31;
constexpr uint8_t EdifactCharacter(int value) { return value < 32 ? value + 64 : value; }

// Undoes the 255-state randomising of Base 256. The first codeword of a symbol has position 1.
constexpr uint8_t Unrandomise255(int codeword, int position) {
  return static_cast<uint8_t>(codeword - (149 * position % 255 + 1));
}

}  // namespace kestro::datamatrix
