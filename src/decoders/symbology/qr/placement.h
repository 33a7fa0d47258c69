// Where the bits of the codewords lie in a QR Code or Micro QR Code symbol.
//
// Each walk calls visit(x, y) for column x of row y, once per bit, in the order of the codeword sequence and with
// the most significant bit of a codeword first.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/symbology/qr/structure.h"

namespace kestro::qr {

// The modules of a Model 2 symbol that carry no codeword.
class FunctionPatterns {
 public:
  explicit FunctionPatterns(int version);
  bool Cover(int x, int y) const;

 private:
  enum class Band : uint8_t { None, First, Inner, Last };  // which line of alignment patterns is within reach

  int size_;
  bool hasVersionInfo_;
  std::array<Band, kMaxSize> bands_{};
};

// Up and down in strips two modules wide, from the bottom right corner.
template <typename Visit>
void WalkStrips(int size, int timingColumn, Visit visit) {
  bool upwards = true;
  for (int right = size - 1; right > 0; right -= 2, upwards = !upwards) {
    if (right == timingColumn) --right;
    for (int step = 0; step < size; ++step) {
      const int y = upwards ? size - 1 - step : step;
      visit(right, y);
      visit(right - 1, y);
    }
  }
}

// Ends with the up to seven remainder bits.
template <typename Visit>
void WalkModel2(int version, Visit visit) {
  const FunctionPatterns patterns(version);
  WalkStrips(SizeOfVersion(version), kTimingLine, [&](int x, int y) {
    if (!patterns.Cover(x, y)) visit(x, y);
  });
}

template <typename Visit>
void WalkMicro(int size, Visit visit) {
  WalkStrips(size, 0, [&](int x, int y) {
    if (y > 0 && (x > 8 || y > 8)) visit(x, y);
  });
}

// A Model 1 codeword is a block of 2 x 4 or 4 x 2 modules. The first four bits of the walk are the fixed corner
// pattern: they count as zeros in the error correction and are not data.
inline constexpr int kModel1LeadingBits = 4;

template <typename Visit>
void WalkModel1(int version, Visit visit) {
  const int size = SizeOfVersion(version);
  constexpr int kFirstFree = 9;  // the first row or column beyond a finder and its format information
  const auto block = [&](int left, int top, int width) {
    for (int bit = 7; bit >= 0; --bit) visit(left + bit % width, top + bit / width);
  };
  const auto isExtensionPattern = [&](int start) {
    return start != kFirstFree && start != size - 4 && (size - start) % 8 == 4;
  };

  for (const int left : {size - 2, size - 4}) {
    for (int top = size - 4; top >= kFirstFree; top -= 4) {
      if (left != size - 2 || !isExtensionPattern(top)) block(left, top, 2);
    }
  }
  for (int top = size - 2; top >= kFirstFree; top -= 2) block(size - 8, top, 4);
  for (int left = size - 12; left >= kFirstFree; left -= 4) {
    for (int top = size - 2; top > kTimingLine; top -= 2) {
      if (top != size - 2 || !isExtensionPattern(left)) block(left, top, 4);
    }
    for (const int top : {4, 2, 0}) block(left, top, 4);
  }
  for (const int left : {7, 4, 2, 0}) {
    for (int top = size - 12; top >= kFirstFree; top -= 4) block(left, top, 2);
  }
}

}  // namespace kestro::qr
