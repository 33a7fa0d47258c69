#include "imaging/enhance.h"

#include <cstdlib>
#include <vector>

namespace kestro {
namespace {

constexpr int kWhite = 255;
// Where the three segments meet.
constexpr int kLowKnee = 50;
constexpr int kHighKnee = 230;

int CompressHighlight(int level) {
  const int belowWhite = kWhite - level;
  return level > belowWhite ? belowWhite + (level - belowWhite) * 2 / 3 : level;
}

// Slopes are whole numbers, so a gentle segment is quite flat.
int Slope(int rise, int run) { return run != 0 ? rise / run : 0; }

int Stretch(int level, const ContrastStretch& stretch) {
  const int low = stretch.low;
  const int high = stretch.high;
  if (stretch.shape == StretchShape::Unchanged) return level;
  if (stretch.shape == StretchShape::Hard) {
    return level <= low ? 0 : level >= high ? kWhite : kWhite * (level - low) / (high - low);
  }
  if (level <= low) return Slope(kLowKnee, low) * level;
  if (level > high) return kHighKnee + Slope(kWhite + 1 - kHighKnee, kWhite + 1 - high) * (level - high);
  return kLowKnee + Slope(kHighKnee - kLowKnee, high - low) * (level - low);
}

}  // namespace

ToneCurve MakeToneCurve(const ContrastStretch& stretch) {
  ToneCurve curve;
  for (int level = 0; level <= kWhite; ++level) {
    curve[level] =
        static_cast<uint8_t>(Stretch(stretch.compressHighlights ? CompressHighlight(level) : level, stretch));
  }
  return curve;
}

void ApplyToneCurve(const ToneCurve& curve, MutableImageView image) {
  for (int y = 0; y < image.height; ++y) {
    for (uint8_t& pixel : image.Row(y)) pixel = curve[pixel];
  }
}

void BoxFilter(ImageView source, MutableImageView destination, int radius) {
  if (radius == 0) return;
  const int area = (2 * radius + 1) * (2 * radius + 1);
  const auto entering = [&](int position, int size) { return (position + radius + 1) % size; };
  const auto leaving = [&](int position) { return std::abs(position - radius); };

  std::vector<int> columnSums(source.width);
  for (int k = -radius; k <= radius; ++k) {
    for (int x = 0; x < source.width; ++x) columnSums[x] += source.At(x, std::abs(k));
  }
  for (int y = 0; y < source.height; ++y) {
    int sum = 0;
    for (int k = -radius; k <= radius; ++k) sum += columnSums[std::abs(k)];
    for (int x = 0; x < source.width; ++x) {
      destination.At(x, y) = static_cast<uint8_t>(sum / area);
      sum += columnSums[entering(x, source.width)] - columnSums[leaving(x)];
    }
    const auto added = source.Row(entering(y, source.height));
    const auto removed = source.Row(leaving(y));
    for (int x = 0; x < source.width; ++x) columnSums[x] += added[x] - removed[x];
  }
}

}  // namespace kestro
