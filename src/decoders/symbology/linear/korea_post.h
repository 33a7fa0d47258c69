// Korea Post: a digit is four bars of one width with three spaces between them, each short, middle or long (2, 5 or
// 8 bar widths, so that bar and space make 3, 6 or 9); a digit with the space before it fills 18 bar widths.
#pragma once

#include <array>
#include <cstdint>

namespace kestro::korea_post {

inline constexpr int kSpaces = 3;
inline constexpr int kPartModules = 18;
inline constexpr std::array<int, 3> kSpaceModules{2, 5, 8};  // by class

// Each digit's space classes in reading order: 0 short, 1 middle, 2 long.
inline constexpr std::array<std::array<uint8_t, kSpaces>, 10> kSpaceClasses{{
    {0, 0, 2},
    {0, 0, 0},
    {1, 0, 0},
    {2, 0, 0},
    {0, 1, 0},
    {1, 1, 0},
    {0, 2, 0},
    {0, 0, 1},
    {1, 0, 1},
    {0, 1, 1},
}};

// A digit's width in modules, from its first bar to its last.
constexpr int DigitModules(int digit) {
  int modules = 4;
  for (const uint8_t c : kSpaceClasses[static_cast<size_t>(digit)]) modules += kSpaceModules[c];
  return modules;
}

// The check digit makes the sum of all digits a multiple of 10.
inline constexpr int kCheckModulus = 10;

}  // namespace kestro::korea_post
