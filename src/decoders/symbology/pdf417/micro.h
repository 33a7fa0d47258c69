// The sizes and row address patterns of MicroPDF417 (ISO/IEC 24728) and of the composite component CC-A (ISO/IEC
// 24723).
#pragma once

#include <array>
#include <span>

#include "base/static_vector.h"
#include "decoders/symbology/pdf417/patterns.h"

namespace kestro::pdf417 {

inline constexpr int kRowAddresses = 52;
inline constexpr int kAddressElements = 6;
inline constexpr int kAddressModules = 10;

// Those of the left and right side, then those of the centre.
inline constexpr auto kRowAddressPatterns = Patterns<kAddressElements>({
#include "decoders/symbology/pdf417/row_addresses.inc"
});
static_assert(kRowAddressPatterns.size() == 2 * kRowAddresses && AllSpan(kRowAddressPatterns, kAddressModules));

// A row's cluster is its left address modulo 3. Each further address in the row is `rotation` higher.
struct MicroSize {
  int fewestColumns;
  int mostColumns;
  int rows;
  int checkWords;
  int firstAddress;
  int rotation;

  constexpr bool IsCcA() const { return rotation == 32; }
  constexpr bool Has(int columns) const { return columns >= fewestColumns && columns <= mostColumns; }
};

// clang-format off
inline constexpr std::array<MicroSize, 41> kMicroSizes = {{
    {1, 1, 11, 7, 0, 8}, {1, 1, 14, 7, 7, 0}, {1, 1, 17, 7, 35, 0}, {1, 1, 20, 8, 18, 0}, {1, 1, 24, 8, 8, 8},
    {1, 1, 28, 8, 24, 8},
    {2, 2, 8, 8, 0, 0}, {2, 2, 11, 9, 0, 8}, {2, 2, 14, 9, 7, 0}, {2, 2, 17, 10, 35, 0}, {2, 2, 20, 11, 18, 0},
    {2, 2, 23, 13, 8, 8}, {2, 2, 26, 15, 26, 8},
    {4, 4, 4, 8, 46, 24},
    {3, 4, 6, 12, 0, 0}, {3, 4, 8, 14, 6, 0}, {3, 4, 10, 16, 14, 0}, {3, 4, 12, 18, 24, 0}, {3, 4, 15, 21, 36, 0},
    {3, 4, 20, 26, 0, 16}, {3, 4, 26, 32, 0, 8}, {3, 4, 32, 38, 20, 8}, {3, 4, 38, 44, 14, 16}, {3, 4, 44, 50, 0, 24},
    // CC-A
    {2, 2, 5, 4, 38, 32}, {2, 2, 6, 4, 0, 32}, {2, 2, 7, 5, 31, 32}, {2, 2, 8, 5, 7, 32}, {2, 2, 9, 6, 13, 32},
    {2, 2, 10, 6, 42, 32}, {2, 2, 12, 7, 19, 32},
    {3, 3, 4, 4, 10, 32}, {3, 3, 5, 5, 0, 32}, {3, 3, 6, 6, 4, 32}, {3, 3, 7, 7, 14, 32}, {3, 3, 8, 7, 20, 32},
    {4, 4, 3, 4, 39, 32}, {4, 4, 4, 5, 42, 32}, {4, 4, 5, 6, 45, 32}, {4, 4, 6, 7, 33, 32}, {4, 4, 7, 8, 28, 32},
}};
// clang-format on

inline constexpr int kMostMicroColumns = 4;
inline constexpr int kMostMicroRows = 44;

// In modules from the left address pattern, which a CC-A of three columns lacks.
constexpr int MicroColumnStart(int columns, int column) {
  const bool behindCentre = columns >= 3 && column >= columns - 2;
  return kAddressModules * (behindCentre ? 2 : 1) + kCodewordModules * column;
}

// With the stop bar.
constexpr int MicroWidth(int columns) { return MicroColumnStart(columns, columns) + kAddressModules + 1; }
static_assert(MicroWidth(1) == 38 && MicroWidth(2) == 55 && MicroWidth(3) == 82 && MicroWidth(4) == 99);

// The bit string of a CC-A: every seven codewords are a number of 69 bits in base 928.
class CcABits {
 public:
  explicit constexpr CcABits(std::span<const int> codewords) {
    for (; !codewords.empty(); codewords = codewords.subspan(std::min(codewords.size(), kGroup))) {
      AddGroup(codewords.first(std::min(codewords.size(), kGroup)));
    }
  }

  StaticVector<uint8_t, 32> bytes;
  int count = 0;

 private:
  static constexpr size_t kGroup = 7;
  static constexpr int kDigitBits = 10;

  constexpr void AddGroup(std::span<const int> group) {
    std::array<int, kGroup> digits{};  // the lowest first
    for (int carry : group) {
      for (int& digit : digits) {
        carry += digit * (kCodewordValues - 1);
        digit = carry & ((1 << kDigitBits) - 1);
        carry >>= kDigitBits;
      }
    }
    for (int bit = kDigitBits * static_cast<int>(group.size()) - 2; bit >= 0; --bit, ++count) {
      if (count % 8 == 0 && !bytes.Push(0)) return;
      bytes.back() |= (digits[bit / kDigitBits] >> bit % kDigitBits & 1) << (7 - count % 8);
    }
  }
};

}  // namespace kestro::pdf417
