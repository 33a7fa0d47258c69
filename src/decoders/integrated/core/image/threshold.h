// The edge contrast a grey step must reach to count as a module edge, and the smaller contrast that still counts as
// one: either one value for the whole frame, or one per 64 x 64 tile, estimated on the first question about the tile
// from the edge strengths of eight lines through it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "decoders/integrated/core/image/image.h"

namespace kestro {

inline constexpr int kIntgThresholdTileSize = 64;

struct IntgThresholdTile {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;  // the last tiles of a row or column may be narrower
  int32_t height = 0;
  int32_t threshold = -1;  // -1 until estimated
  int32_t minContrast = 0;
};

enum class IntgThresholdMode { Global, Tiles };

struct IntgThresholdProvider {
  ImageDescriptor image;
  int32_t globalThreshold = -1;  // -1 until a mode is chosen
  IntgThresholdMode mode = IntgThresholdMode::Global;
  int32_t tilesPerRow = 0;
  int32_t tileRows = 0;
  std::vector<IntgThresholdTile> tiles;
};

// For the image the decode runs on; false when the tiles cannot be allocated.
bool IntgThresholdSetup(IntgThresholdProvider& provider, const ImageDescriptor& image);
void IntgThresholdRelease(IntgThresholdProvider& provider);
// Modes 1 and 2 are per tile, every other one global; value becomes the global threshold either way.
void IntgSelectThresholdMode(IntgThresholdProvider& provider, int32_t mode, int32_t value);

// Positions outside the image are taken at the nearest pixel inside it.
int32_t IntgThresholdAt(IntgThresholdProvider& provider, int32_t x, int32_t y);
int32_t IntgMinContrastAt(IntgThresholdProvider& provider, int32_t x, int32_t y);

// The strengths of the edges of one grey profile: the first differences at the turns of the second difference.
// out holds at least samples.size() values; returns the count.
int IntgGradientPeaks(std::span<const int32_t> samples, std::span<int32_t> out);

// Otsu's method on a histogram: the bin that best splits it in two (the first on ties), or 1 when no split scores.
// total is the sum of the counts.
int IntgOtsuBin(std::span<const int32_t> counts, int32_t total);

}  // namespace kestro
