/*
 * Gives an edge-strength threshold and a minimum contrast for a point of an image, from one global
 * value or from square tiles. Setup lays out the tile grid and resets the mode, so the mode is
 * selected after it. The first lookup in a tile estimates its values and stores them in the
 * provider for later lookups. An estimate gathers step heights at gradient peaks along eight lines
 * and splits them by Otsu's method; the global value is both its fallback and its upper limit.
 */
#include "decoders/integrated/core/image/threshold.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

#include "decoders/integrated/core/math/profiles.h"

namespace kestro {

// Slides a window of six samples and, at a peak, stores the absolute step between the third and
// fourth. Fewer than six samples give 0. Writes to out are unchecked: it needs room for n - 5
// strengths.
int IntgGradientPeaks(std::span<const int32_t> s, std::span<int32_t> out) {
  const int n = static_cast<int>(s.size());
  int count = 0;
  // d1[i] = s[i] - s[i + 1] and d2[i] = d1[i] - d1[i + 1]; the peak test needs d2 up to i + 3.
  const auto d1 = [&](int i) { return s[i] - s[i + 1]; };
  const auto d2 = [&](int i) { return d1(i) - d1(i + 1); };
  for (int i = 0; i + 5 < n; ++i) {
    if (IntgSecondDifferencePeak(d2(i), d2(i + 1), d2(i + 2), d2(i + 3)) != 0) out[count++] = std::abs(d1(i + 2));
  }
  return count;
}

// Returns the index of the last bin in the lower class, or 1 when no split scores. Bin v counts as
// value v + 1 in the means.
int IntgOtsuBin(std::span<const int32_t> counts, int32_t total) {
  constexpr int64_t kOne = 65536;  // probabilities in 16.16
  if (total <= 0) return 1;
  int64_t weight = 0;
  int64_t mean = 0;
  int64_t overallMean = 0;
  for (size_t v = 0; v < counts.size(); ++v) overallMean += static_cast<int64_t>(v + 1) * (counts[v] * kOne / total);
  int best = 1;
  int64_t bestScore = 0;
  for (size_t v = 0; v < counts.size(); ++v) {
    const int64_t p = counts[v] * kOne / total;
    weight += p;
    mean += static_cast<int64_t>(v + 1) * p;
    // Zero unless both classes hold at least 1/128 of the total, which also guards the division
    // below.
    const int64_t denominator = (((kOne - weight) >> 8) * (weight >> 8)) >> 8;
    if (weight < 2 || denominator == 0) continue;
    const int64_t between = ((weight >> 8) * (overallMean >> 8) - mean) >> 10;
    const int64_t score = between * between / denominator;
    // Ties keep the lowest split: counts 5, 0, 0, 0, 0, 5 score 100 at bins 0 to 4, and 0 is
    // returned.
    if (score > bestScore) {
      bestScore = score;
      best = static_cast<int>(v);
    }
  }
  return best;
}

bool IntgThresholdSetup(IntgThresholdProvider& provider, const ImageDescriptor& image) {
  IntgThresholdRelease(provider);
  provider.image = image;
  const int32_t width = std::max(image.width, 0);
  const int32_t height = std::max(image.height, 0);
  // Rounds up, so a last partial tile still covers the right edge; its width is cut to the image
  // below.
  provider.tilesPerRow = (width + kIntgThresholdTileSize - 1) / kIntgThresholdTileSize;
  provider.tileRows = (height + kIntgThresholdTileSize - 1) / kIntgThresholdTileSize;
  try {
    provider.tiles.resize(static_cast<size_t>(provider.tilesPerRow) * provider.tileRows);
  } catch (const std::bad_alloc&) {
    // With no tiles, lookups fall back to the global threshold.
    provider.tilesPerRow = provider.tileRows = 0;
    return false;
  }
  for (int32_t row = 0; row < provider.tileRows; ++row) {
    for (int32_t column = 0; column < provider.tilesPerRow; ++column) {
      const int32_t left = column * kIntgThresholdTileSize;
      const int32_t top = row * kIntgThresholdTileSize;
      provider.tiles[row * provider.tilesPerRow + column] = {
          .left = left,
          .top = top,
          .width = std::min(kIntgThresholdTileSize, width - left),
          .height = std::min(kIntgThresholdTileSize, height - top),
      };
    }
  }
  return true;
}

void IntgThresholdRelease(IntgThresholdProvider& provider) {
  // The swap frees the storage, which clear() would keep.
  std::vector<IntgThresholdTile>().swap(provider.tiles);
  provider.tilesPerRow = provider.tileRows = 0;
  provider.globalThreshold = -1;
  provider.mode = IntgThresholdMode::Global;
}

// Tiles already estimated keep their values, so a new value reaches only tiles not yet looked up.
void IntgSelectThresholdMode(IntgThresholdProvider& provider, int32_t mode, int32_t value) {
  provider.mode = mode == 1 || mode == 2 ? IntgThresholdMode::Tiles : IntgThresholdMode::Global;
  provider.globalThreshold = value;
}

namespace {

constexpr int kLinesPerAxis = 4;
constexpr int kMinStrengths = 10;
constexpr int32_t kMinStrengthRange = 5;
constexpr int32_t kMinTileThreshold = 4;  // an estimate at or below this is no estimate

// Otsu's split of the edge strengths on eight lines through the tile; 0 when there are too few or too alike.
int32_t EstimateTile(const ImageDescriptor& image, const IntgThresholdTile& tile) {
  std::array<int32_t, kIntgThresholdTileSize> line;
  // Room for eight full lines, more than the peaks can fill.
  std::array<int32_t, 2 * kLinesPerAxis * kIntgThresholdTileSize> strengths;
  int count = 0;
  const auto collect = [&](std::span<const int32_t> samples) {
    count += IntgGradientPeaks(samples, std::span(strengths).subspan(count));
  };
  // Lines sit mid-quarter: a width of 32 gives columns 4, 12, 20 and 28.
  const int32_t columnStep = tile.width >> 2;
  const int32_t rowStep = tile.height >> 2;
  for (int k = 0; k < kLinesPerAxis; ++k) {
    const std::span<int32_t> column = std::span(line).first(tile.height);
    IntgReadColumn(image, tile.left + columnStep / 2 + k * columnStep, tile.top, column);
    collect(column);
  }
  for (int k = 0; k < kLinesPerAxis; ++k) {
    const std::span<int32_t> row = std::span(line).first(tile.width);
    IntgReadRow(image, tile.left, tile.top + rowStep / 2 + k * rowStep, row);
    collect(row);
  }
  if (count < kMinStrengths) return 0;
  const auto [least, most] = std::minmax_element(strengths.begin(), strengths.begin() + count);
  const int32_t m = *least;
  if (*most - m < kMinStrengthRange) return 0;
  std::array<int32_t, 512> histogram{};
  for (int i = 0; i < count; ++i) ++histogram[strengths[i] - m];
  return m + IntgOtsuBin(std::span(histogram).first(*most - m + 1), count);
}

IntgThresholdTile& TileAt(IntgThresholdProvider& provider, int32_t x, int32_t y) {
  const ImageDescriptor& image = provider.image;
  x = std::clamp(x, 0, std::max(image.width - 1, 0));
  y = std::clamp(y, 0, std::max(image.height - 1, 0));
  IntgThresholdTile& tile =
      provider.tiles[(y / kIntgThresholdTileSize) * provider.tilesPerRow + x / kIntgThresholdTileSize];
  // A negative threshold marks a tile not yet estimated.
  if (tile.threshold < 0) {
    const int32_t estimate = EstimateTile(image, tile);
    // With a global value of 30, an estimate of 20 stands, while 3 or 40 gives 30.
    tile.threshold =
        estimate > kMinTileThreshold && estimate <= provider.globalThreshold ? estimate : provider.globalThreshold;
    tile.minContrast = tile.threshold * 4 / 10;
  }
  return tile;
}

}  // namespace

int32_t IntgThresholdAt(IntgThresholdProvider& provider, int32_t x, int32_t y) {
  if (provider.mode == IntgThresholdMode::Global || provider.tiles.empty()) return provider.globalThreshold;
  return TileAt(provider, x, y).threshold;
}

// Global mode returns the whole threshold here, where a tile gives four tenths of its own.
int32_t IntgMinContrastAt(IntgThresholdProvider& provider, int32_t x, int32_t y) {
  if (provider.mode == IntgThresholdMode::Global || provider.tiles.empty()) return provider.globalThreshold;
  return TileAt(provider, x, y).minContrast;
}

}  // namespace kestro
