// The format and version information of QR Code and Micro QR Code, and the data masks that they name.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "decoders/symbology/qr/structure.h"

namespace kestro::qr {

inline constexpr int kFormatBits = 15;
inline constexpr int kVersionBits = 18;

// What the format information is XORed with before it is printed.
inline constexpr uint32_t kModel1FormatMask = 0x2825;
inline constexpr uint32_t kModel2FormatMask = 0x5412;
inline constexpr uint32_t kMicroFormatMask = 0x4445;

// The value followed by its BCH check bits.
constexpr uint32_t BchWord(uint32_t value, uint32_t generator) {
  const int checkBits = std::bit_width(generator) - 1;
  uint32_t remainder = value << checkBits;
  while (remainder >> checkBits != 0) remainder ^= generator << (std::bit_width(remainder) - 1 - checkBits);
  return value << checkBits | remainder;
}

// By their five-bit value, unmasked.
inline constexpr auto kFormatWords = [] {
  std::array<uint32_t, 32> words{};
  for (uint32_t value = 0; value < words.size(); ++value) words[value] = BchWord(value, 0x537);
  return words;
}();

// Of versions 7 to 40.
inline constexpr auto kVersionWords = [] {
  std::array<uint32_t, kMaxVersion - kFirstVersionWithVersionInfo + 1> words{};
  for (uint32_t i = 0; i < words.size(); ++i) words[i] = BchWord(kFirstVersionWithVersionInfo + i, 0x1F25);
  return words;
}();

static_assert(kFormatWords[5] == 0b00101'0011011100 && kVersionWords[0] == 0x07C94);

// The fields of the five-bit format value of a QR Code symbol.
constexpr Level LevelOfFormat(int value) { return std::array{Level::M, Level::L, Level::H, Level::Q}[value >> 3]; }
constexpr int MaskOfFormat(int value) { return value & 7; }

// Those of a Micro QR Code symbol, whose four masks are among the eight of QR Code.
constexpr const MicroSymbol& SymbolOfMicroFormat(int value) { return kMicroSymbols[value >> 2]; }
constexpr int MaskReferenceOfMicroFormat(int value) { return value & 3; }
constexpr int MaskOfMicroFormat(int value) { return std::array{1, 4, 6, 7}[MaskReferenceOfMicroFormat(value)]; }

// Whether a data mask inverts the module in column x of row y.
constexpr bool MaskInverts(int mask, int x, int y) {
  switch (mask) {
    case 0:
      return (x + y) % 2 == 0;
    case 1:
      return y % 2 == 0;
    case 2:
      return x % 3 == 0;
    case 3:
      return (x + y) % 3 == 0;
    case 4:
      return (y / 2 + x / 3) % 2 == 0;
    case 5:
      return x * y % 2 + x * y % 3 == 0;
    case 6:
      return (x * y % 2 + x * y % 3) % 2 == 0;
    default:
      return ((x + y) % 2 + x * y % 3) % 2 == 0;
  }
}

}  // namespace kestro::qr
