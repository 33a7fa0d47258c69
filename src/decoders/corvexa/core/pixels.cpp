/*
 * Sorts greys into light and dark in two ways. Whole tiles are compared with interpolated
 * thresholds on first request and kept as background bits in the context, while single fixed-point
 * positions are interpolated and classed on the spot, with nothing stored. Both read the threshold
 * grid that ctx.frame.thresholds selects, so it must be computed first. The interpolating helpers
 * do not check positions; their callers clamp them or test their support.
 */
#include "decoders/corvexa/core/pixels.h"

#include <algorithm>

namespace kestro {
namespace {

constexpr int kPhaseBits = 4;

// One bit for each of 16 pixels, the first highest, set where it exceeds a threshold that runs from `from` to `to`.
uint32_t BrighterThanRamp(const uint8_t* pixels, int from, int to) {
  // Whole rows of bytes with no branch, which the compiler turns into vector code.
  const auto rise = static_cast<int16_t>(to - from);
  // In sixteenths of a grey. The offset rounds halves towards `to`: from 100 to 108 the second
  // pixel's 100.5 becomes 101, from 108 to 100 its 107.5 becomes 107.
  const auto start = static_cast<int16_t>(from * kCvxCell + (rise < 0 ? 7 : 8));
  static constexpr std::array<int16_t, kCvxCell> kSteps = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  static constexpr std::array<uint16_t, kCvxCell> kBits = {0x8000, 0x4000, 0x2000, 0x1000, 0x800, 0x400, 0x200, 0x100,
                                                           0x80,   0x40,   0x20,   0x10,   0x8,   0x4,   0x2,   0x1};
  uint16_t bits = 0;
  for (int x = 0; x < kCvxCell; ++x) {
    const auto threshold = static_cast<int16_t>(static_cast<int16_t>(start + rise * kSteps[x]) >> kCvxCellBits);
    bits |= kBits[x] & -static_cast<int>(pixels[x] > threshold);
  }
  return bits;
}

// The 32 bits of one row of a tile, set where the pixel is brighter than its threshold.
uint32_t BrightPixels(const ImageView& view, const CvxGrid& thresholds, int left, int y) {
  const auto thresholdAt = [&, row = y / kCvxCell, down = y % kCvxCell](int x) {
    const int column = std::min(x / kCvxCell, thresholds.Columns() - 1);
    const int mixed = thresholds.At(column, row) * (kCvxCell - down) + thresholds.At(column, row + 1) * down;
    // The cap keeps the ramp's sums within 16 bits: at most 255 * 16 + 8 = 4088.
    return std::min((mixed + kCvxCell / 2) / kCvxCell, 255);
  };
  const uint8_t* pixels = &view.At(left, y);
  std::array<uint8_t, kCvxTile> padded;
  // The last tile may run past the end of the row. Zeros stand in there, and CvxBinarizeTile masks
  // their bits out.
  if (left + kCvxTile > view.width) {
    std::fill(std::copy_n(pixels, view.width - left, padded.begin()), padded.end(), 0);
    pixels = padded.data();
  }
  const int middle = thresholdAt(left + kCvxCell);
  return BrighterThanRamp(pixels, thresholdAt(left), middle) << kCvxCell |
         BrighterThanRamp(pixels + kCvxCell, middle, thresholdAt(left + kCvxTile));
}

// Whether everything within `reach` of p has the pixels around it that the cubic filter needs.
bool HasCubicSupport(const CorvexaContext& ctx, CvxPoint p, CvxPoint reach = {}) {
  // The filter reads from one pixel before to two after on both axes, so width - 3 is the last
  // column whose reads end inside.
  const Rect inner{1, 1, ctx.View().width - 3, ctx.View().height - 3};
  return inner.Contains((p - reach) >> ctx.frame.fractionBits) && inner.Contains((p + reach) >> ctx.frame.fractionBits);
}

int GreyInside(const CorvexaContext& ctx, CvxPoint p) {
  return CvxBilinear(ctx.View().pixels, ctx.View().stride, p, ctx.frame.fractionBits);
}

int ThresholdInside(const CorvexaContext& ctx, CvxPoint p) {
  const CvxGrid& grid = CvxCurrentThresholds(ctx);
  // Grid values lie 16 pixels apart, so the same number read with four more fraction bits is a
  // grid position: pixel 40 is cell 2.5.
  return CvxBilinear(grid.cells.data(), grid.Columns(), p, ctx.frame.fractionBits + kCvxCellBits);
}

CvxPoint Clamped(const CorvexaContext& ctx, CvxPoint p) {
  const CvxPoint last = CvxPoint{ctx.View().width - 1, ctx.View().height - 1} << ctx.frame.fractionBits;
  return {std::clamp(p.x, 0, last.x), std::clamp(p.y, 0, last.y)};
}

// p must have cubic support.
int Cubic(const CorvexaContext& ctx, CvxPoint p) {
  if (!ctx.menu.On(MenuTag::Vigour)) return GreyInside(ctx, p);
  const ImageView& view = ctx.View();
  const int extra = ctx.frame.fractionBits - kPhaseBits;
  if (extra > 0) {
    // Rounding may reach the next pixel, which on the last supported one has no support itself.
    p = (p + CvxPoint{1 << (extra - 1), 1 << (extra - 1)}) >> extra;
    // With 6 fraction bits and a width of 12, x = 639 (pixel 9, phase 63/64) rounds to 160, which
    // is pixel 10; the limit of 159 keeps it at pixel 9, phase 15.
    p = {std::min(p.x, ((view.width - 2) << kPhaseBits) - 1), std::min(p.y, ((view.height - 2) << kPhaseBits) - 1)};
  } else {
    p = p << -extra;
  }
  const auto& across = CvxCubicTaps[p.x & 15];
  const uint8_t* row = &view.At((p.x >> kPhaseBits) - 1, (p.y >> kPhaseBits) - 1);
  int grey = 0;
  for (int line = 0; const int weight : CvxCubicTaps[p.y & 15]) {
    const uint8_t* const pixels = row + line++ * view.stride;
    grey += weight * (across[0] * pixels[0] + across[1] * pixels[1] + across[2] * pixels[2] + across[3] * pixels[3]);
  }
  // Two weights of 256 leave the sum in 1/65536 without a shift, the unit of ThresholdInside.
  return grey;
}

int ClassOf(const CorvexaContext& ctx, CvxPoint p, int grey) {
  // A grey equal to its threshold is light here, whereas BrighterThanRamp wants it strictly above.
  return grey >= ThresholdInside(ctx, p) ? ctx.frame.light : ctx.frame.dark;
}

}  // namespace

void CvxBinarizeTile(CorvexaContext& ctx, int x, int y) {
  const ImageView& view = ctx.View();
  if (!view.Contains(x, y) || std::exchange(ctx.bits.Filled(x, y), 1)) return;
  const int left = x / kCvxTile * kCvxTile;
  const int top = y / kCvxTile * kCvxTile;

  uint32_t insideBorder = left == 0 ? ~CvxBitPlane::MaskOf(0) : ~0U;
  // Clears the last column and all beyond: at width 100 the tile from 96 has beforeLast = 3 and
  // keeps only columns 96 to 98.
  if (const int beforeLast = view.width - 1 - left; beforeLast < kCvxTile) insideBorder &= ~(~0U >> beforeLast);
  const uint32_t inversion = ctx.image.darkOnLight ? 0 : ~0U;
  const CvxGrid& thresholds = CvxCurrentThresholds(ctx);
  for (int row = top; row < std::min(top + kCvxTile, view.height); ++row) {
    const bool border = row == 0 || row == view.height - 1;
    // The mask comes after the inversion, which would otherwise set the cleared border and padding
    // bits.
    ctx.bits.background.Word(left, row) =
        border ? 0 : (BrightPixels(view, thresholds, left, row) ^ inversion) & insideBorder;
  }
}

int CvxGreyBilinear(const CorvexaContext& ctx, CvxPoint p) { return GreyInside(ctx, Clamped(ctx, p)); }

int CvxThresholdAt(const CorvexaContext& ctx, CvxPoint p) { return ThresholdInside(ctx, Clamped(ctx, p)); }

int CvxGreyBicubic(const CorvexaContext& ctx, CvxPoint p) {
  return HasCubicSupport(ctx, p) ? Cubic(ctx, p) : CvxGreyBilinear(ctx, p);
}

std::optional<int> CvxBicubicAtWalker(const CorvexaContext& ctx) {
  if (!HasCubicSupport(ctx, ctx.probe.point)) return std::nullopt;
  return Cubic(ctx, ctx.probe.point);
}

int CvxPixelClassBicubic(const CorvexaContext& ctx, CvxPoint p) {
  return HasCubicSupport(ctx, p) ? ClassOf(ctx, p, Cubic(ctx, p)) : CvxPixelClass(ctx, p);
}

int CvxModuleClass(const CorvexaContext& ctx, CvxPoint p, CvxPoint u, CvxPoint v) {
  const CvxPoint diagonal = u + v;
  const int diagonalReach = std::max(CvxAbs(diagonal.x), CvxAbs(diagonal.y));
  // For u = (10, 2) and v = (-2, 10) the diagonal is (8, 12). Turned a quarter it reaches 12
  // across, so both axes take its larger part.
  const CvxPoint reach{std::max({CvxAbs(u.x), CvxAbs(v.x), diagonalReach}),
                       std::max({CvxAbs(u.y), CvxAbs(v.y), diagonalReach})};
  if (!HasCubicSupport(ctx, p, reach)) return CvxPixelClassBicubic(ctx, p);

  const auto bothSides = [&](CvxPoint offset) { return Cubic(ctx, p + offset) + Cubic(ctx, p - offset); };
  const int beside = bothSides(u) + bothSides(v);
  // The quarter turn gives the other two corners, exactly so when u and v are perpendicular and
  // equally long.
  const int corners = bothSides(diagonal) + bothSides(CvxPointPerp(diagonal));
  return ClassOf(ctx, p, CvxSharpened(Cubic(ctx, p), beside, corners));
}

}  // namespace kestro
