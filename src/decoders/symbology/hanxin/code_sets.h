// The data encodation of Han Xin Code (ISO/IEC 20830): mode indicators, the two text sub-sets, and the byte pairs that
// the GB 2312 regions and the GB 18030 forms stand for.
#pragma once

#include <array>
#include <cstdint>

namespace kestro::hanxin {

enum class Mode : uint8_t {
  Numeric = 1,
  Text = 2,
  Binary = 3,
  RegionOne = 4,
  RegionTwo = 5,
  DoubleByte = 6,
  FourByte = 7,
  Eci = 8,
};
inline constexpr int kModeBits = 4;

// Numeric: three digits in ten bits; the three values above them end the segment and say how many digits of its last
// group count.
inline constexpr int kNumericBits = 10;
inline constexpr int kNumericEnd = 1021;

inline constexpr int kTextBits = 6;
inline constexpr int kTextToggle = 62;
inline constexpr int kTextEnd = 63;

constexpr uint8_t TextOneCharacter(int value) {
  if (value < 10) return static_cast<uint8_t>('0' + value);
  if (value < 36) return static_cast<uint8_t>('A' + value - 10);
  return static_cast<uint8_t>('a' + value - 36);
}

// The control codes, then the punctuation between the letters and digits of ASCII.
constexpr uint8_t TextTwoCharacter(int value) {
  if (value < 28) return static_cast<uint8_t>(value);
  if (value < 44) return static_cast<uint8_t>(value + 4);
  if (value < 51) return static_cast<uint8_t>(value + 14);
  if (value < 57) return static_cast<uint8_t>(value + 40);
  return static_cast<uint8_t>(value + 66);
}

inline constexpr int kBinaryCountBits = 13;

// The regions: twelve bits a character; one value ends the segment, one switches the region.
inline constexpr int kRegionBits = 12;
inline constexpr int kRegionEnd = 4095;
inline constexpr int kRegionSwitch = 4094;

struct BytePair {
  uint8_t first;
  uint8_t second;
};

constexpr BytePair RegionOnePair(int value) {
  constexpr int kRow = 94;
  if (value < 3760) return {static_cast<uint8_t>(value / kRow + 176), static_cast<uint8_t>(value % kRow + 161)};
  if (value <= 4041) {
    return {static_cast<uint8_t>((value - 3760) / kRow + 161), static_cast<uint8_t>((value - 3760) % kRow + 161)};
  }
  return {168, static_cast<uint8_t>(value - 3881)};
}

constexpr BytePair RegionTwoPair(int value) {
  constexpr int kRow = 94;
  return {static_cast<uint8_t>(value / kRow + 216), static_cast<uint8_t>(value % kRow + 161)};
}

inline constexpr int kDoubleByteBits = 15;
inline constexpr int kDoubleByteEnd = 32767;

constexpr BytePair DoubleBytePair(int value) {
  constexpr int kRow = 190;
  const int r = value % kRow;
  return {static_cast<uint8_t>(value / kRow + 129), static_cast<uint8_t>(r < 63 ? r + 64 : r + 65)};
}

inline constexpr int kFourByteBits = 21;

constexpr std::array<uint8_t, 4> FourBytes(int value) {
  return {static_cast<uint8_t>(value / 12600 + 129), static_cast<uint8_t>(value % 12600 / 1260 + 48),
          static_cast<uint8_t>(value % 1260 / 10 + 129), static_cast<uint8_t>(value % 10 + 48)};
}

// An ECI designator takes 7, 14 or 22 bits after one or two marker bits.
inline constexpr int kEciShortBits = 7;
inline constexpr int kEciMediumBits = 14;
inline constexpr int kEciLongBits = 22;

}  // namespace kestro::hanxin
