// What ISO/IEC 16022 fixes for the older Data Matrix levels, ECC 000 to ECC 140.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "base/bytes.h"
#include "base/static_vector.h"

namespace kestro::datamatrix {

// The data region is the symbol less its border.
inline constexpr int kLegacyMinSide = 7;
inline constexpr int kLegacyMaxSide = 47;
inline constexpr int kLegacyMaxBits = kLegacyMaxSide * kLegacyMaxSide;
inline constexpr int kLegacyMaxBytes = (kLegacyMaxBits + 7) / 8;

// The lowest `width` bits in the opposite order.
constexpr uint32_t ReverseBits(uint32_t value, int width) {
  uint32_t reversed = 0;
  for (int bit = 0; bit < width; ++bit) reversed = reversed << 1 | (value >> bit & 1);
  return reversed;
}

// The number of the bit that each module of the data region carries, row by row from the top left. The standard has
// only odd sides; its rule serves for even ones too.
StaticVector<uint16_t, kLegacyMaxBits> LegacyPlacement(int side);

// The whole bit stream is XORed with this, high bit first.
extern const std::array<uint8_t, kLegacyMaxBytes> kMasterRandomStream;

// The encoder's register holds the inputs of the latest steps, the newest lowest; within a step the first is highest.
struct ConvolutionalCode {
  int inputBits = 0;
  int outputBits = 0;
  int tailSteps = 0;
  std::array<uint32_t, 4> taps{};  // per output, the bits of the register that it is the parity of

  constexpr uint32_t Shift(uint32_t history, uint32_t input) const { return history << inputBits | input; }
  constexpr uint32_t Output(uint32_t history) const {
    uint32_t output = 0;
    for (int bit = 0; bit < outputBits; ++bit) output = output << 1 | (std::popcount(history & taps[bit]) & 1);
    return output;
  }
};

// The taps of one output from the delays, in steps, at which each input feeds it.
constexpr uint32_t Taps(std::initializer_list<std::initializer_list<int>> delaysPerInput) {
  const int inputs = static_cast<int>(delaysPerInput.size());
  uint32_t taps = 0;
  for (int place = inputs; const auto& delays : delaysPerInput) {
    --place;
    for (const int delay : delays) taps |= 1U << (delay * inputs + place);
  }
  return taps;
}

inline constexpr ConvolutionalCode kEcc050{3,
                                           4,
                                           3,
                                           {Taps({{0}, {3}, {1, 2, 3}}), Taps({{2, 3}, {0, 1, 3}, {}}),
                                            Taps({{1, 2, 3}, {1}, {0, 1}}), Taps({{0, 1}, {0, 1, 2}, {0, 1, 3}})}};
inline constexpr ConvolutionalCode kEcc080{
    2,
    3,
    11,
    {Taps({{0, 1, 3, 5, 6, 7, 10}, {3, 7, 8, 11}}), Taps({{1, 4, 5, 8, 9, 10}, {0, 3, 6, 8, 9}}),
     Taps({{0, 5, 6, 7}, {0, 1, 2, 4, 7, 9, 11}})}};
inline constexpr ConvolutionalCode kEcc100{
    1, 2, 15, {Taps({{0, 2, 5, 6, 7, 8, 9, 10, 15}}), Taps({{0, 1, 3, 4, 6, 11, 13, 14, 15}})}};
inline constexpr ConvolutionalCode kEcc140{
    1,
    4,
    13,
    {Taps({{0, 4, 7, 10, 12, 13}}), Taps({{0, 3, 4, 7, 8, 9, 10, 11, 13}}), Taps({{0, 1, 2, 4, 5, 7, 9, 11, 12, 13}}),
     Taps({{0, 1, 2, 4, 5, 7, 9, 10, 11, 12, 13}})}};

// The stream opens with a zero and then the level's header, each bit of it three times.
struct LegacyLevel {
  int number;
  uint32_t header;
  int headerBits;
  const ConvolutionalCode* code;  // ECC 000 has none
};

inline constexpr std::array<LegacyLevel, 5> kLegacyLevels = {{
    {0, 0b11, 2, nullptr},
    {50, 0b100010, 6, &kEcc050},
    {80, 0b100101, 6, &kEcc080},
    {100, 0b100111, 6, &kEcc100},
    {140, 0b101011, 6, &kEcc140},
}};

// Characters are the digits of a number, the least significant first.
struct LegacyFormat {
  int base;
  int groupLength;
  std::string_view characters;  // empty where a digit is its own character

  constexpr int BitsFor(int count) const {
    uint32_t values = 1;
    for (int digit = 0; digit < count; ++digit) values *= base;
    return static_cast<int>(std::bit_width(values - 1));
  }
};

// By format ID.
inline constexpr std::array<LegacyFormat, 6> kLegacyFormats = {{
    {11, 6, " 0123456789"},
    {27, 5, " ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {41, 4, " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,-/"},
    {37, 4, " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
    {128, 1, ""},
    {256, 1, ""},
}};

uint16_t LegacyCrc(int formatId, ByteView characters);

}  // namespace kestro::datamatrix
