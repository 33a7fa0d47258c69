// Profiles summed over several parallel lines, for bars that are noisy or printed thin.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/math/point.h"

namespace kestro {

inline constexpr int kIntgMaxSwathSamples = 5000;

// The line from start in steps of step into out; when width > 5, plus the line 2.5 pixels to its side. out.size()
// is at most kIntgMaxSwathSamples.
void IntgAddParallelProfile(const ImageDescriptor& image, int width, bool bicubic, IntgPointF start, IntgPointF step,
                            std::span<int32_t> out);

struct IntgSwath {
  int width = 0;         // above 5: the output doubles, as from two lines
  bool fine = false;     // output in grey x 256
  IntgPointF start;      // pixels
  IntgPointF step;       // between output samples
  IntgPointF across;     // direction of the side lines; only its direction counts
  int pairs = 0;         // lines on each side, a pixel apart
  bool sharpen = false;  // filter by the step length: sharpen short steps, smooth long ones
};

// The mean of 2 pairs + 1 lines, sampled at whole or half pixels and resampled onto the output step.
void IntgSampleSwathF(const ImageDescriptor& image, const IntgSwath& swath, std::span<int32_t> out);

// The last swept profiles of a decode, by everything that made them. One line in five or so is swept again just as
// it was a few sweeps before, and its fifteen lines are the dearest part of a tracker's read. The pixels do not change
// while the sub-engines run, so equal inputs give equal samples.
struct IntgSwathMemo {
  struct Key {
    ImageDescriptor image;
    int32_t direction = 0;  // of the scan line, which the bar-direction search reads along
    int32_t layout = 0;
    uint32_t startX = 0, startY = 0, stepX = 0, stepY = 0;  // the float bits
    int32_t length = 0;                                     // samples the bar-direction search spans
    int32_t width = 0;
    bool fine = false;
    int32_t count = 0;  // output samples
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    std::vector<int32_t> samples;
  };
  static constexpr int kEntries = 8;  // more cost more to search than they find
  std::array<Entry, kEntries> entries;
  int used = 0;
  int next = 0;  // the entry the next sweep replaces

  const Entry* Find(const Key& key) const {
    for (int i = 0; i < used; ++i) {
      if (entries[i].key == key) return &entries[i];
    }
    return nullptr;
  }
  void Keep(const Key& key, std::span<const int32_t> samples) {
    Entry& e = entries[next];
    e.key = key;
    e.samples.assign(samples.begin(), samples.end());
    next = (next + 1) % kEntries;
    used = std::max(used, next == 0 ? kEntries : next);
  }
};

}  // namespace kestro
