// The structure of a MaxiCode symbol (ISO/IEC 16023).
#pragma once

#include <array>
#include <cstdint>

namespace kestro::maxicode {

// Rows count down from the centre. x counts half modules, so it is even on even rows and odd on odd ones.
struct Module {
  int x = 0;
  int y = 0;

  friend constexpr bool operator==(Module, Module) = default;
  friend constexpr Module operator+(Module a, Module b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Module operator-(Module a, Module b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Module operator*(Module a, int factor) { return {a.x * factor, a.y * factor}; }
};

// To the six neighbours, clockwise from the upper left one.
inline constexpr std::array<Module, 6> kDirections = {{{-1, -1}, {1, -1}, {2, 0}, {1, 1}, {-1, 1}, {-2, 0}}};

inline constexpr int kColumns = 30;
inline constexpr std::array<Module, 4> kCorners = {{{-28, -16}, {30, -16}, {30, 16}, {-28, 16}}};

// Inside the symbol and outside the finder.
constexpr bool IsHexagon(Module m) {
  constexpr std::array kFinderLeft = {-3, -6, -7, -8, -9, -8, -9, -8, -7, -6, -3};
  constexpr std::array kFinderRight = {3, 6, 7, 8, 9, 8, 9, 8, 7, 6, 3};
  if (m.x < kCorners[0].x || m.x > kCorners[2].x || m.y < kCorners[0].y || m.y > kCorners[2].y) return false;
  return m.y < -5 || m.y > 5 || m.x < kFinderLeft[m.y + 5] || m.x > kFinderRight[m.y + 5];
}

// An orientation group is the sixth module in one direction (bit 0), its neighbour in the next direction (bit 1) and
// the seventh module (bit 2).
inline constexpr int kOrientationRing = 6;
inline constexpr std::array<unsigned, 6> kOrientationGroups = {7, 0, 3, 5, 6, 3};

inline constexpr int kCodewords = 144;
inline constexpr int kWordBits = 6;
inline constexpr int kWordMask = (1 << kWordBits) - 1;
inline constexpr int kPrimaryDataWords = 10;
inline constexpr int kPrimaryWords = 20;

// A field of the primary message, read as one number with its first codeword lowest.
struct PrimaryField {
  int firstBit;
  int bits;

  constexpr uint64_t Of(uint64_t primary) const { return primary >> firstBit & ((uint64_t{1} << bits) - 1); }
};

inline constexpr PrimaryField kModeField{0, 4};
// The structured carrier message of the modes that have one. A postal code of letters takes the place of the
// numeric code and its length, six characters of code set A, the first highest.
inline constexpr PrimaryField kPostalCodeField{4, 30};
inline constexpr PrimaryField kPostalLengthField{34, 6};
inline constexpr PrimaryField kPostalLettersField{4, 36};
inline constexpr PrimaryField kCountryField{40, 10};
inline constexpr PrimaryField kServiceClassField{50, 10};
static_assert(kServiceClassField.firstBit + kServiceClassField.bits == kWordBits * kPrimaryDataWords);

// The modules of each codeword, the least significant bit first.
using Placement = std::array<std::array<Module, kWordBits>, kCodewords>;

inline constexpr Placement kPlacement = {{
#include "decoders/symbology/maxicode/placement.inc"
}};

// Modes 0, 1 and 15 date from before the standard and lay their secondary message over the same modules in a spiral.
inline constexpr Placement kOldPlacement = [] {
  constexpr std::array<int, 116> kWholeWords = {
      90,  65,  64,  77,  89,  72,  84,  105, 103, 101, 99, 97, 91, 78, 66,  51, 53, 55, 57,  59,
      63,  76,  88,  106, 104, 102, 100, 98,  96,  83,  71, 50, 52, 54, 56,  58, 60, 73, 85,  109,
      111, 113, 115, 117, 119, 95,  82,  70,  49,  45,  43, 41, 39, 37, 35,  61, 74, 86, 107, 108,
      110, 112, 114, 116, 118, 120, 92,  79,  67,  46,  44, 42, 40, 38, 36,  34, 62, 75, 87,  135,
      133, 131, 129, 127, 125, 123, 121, 93,  80,  68,  47, 21, 23, 25, 27,  29, 31, 33, 134, 132,
      130, 128, 126, 124, 94,  81,  69,  48,  22,  24,  26, 28, 30, 32, 122, 20};
  // The eight words at the right edge are put together from single bits, counted from the first of those words.
  constexpr std::array<int, 48> kEdgeBits = {11, 0,  1,  2,  6,  7,  8,  9,  10, 14, 15, 16, 17, 21, 22, 23,
                                             12, 13, 29, 18, 19, 20, 24, 25, 26, 27, 28, 32, 33, 34, 35, 39,
                                             40, 41, 30, 31, 47, 36, 37, 38, 42, 43, 44, 45, 46, 3,  4,  5};
  constexpr int kFirstEdgeWord = kPrimaryWords + kWholeWords.size();
  Placement placement = kPlacement;
  for (int word = kPrimaryWords; const int source : kWholeWords) placement[word++] = kPlacement[source];
  for (int bit = 0; const int source : kEdgeBits) {
    placement[kFirstEdgeWord + bit / kWordBits][bit % kWordBits] =
        kPlacement[kFirstEdgeWord + source / kWordBits][source % kWordBits];
    ++bit;
  }
  return placement;
}();

}  // namespace kestro::maxicode
