#include "decoders/integrated/core/image/image.h"

#include <algorithm>
#include <cassert>

#include "decoders/integrated/core/image/samplers.h"

namespace kestro {

ImageDescriptor IntgWholeImage(uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
  return {.pixels = pixels,
          .stride = stride,
          .width = width,
          .height = height,
          .yMin = 0,
          .yMax = height - 1,
          .xMin = 0,
          .xMax = width - 1,
          .byteSize = height * stride,
          .centreX = width / 2,
          .centreY = height / 2};
}

namespace {

// The pixels (x, y) + i (sx, sy): a pointer walk when every row is taken as it is, else row by row through the mask.
struct SteppedPixels {
  const uint8_t* first;
  int64_t step;
  int32_t operator[](int i) const { return first[i * step]; }
};

struct MaskedPixels {
  const ImageDescriptor& image;
  int32_t x, y, sx, sy;
  int32_t operator[](int i) const { return IntgPixel(image, x + i * sx, y + i * sy); }
};

// Calls use(pixels) with the walk that the image allows, chosen once for the whole run.
template <typename Use>
void WithPixels(const ImageDescriptor& image, int32_t x, int32_t y, int32_t sx, int32_t sy, Use use) {
  if (image.rowMask == ~0u) {
    use(SteppedPixels{image.pixels + static_cast<int64_t>(y) * image.stride + x,
                      static_cast<int64_t>(sy) * image.stride + sx});
  } else {
    use(MaskedPixels{image, x, y, sx, sy});
  }
}

// The pixels of one row from (x, y): every one lies in the same row, whatever the row mask, so a pointer walks them.
const uint8_t* RowFrom(const ImageDescriptor& image, int32_t x, int32_t y) {
  return &image.pixels[static_cast<int64_t>(static_cast<uint32_t>(y) & image.rowMask) * image.stride + x];
}

void ReadStepped(const ImageDescriptor& image, int32_t x, int32_t y, int32_t sx, int32_t sy, std::span<int32_t> out) {
  WithPixels(image, x, y, sx, sy, [&](const auto& p) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = p[static_cast<int>(i)];
  });
}

}  // namespace

void IntgReadRow(const ImageDescriptor& image, int32_t x, int32_t y, std::span<int32_t> out) {
  const uint8_t* from = RowFrom(image, x, y);
  std::copy(from, from + out.size(), out.begin());
}

void IntgReadRowStep(const ImageDescriptor& image, int32_t x, int32_t y, int32_t step, std::span<int32_t> out) {
  ReadStepped(image, x, y, step, 0, out);
}

void IntgReadColumn(const ImageDescriptor& image, int32_t x, int32_t y, std::span<int32_t> out) {
  ReadStepped(image, x, y, 0, 1, out);
}

void IntgReadColumnStep(const ImageDescriptor& image, int32_t x, int32_t y, int32_t step, std::span<int32_t> out) {
  ReadStepped(image, x, y, 0, step, out);
}

void IntgReadDiagonalRight(const ImageDescriptor& image, int32_t x, int32_t y, std::span<int32_t> out) {
  ReadStepped(image, x, y, 1, 1, out);
}

void IntgReadDiagonalLeft(const ImageDescriptor& image, int32_t x, int32_t y, std::span<int32_t> out) {
  ReadStepped(image, x, y, -1, 1, out);
}

namespace {

constexpr int kGroup = 5;  // gradient outputs per group

// The wide gradient of the pixels p[i]: a pixel run, or a plain pointer along one row.
template <typename Pixels>
void WideGradient(const Pixels& p, int groups, std::span<int32_t> out) {
  const int n = kGroup * groups;
  assert(static_cast<int>(out.size()) >= n);
  for (int i = 0; i < n; ++i) out[i] = p[i] + p[i + 1] - p[i + 3] - p[i + 4];
}

}  // namespace

void IntgRowGradientWide(const ImageDescriptor& image, int32_t x, int32_t y, int groups, std::span<int32_t> out) {
  WideGradient(RowFrom(image, x, y), groups, out);
}

void IntgColumnGradientWide(const ImageDescriptor& image, int32_t x, int32_t y, int groups, std::span<int32_t> out) {
  WithPixels(image, x, y, 0, 1, [&](const auto& p) { WideGradient(p, groups, out); });
}

