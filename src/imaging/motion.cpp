#include "imaging/motion.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "imaging/metering.h"

namespace kestro {
namespace {

constexpr int kContrastStep = 3;
constexpr int kCellWidth = 20;
constexpr int kCellHeight = 15;
// A cross darker than this, in the sensor's ten-bit samples (a quarter of a frame's eight-bit grey), is too dark
// to show an edge.
constexpr int kDarkCrossSum = 1251;
constexpr int kTenBitsPerEightBitGrey = 4;

// A pixel and its four neighbours.
std::array<uint8_t, 5> Cross(ImageView frame, int x, int y) {
  return {frame.At(x, y), frame.At(x, y - 1), frame.At(x, y + 1), frame.At(x - 1, y), frame.At(x + 1, y)};
}

int CrossSum(ImageView frame, int x, int y) {
  const auto cross = Cross(frame, x, y);
  return std::accumulate(cross.begin(), cross.end(), 0);
}

Histogram LocalContrasts(ImageView frame) {
  Histogram histogram{};
  for (int y = 1; y < frame.height - 1; y += kContrastStep) {
    for (int x = 1; x < frame.width - 1; x += kContrastStep) {
      const auto [darkest, brightest] = std::ranges::minmax(Cross(frame, x, y));
      ++histogram[brightest - darkest];
    }
  }
  return histogram;
}

// Of the levels first to last; 1 when they are all empty.
int MeanLevel(const Histogram& histogram, int first, int last) {
  int count = 0;
  int sum = 0;
  for (int level = first; level <= last; ++level) {
    count += histogram[level];
    sum += histogram[level] * level;
  }
  return count > 0 ? sum / count : 1;
}

// The more the scene's edges stand out from its noise, the larger a step must be to count as one.
int EdgeThreshold(ImageView frame) {
  const Histogram contrasts = LocalContrasts(frame);
  const int mean = MeanLevel(contrasts, 0, 255);
  const int ratio = MeanLevel(contrasts, mean + 1, 255) / std::max(MeanLevel(contrasts, 0, mean), 1);
  return ratio >= 30 ? 26 : ratio >= 10 ? 25 : ratio >= 6 ? 23 : ratio >= 3 ? 22 : 21;
}

}  // namespace

MotionDetector::Edge MotionDetector::EdgeAt(ImageView frame, int x, int y, int threshold) {
  const int left = CrossSum(frame, x, y);
  const int right = CrossSum(frame, x + kCellWidth / 2, y);
  if (std::max(left, right) * kTenBitsPerEightBitGrey < kDarkCrossSum) return Edge::None;
  return left > right + threshold ? Edge::LeftBrighter : left < right - threshold ? Edge::RightBrighter : Edge::None;
}

int MotionDetector::CountChangedCells(ImageView frame) {
  const int threshold = EdgeThreshold(frame);
  int changed = 0;
  for (int row = 0; row < kGridSize; ++row) {
    for (int column = 0; column < kGridSize; ++column) {
      const Edge edge = EdgeAt(frame, 1 + column * kCellWidth, kCellHeight / 2 + row * kCellHeight, threshold);
      const Edge before = std::exchange(cells_[row][column], edge);
      if (edge != Edge::None && before != Edge::Unseen && edge != before) ++changed;
    }
  }
  return changed;
}

}  // namespace kestro
