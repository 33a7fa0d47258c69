// The code sets of MaxiCode (ISO/IEC 16023, annex A).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace kestro::maxicode {

// Indexes kCodeSets, so the order must match that of the expand calls there.
enum CodeSet { kSetA, kSetB, kSetC, kSetD, kSetE };

// An entry below 256 is that byte.
enum Function : uint16_t {
  // Functions start just past the byte range, so one uint16_t can hold either without confusion.
  kShiftA = 256,  // the shifts are in the order of the sets
  kShiftB,
  kShiftC,
  kShiftD,
  kShiftE,
  kTwoShiftA,
  kThreeShiftA,
  // Sets C, D and E have no latch: each has kLockIn at the position where the other sets have the
  // shift to it.
  kLatchA,
  kLatchB,
  kLockIn,  // stays in the set just shifted to
  kEci,
  kNumericShift,
  kPad,
};

// A codeword, not an entry; the assertion below ties it to the table.
inline constexpr int kPadInSetA = 33;

inline constexpr auto kCodeSets = [] {
  constexpr uint16_t kEsc = 0x1B, kFs = 0x1C, kGs = 0x1D, kRs = 0x1E, kUs = 0x1F, kDel = 0x7F;
  struct Run {
    // Not explicit, so that a lone byte or function can stand in a list beside the ranges.
    constexpr Run(int only) : first(only), last(only) {}
    constexpr Run(int from, int to) : first(from), last(to) {}
    int first;
    int last;
  };
  // Lays the runs end to end, both bounds included, so that an entry's position is its codeword. A
  // 65th entry would not compile.
  const auto expand = [](std::initializer_list<Run> runs) {
    std::array<uint16_t, 64> set{};
    size_t size = 0;
    for (const Run run : runs) {
      for (int entry = run.first; entry <= run.last; ++entry) set[size++] = entry;
    }
    return set;
  };
  // clang-format off
  return std::array{
      expand({'\r', {'A', 'Z'}, kEci, kFs, kGs, kRs, kNumericShift, ' ', kPad, {'"', ':'},
              kShiftB, kShiftC, kShiftD, kShiftE, kLatchB}),
      expand({{'`', 'z'}, kEci, kFs, kGs, kRs, kNumericShift, '{', kPad, '}', '~', kDel, {';', '?'}, {'[', '_'},
              ' ', ',', '.', '/', ':', '@', '!', '|', kPad, kTwoShiftA, kThreeShiftA, kPad,
              kShiftA, kShiftC, kShiftD, kShiftE, kLatchA}),
      expand({{0xC0, 0xDA}, kEci, kFs, kGs, kRs, kNumericShift, {0xDB, 0xDF},
              0xAA, 0xAC, 0xB1, 0xB2, 0xB3, 0xB5, 0xB9, 0xBA, 0xBC, 0xBD, 0xBE, {0x80, 0x89},
              kLatchA, ' ', kLockIn, kShiftD, kShiftE, kLatchB}),
      expand({{0xE0, 0xFA}, kEci, kFs, kGs, kRs, kNumericShift, {0xFB, 0xFF},
              0xA1, 0xA8, 0xAB, 0xAF, 0xB0, 0xB4, 0xB7, 0xB8, 0xBB, 0xBF, {0x8A, 0x94},
              kLatchA, ' ', kShiftC, kLockIn, kShiftE, kLatchB}),
      expand({{0x00, 0x1A}, kEci, kPad, kPad, kEsc, kNumericShift, kFs, kGs, kRs, kUs,
              0x9F, 0xA0, {0xA2, 0xA7}, 0xA9, 0xAD, 0xAE, 0xB6, {0x95, 0x9E},
              kLatchA, ' ', kShiftC, kShiftD, kLockIn, kLatchB}),
  };
  // clang-format on
}();
// A run too short in sets B to E would leave 0 as the last entry and fail here.
static_assert(kCodeSets[kSetA][kPadInSetA] == kPad && kCodeSets[kSetB].back() == kLatchA &&
              kCodeSets[kSetC].back() == kLatchB && kCodeSets[kSetD].back() == kLatchB &&
              kCodeSets[kSetE].back() == kLatchB);

// The one set of modes 0, 1 and 15.
constexpr uint8_t OldSetCharacter(int value) {
  // 1 to 26 give A to Z, 27 gives [ and 31 gives _; 28 to 30 and those from 32 up are their own
  // ASCII codes.
  if (value == 0) return '\r';
  return value <= 27 || value == 31 ? '@' + value : value;
}

}  // namespace kestro::maxicode