void IntgRowGradientSharpened(const ImageDescriptor& image, int32_t x, int32_t y, int groups, std::span<int32_t> narrow,
                              std::span<int32_t> sharp) {
  constexpr int kSharpGain = 6;
  const int n = kGroup * groups;
  assert(static_cast<int>(narrow.size()) >= n && static_cast<int>(sharp.size()) >= n + 2);
  const uint8_t* p = RowFrom(image, x, y);
  for (int i = 0; i < n; ++i) narrow[i] = p[i] + p[i + 1] - p[i + 2] - p[i + 3];
  // The sharpened pixels s[k] = 6 p[k] - p[k - 2] - p[k + 2], four at a time along the row.
  const auto s = [&](int k) { return kSharpGain * p[k] - p[k - 2] - p[k + 2]; };
  sharp[0] = sharp[1] = 0;
  int32_t s0 = s(2);
  int32_t s1 = s(3);
  int32_t s2 = s(4);
  for (int j = 2; j <= n + 1; ++j) {
    const int32_t s3 = s(j + 3);
    sharp[j] = s0 + s1 - s2 - s3;
    s0 = s1;
    s1 = s2;
    s2 = s3;
  }
}

namespace {

constexpr int kUpsampleShift = 8;  // the bicubic row weights are 1/65536: grey x 256 after this shift
constexpr int kGreyScale = 256;

// Values between pixel k and k + 1 at phase 16 x part / parts, from the pixels k - 1 .. k + 2.
void Upsample(const ImageDescriptor& image, int32_t x, int32_t y, int32_t sx, int32_t sy, int parts,
              std::span<int32_t> out) {
  WithPixels(image, x, y, sx, sy, [&](const auto& pixels) {
    const auto p = [&](int k) { return pixels[k]; };
    const int phaseStep = 16 / parts;
    for (size_t i = 0; i < out.size(); ++i) {
      const int k = static_cast<int>(i) / parts;
      const int part = static_cast<int>(i) % parts;
      if (part == 0) {
        out[i] = kGreyScale * p(k);
        continue;
      }
      const auto& w = kIntgCubicWeightsRow[part * phaseStep];
      out[i] = (w[0] * p(k - 1) + w[1] * p(k) + w[2] * p(k + 1) + w[3] * p(k + 2)) >> kUpsampleShift;
    }
  });
}

void UpsampleAlong(const ImageDescriptor& image, int32_t x, int32_t y, int32_t sx, int32_t sy, IntgUpsampling mode,
                   std::span<int32_t> out) {
  switch (mode) {
    case IntgUpsampling::None:
      ReadStepped(image, x, y, sx, sy, out);
      return;
    case IntgUpsampling::Twice:
      Upsample(image, x, y, sx, sy, 2, out);
      return;
    case IntgUpsampling::FourTimes:
      Upsample(image, x, y, sx, sy, 4, out);
      return;
  }
}

}  // namespace

void IntgUpsampleRow(const ImageDescriptor& image, int32_t x, int32_t y, IntgUpsampling mode, std::span<int32_t> out) {
  UpsampleAlong(image, x, y, 1, 0, mode, out);
}

void IntgUpsampleColumn(const ImageDescriptor& image, int32_t x, int32_t y, IntgUpsampling mode,
                        std::span<int32_t> out) {
  UpsampleAlong(image, x, y, 0, 1, mode, out);
}

const std::array<IntgRowReader, 6> IntgRowReaderTable = {
    [](const ImageDescriptor& image, int32_t x, int32_t y, IntgUpsampling, std::span<int32_t> out) {
      IntgReadRow(image, x, y, out);
    },
    [](const ImageDescriptor& image, int32_t x, int32_t y, IntgUpsampling, std::span<int32_t> out) {
      IntgReadColumn(image, x, y, out);
    },
    nullptr,
    nullptr,
    IntgUpsampleRow,
    IntgUpsampleColumn,
};

const std::array<IntgDirectionReader, 3> IntgDirectionReaderTable = {IntgReadColumn, IntgReadDiagonalRight,
                                                                     IntgReadDiagonalLeft};

}  // namespace kestro
