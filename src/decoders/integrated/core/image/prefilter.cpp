/*
 * Three independent frame passes that share no state between calls. The window filter is driven by
 * one program byte: IntgPreFilter parses it and hands the result to IntgApplyFilterProgram, which
 * reads the copy in filteredPixels and writes into pixels, so the copy has to be filled
 * beforehand. The grid repair works directly in the frame it is given, while the contrast stretch
 * leaves its source alone and builds its result in the caller's buffer.
 */
#include "decoders/integrated/core/image/prefilter.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kestro {

namespace {

constexpr uint8_t kMinimumClass = 0x10;
constexpr uint8_t kMaximumClass = 0x20;

}  // namespace

// 0x15 gives a minimum over 5 x 5, while 0x14 gives nothing: an even window has no centre pixel to
// write to.
std::optional<IntgFilterProgram> IntgParseFilterProgram(uint8_t firstByte) {
  const uint8_t kindBits = firstByte & 0xF0;
  const int window = firstByte & 0x0F;
  if (kindBits != kMinimumClass && kindBits != kMaximumClass) return std::nullopt;
  if (window != 3 && window != 5 && window != 7 && window != 9) return std::nullopt;
  return IntgFilterProgram{kindBits == kMinimumClass ? IntgMorphology::Minimum : IntgMorphology::Maximum, window};
}

bool IntgFilterProgramValid(const uint8_t* program) {
  return program == nullptr || IntgParseFilterProgram(program[0]).has_value();
}

// The square window is split into a vertical pass and a horizontal one, which gives the same
// extreme with about 2 x window comparisons a pixel instead of window squared. Source and output
// must be different buffers, or later rows would read values already filtered.
void IntgApplyFilterProgram(const ImageDescriptor& image, IntgFilterProgram program) {
  const uint8_t* source = image.filteredPixels;
  if (source == nullptr || image.pixels == nullptr) return;
  const int k = (program.window - 1) / 2;
  const int width = image.width;
  const int height = image.height;
  // With window 9, k is 4, and a frame under 9 pixels either way has no pixel with a full window,
  // so it stays as it is.
  if (width <= 2 * k || height <= 2 * k) return;
  const auto pick = [&](uint8_t a, uint8_t b) {
    return program.kind == IntgMorphology::Minimum ? std::min(a, b) : std::max(a, b);
  };
  // Each row of the output from the extremes of the columns of its window.
  std::vector<uint8_t> columns(width);
  for (int r = k; r < height - k; ++r) {
    // Runs over the full width, borders included, because the first output pixel, at column k,
    // reads columns[0].
    for (int c = 0; c < width; ++c) {
      uint8_t v = source[static_cast<int64_t>(r - k) * image.stride + c];
      for (int dr = -k + 1; dr <= k; ++dr) v = pick(v, source[static_cast<int64_t>(r + dr) * image.stride + c]);
      columns[c] = v;
    }
    uint8_t* out = image.pixels + static_cast<int64_t>(r) * image.stride;
    for (int c = k; c < width - k; ++c) {
      uint8_t v = columns[c - k];
      for (int dc = -k + 1; dc <= k; ++dc) v = pick(v, columns[c + dc]);
      out[c] = v;
    }
  }
}

// The answer speaks only of the program: it is true even when the filter returns early for want of
// a copy or of size.
bool IntgPreFilter(const ImageDescriptor& image, const uint8_t* program, bool apply) {
  if (program == nullptr) return true;
  const auto parsed = IntgParseFilterProgram(program[0]);
  if (!parsed) return false;
  if (apply) IntgApplyFilterProgram(image, *parsed);
  return true;
}

