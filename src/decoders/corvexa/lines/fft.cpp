/*
 * Computes a radix-2 Fourier transform in place: the values are first put into bit-reversed order,
 * then ever larger groups are combined by butterflies.
 */
#include "decoders/corvexa/lines/fft.h"

#include <bit>
#include <cassert>
#include <utility>

#include "decoders/corvexa/geometry/angles.h"

namespace kestro {
namespace {

int ReverseBits(int index, int count) {
  int reversed = 0;
  // Adding count sets a marker above the index bits, so leading zeros are reversed too: with count
  // 8, index 1 becomes 4.
  for (int rest = index + count; rest > 1; rest >>= 1) reversed = reversed << 1 | (rest & 1);
  return reversed;
}

CvxPoint TurnBack(CvxPoint value, int angle) {
  const CvxPoint unit{CvxCosine(angle), CvxSine(angle)};
  return {static_cast<int>(CvxDot(unit, value) >> kCvxSineBits),
          static_cast<int>(CvxCross(unit, value) >> kCvxSineBits)};
}

}  // namespace

void CvxFftInPlace(std::span<CvxPoint> data, int count, int stride) {
  assert(std::has_single_bit(static_cast<unsigned>(count)) && count <= kCvxSineTurn);
  const auto at = [&](int index) -> CvxPoint& { return data[index * stride]; };

  for (int index = 0; index < count; ++index) {
    if (const int partner = ReverseBits(index, count); partner > index) std::swap(at(index), at(partner));
  }
  for (int half = 1; half < count; half *= 2) {
    // As count is at most kCvxSineTurn, this step never falls to 0.
    const int angleStep = kCvxSineTurn / 2 / half;
    for (int group = 0; group < count; group += 2 * half) {
      for (int k = 0; k < half; ++k) {
        const CvxPoint turned = TurnBack(at(group + k + half), k * angleStep);
        // The difference goes first, because the next line overwrites the value it needs.
        at(group + k + half) = at(group + k) - turned;
        at(group + k) += turned;
      }
    }
  }
}

}  // namespace kestro
