// The finder search skips over columns eight at a time: it must find exactly the hits of a column-by-column scan,
// long-run resets included.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>
#include <vector>

#include "decoders/qvo/matrix/qr/qr_context.h"

namespace kestro::qvo {
namespace {

struct Found {
  std::vector<QvoPoint> hits;
  int moduleSize = 0;
};

// The scan as the rule reads: every column, a ring of the five last runs, a reset after 46 unchanged columns.
Found ScanColumnByColumn(const std::vector<uint8_t>& pixels, int width, int height) {
  std::array<int, 256> histogram{};
  Found found;
  for (int row = 1; row < height - 1; ++row) {
    const uint8_t* p = &pixels[size_t(row) * size_t(width)];
    std::array<int, 5> ring{};
    int next = 0, start = 0, last = 0;
    bool started = false;
    for (int col = 1; col < width; ++col) {
      if ((p[col] & 1) == (p[col - 1] & 1)) {
        if (col - last > 45) ring = {}, next = 0, started = false, last = col;
        continue;
      }
      last = col;
      if (started) {
        ring[size_t(next)] = col - start;
        next = (next + 1) % 5;
        const auto r = [&](int i) { return ring[size_t((next + i) % 5)]; };
        const int total = 3 * (r(0) + r(1)) + r(2) + 3 * (r(3) + r(4));
        if (std::abs(3 * (r(0) + r(1)) - 3 * (r(3) + r(4))) < total >> 3 &&
            std::abs(r(2) - 3 * (r(0) + r(1) + r(3) + r(4)) / 4) < total / 8 && r(0) >= 2 && r(1) >= 2 && r(3) >= 2 &&
            r(4) >= 2 && r(2) >= 5) {
          histogram[size_t(((total + 7) / 15) & 255)] = (histogram[size_t(((total + 7) / 15) & 255)] + 1) & 255;
          const int span = r(0) + r(1) + r(2) + r(3) + r(4);
          found.hits.push_back({2 * (col - ((span + 1) >> 1)), 2 * row});
        }
      }
      started = true;
      start = col;
    }
  }
  int best = 0;
  for (int bin = 0; bin < 255; ++bin)
    if (histogram[size_t(bin)] > histogram[size_t(best)]) best = bin;
  found.moduleSize = found.hits.empty() ? 0 : best;
  return found;
}

// Rows of runs: finder-like sequences, short noise and runs longer than the reset, in random order.
std::vector<uint8_t> RandomRows(std::mt19937& random, int width, int height) {
  std::vector<uint8_t> pixels(size_t(width) * size_t(height));
  for (int row = 0; row < height; ++row) {
    int col = 0, colour = int(random() & 1);
    while (col < width) {
      std::vector<int> runs;
      switch (random() % 4) {
        case 0: {  // a finder cross-section of module m, a little uneven; the largest have centres about as long
                   // as the longest run that may take part
          const int m = 2 + int(random() % 15);
          for (const int modules : {1, 1, 3, 1, 1}) runs.push_back(modules * m + int(random() % 3) - 1);
          break;
        }
        case 1:
          runs.push_back(42 + int(random() % 8));  // about the longest run a pattern may have
          break;
        default:
          runs.push_back(1 + int(random() % 8));
      }
      for (const int run : runs) {
        for (int k = 0; k < std::max(run, 1) && col < width; ++k, ++col)
          pixels[size_t(row) * size_t(width) + size_t(col)] = uint8_t(colour | (random() & 0xE));  // other bits vary
        colour ^= 1;
      }
    }
  }
  return pixels;
}

// Rows holding a large finder whose centre is 45, 46 or 47 columns long (47 resets the sequence), after a lead-in
// that shifts it across the eight-column blocks.
std::vector<uint8_t> LongCentreRows(int width, int height) {
  std::vector<uint8_t> pixels(size_t(width) * size_t(height));
  for (int row = 0; row < height; ++row) {
    int col = 0, colour = 0;
    const auto paint = [&](int run) {
      for (int k = 0; k < run && col < width; ++k, ++col)
        pixels[size_t(row) * size_t(width) + size_t(col)] = uint8_t(colour);
      colour ^= 1;
    };
    paint(3 + row % 9);
    for (const int run : {15, 15, 45 + row % 3, 15, 15, 4, 50 + row % 5, 3, 3, 9, 3, 3, 6}) paint(run);
    while (col < width) paint(2 + (row + col) % 3);
  }
  return pixels;
}

TEST(QvoQrFinderSearch, FindsTheHitsOfAColumnByColumnScan) {
  struct Image {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
  };
  std::mt19937 random(7);
  std::vector<Image> images;
  for (const auto& [width, height] : {std::pair{203, 61}, std::pair{640, 40}, std::pair{9, 12}, std::pair{16, 5}})
    images.push_back({RandomRows(random, width, height), width, height});
  images.push_back({LongCentreRows(261, 29), 261, 29});
  for (const Image& image : images) {
    QvoImageFrames frames;
    frames.workWidth = uint16_t(image.width);
    frames.workHeight = uint16_t(image.height);
    frames.SetBinaryFrame(image.pixels.data());
    std::vector<QvoPoint> list(2800);
    std::vector<uint8_t> scores(2800);
    const QvoQrFinderSearch search = QvoQrFindFinders(frames, list, scores);
    const Found expected = ScanColumnByColumn(image.pixels, image.width, image.height);
    SCOPED_TRACE(std::to_string(image.width) + " x " + std::to_string(image.height));
    if (image.width > 100) {
      EXPECT_GT(expected.hits.size(), 20u);
    }
    ASSERT_EQ(search.count, int(expected.hits.size()));
    EXPECT_EQ(search.moduleSize, expected.moduleSize);
    for (size_t i = 0; i < expected.hits.size(); ++i) EXPECT_EQ(list[i], expected.hits[i]) << "hit " << i;
  }
}

}  // namespace
}  // namespace kestro::qvo