void IntgInterpolateGridPixels(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                               const IntgGridPixels& grid) {
  // A grid pixel needs all eight neighbours, and a step below one would never end.
  if (grid.columnStep < 1 || grid.rowStep < 1) return;
  const auto at = [&](int c, int r) -> uint8_t& { return pixels[static_cast<int64_t>(r) * stride + c]; };
  for (int r = grid.startRow; r < height - 1; r += grid.rowStep) {
    // Positions before the first usable row are stepped over, not moved, so the grid keeps its
    // phase: start -2 with step 4 reaches 2, 6, 10.
    if (r < 1) continue;
    for (int c = grid.startColumn; c < width - 1; c += grid.columnStep) {
      if (c < 1) continue;
      const int nw = at(c - 1, r - 1), n = at(c, r - 1), ne = at(c + 1, r - 1);
      const int w = at(c - 1, r), e = at(c + 1, r);
      const int sw = at(c - 1, r + 1), s = at(c, r + 1), se = at(c + 1, r + 1);
      // Each sum is large when the changes on the two opposite sides agree. With the upper two
      // rows at 100 and the lower at 0, acrossRows is 100 x 100 and acrossColumns 0, so the left
      // and right pixels give 100. Ties also take that pair.
      const int acrossRows = (e - se) * (w - sw) + (ne - e) * (nw - w);
      const int acrossColumns = (s - se) * (n - ne) + (sw - s) * (nw - n);
      at(c, r) = static_cast<uint8_t>(acrossRows >= acrossColumns ? (e + w + 1) >> 1 : (n + s + 1) >> 1);
    }
  }
}

namespace {

constexpr int kDarkGrey = 48;
constexpr int kDarkShareTenths = 8;  // more than 8/10 of the centre at kDarkGrey or darker
constexpr int kStretchLow = 16;      // the equalised greys run from here
constexpr int kStretchSpan = 128;
constexpr int kMeanWeight = 57;  // 57 / 512: about a ninth
constexpr int kMeanShift = 9;

}  // namespace

bool IntgContrastStretch(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, std::span<uint8_t> out) {
  // The buffer must hold the full width x height, although the result is smaller, because the
  // equalised frame is stored whole before the mean.
  if (width < 3 || height < 3 || out.size() < static_cast<size_t>(width) * height) return false;
  std::array<int32_t, 256> cumulative{};
  const int top = height >> 2;
  const int bottom = height - (height >> 2);
  const int left = width >> 2;
  const int right = left + (width >> 1);
  for (int r = top; r < bottom; ++r) {
    for (int c = left; c < right; ++c) ++cumulative[pixels[static_cast<int64_t>(r) * stride + c]];
  }
  for (int g = 1; g < 256; ++g) cumulative[g] += cumulative[g - 1];
  const int32_t total = cumulative[255];
  if (total == 0 || cumulative[kDarkGrey] <= kDarkShareTenths * total / 10) return false;

  const int lo = static_cast<int>(std::find_if(cumulative.begin(), cumulative.end(), [](int32_t c) { return c > 0; }) -
                                  cumulative.begin());
  // The first grey whose count reaches the total is the brightest one in the centre.
  const int hi = static_cast<int>(std::find(cumulative.begin(), cumulative.end(), total) - cumulative.begin());
  const int32_t range = cumulative[hi] - cumulative[lo];
  std::array<uint8_t, 256> table;
  for (int g = 0; g < 256; ++g) {
    if (range == 0) {
      table[g] = static_cast<uint8_t>(g);  // one grey only: nothing to spread
      continue;
    }
    // Greys found only outside the centre fall onto the ends, 16 or 144. For centre counts of 60
    // at grey 10, 30 at 20 and 10 at 200, range is 40 and grey 20 becomes (20 + 30 x 128) / 40 +
    // 16 = 112.
    const int clamped = std::clamp(g, lo, hi);
    table[g] =
        static_cast<uint8_t>((range / 2 + (cumulative[clamped] - cumulative[lo]) * kStretchSpan) / range + kStretchLow);
  }
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      out[static_cast<size_t>(r) * width + c] = table[pixels[static_cast<int64_t>(r) * stride + c]];
    }
  }
  // In place: each mean reads only its own pixel and pixels below and to the right, none written yet.
  for (int r = 0; r + 2 < height; ++r) {
    for (int c = 0; c + 2 < width; ++c) {
      int sum = 0;
      for (int dr = 0; dr < 3; ++dr) {
        for (int dc = 0; dc < 3; ++dc) sum += out[static_cast<size_t>(r + dr) * width + c + dc];
      }
      // Nine equal greys keep their value despite the rounded weight: 9 x 144 x 57 >> 9 is 144.
      // The last two rows and columns of out keep their unaveraged greys.
      out[static_cast<size_t>(r) * width + c] = static_cast<uint8_t>((sum * kMeanWeight) >> kMeanShift);
    }
  }
  return true;
}

}  // namespace kestro
