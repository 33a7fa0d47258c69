#include "decoders/integrated/core/image/line_ends.h"

#include <algorithm>
#include <array>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/numeric.h"

namespace kestro {

namespace {

constexpr int kMaxSamples = 25;
constexpr int kSpan = 2;  // differences are taken between samples this far apart

// The end moved onto the strongest rise of the grey values along d around it, or nothing.
std::optional<IntgPointF> RefineEnd(const ImageDescriptor& image, IntgPointF end, IntgPointF d, int32_t minPeak,
                                    int n) {
  const int count = std::min(n, kMaxSamples);
  if (count < 5) return std::nullopt;
  const int centre = (count - 1) / 2;  // the sample on the end itself
  const float back = static_cast<float>(centre);
  const IntgPointF first{end.x - back * d.x, end.y - back * d.y};
  std::array<int32_t, kMaxSamples> samples;
  IntgSampleLineF(image, first, d, std::span(samples).first(count));
  std::array<int32_t, kMaxSamples> differences;
  const int m = count - kSpan;
  IntgArraySub(samples.data(), samples.data() + kSpan, differences.data(), m);
  // The first and last difference are left out, so that the parabola has a neighbour on each side.
  const IntgExtreme best = IntgArrayArgMax(differences.data() + 1, count - 4);
  if (best.value < minPeak) return std::nullopt;
  const int j = best.index + 1;
  const float at = static_cast<float>(j + 1) + IntgPeakOffsetF(&differences[j]);
  return IntgPointF{first.x + at * d.x, first.y + at * d.y};
}

}  // namespace

unsigned IntgRefineLineEnds(const ImageDescriptor& image, IntgLineF& line, unsigned ends, int32_t minPeak, int n,
                            float scale) {
  const IntgPointF d{scale * (line.end.x - line.start.x), scale * (line.end.y - line.start.y)};
  unsigned moved = 0;
  if (ends & kIntgLineStart) {
    if (const auto start = RefineEnd(image, line.start, d, minPeak, n)) {
      line.start = *start;
      moved |= kIntgLineStart;
    }
  }
  if (ends & kIntgLineEnd) {
    if (const auto end = RefineEnd(image, line.end, d, minPeak, n)) {
      line.end = *end;
      moved |= kIntgLineEnd;
    }
  }
  return moved;
}

void IntgSampleLineBicubicFCb(const void*, const ImageDescriptor& image, IntgPointF start, IntgPointF step,
                              std::span<int32_t> out) {
  IntgSampleLineBicubicF(image, start, step, out);
}

}  // namespace kestro
