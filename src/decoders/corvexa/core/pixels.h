// Greys, thresholds and classes of the current image. Fixed-point positions have ctx.frame.fractionBits.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <optional>

#include "decoders/corvexa/core/context.h"

namespace kestro {

// The class of a position outside the image; inside it is ctx.frame.light or ctx.frame.dark.
inline constexpr int kCvxOutside = 7;

// Weights of the four pixels around a position, by its phase in sixteenths. They sum to 256 (two rows to 257).
inline constexpr std::array<std::array<int16_t, 4>, 16> CvxCubicTaps = {{
    {0, 256, 0, 0},
    {-8, 255, 10, -1},
    {-14, 249, 23, -2},
    {-17, 239, 39, -4},
    {-19, 225, 56, -6},
    {-20, 208, 76, -8},
    {-19, 188, 98, -11},
    {-17, 166, 120, -13},
    {-15, 143, 143, -15},
    {-13, 120, 166, -17},
    {-11, 98, 188, -19},
    {-8, 76, 208, -20},
    {-6, 56, 225, -19},
    {-4, 39, 239, -17},
    {-2, 23, 249, -14},
    {-1, 10, 255, -8},
}};

// Greys and thresholds are compared in 1/65536 grey level, whatever the fraction bits.
inline constexpr int kCvxGreyBits = 16;

inline const CvxGrid& CvxCurrentThresholds(const CorvexaContext& ctx) { return ctx.regions[ctx.frame.thresholds]; }

// Fills the tile that holds a pixel of the image.
void CvxBinarizeTile(CorvexaContext& ctx, int x, int y);

// In whole pixels. The outermost rows and columns, and all beyond, are never background: outlines turn back there.
inline bool CvxIsBackground(CorvexaContext& ctx, int x, int y) {
  if (!ctx.View().Contains(x, y)) return false;
  if (!ctx.bits.Filled(x, y)) CvxBinarizeTile(ctx, x, y);
  return ctx.bits.background.Get(x, y);
}

// 1 on ink, 0 on background, or kCvxOutside.
inline int CvxBitAt(CorvexaContext& ctx, int x, int y) {
  return ctx.View().Contains(x, y) ? !CvxIsBackground(ctx, x, y) : kCvxOutside;
}

// All three answer in 1/65536 grey level whatever the fraction bits, and take a position outside as on the border.
int CvxGreyBilinear(const CorvexaContext& ctx, CvxPoint p);
int CvxGreyBicubic(const CorvexaContext& ctx, CvxPoint p);  // bilinear at vigour 0 and near the border
int CvxThresholdAt(const CorvexaContext& ctx, CvxPoint p);

// At ctx.probe.point; nothing near the border.
std::optional<int> CvxBicubicAtWalker(const CorvexaContext& ctx);

// The four values around p, which has `bits` fraction bits, each weighted by its nearness; the weights sum to
// 2^(2 * bits). Where p lies on a row or a column of values, the next one is not read. Sum must hold 2^(2 * bits)
// times the largest value.
template <typename Sum, typename Value>
[[gnu::always_inline]] inline Sum CvxBilinearSum(const Value* values, int stride, CvxPoint p, int bits) {
  const int one = 1 << bits;
  const int across = p.x & (one - 1);
  const int down = p.y & (one - 1);
  const Value* const above = values + (p.y >> bits) * stride + (p.x >> bits);
  const auto alongRow = [&](const Value* row) { return row[0] * one + across * (row[across != 0] - row[0]); };
  const int top = alongRow(above);
  return Sum{top} * one + Sum{down} * (alongRow(down != 0 ? above + stride : above) - top);
}

// The same in 1/65536.
template <typename Value>
int CvxBilinear(const Value* values, int stride, CvxPoint p, int bits) {
  const auto sum = CvxBilinearSum<int64_t>(values, stride, p, bits);
  return static_cast<int>(2 * bits <= kCvxGreyBits ? sum << (kCvxGreyBits - 2 * bits)
                                                   : sum >> (2 * bits - kCvxGreyBits));
}

// A classifier's fraction bits when they are only known at run time.
inline constexpr int kCvxAnyFractionBits = -1;

// The class of positions under the sampling frame of the moment. A loop over many positions makes one and so looks up
// the image, the thresholds and the frame only once; CvxWithPixelClassifier makes one whose fraction bits are a
// constant, which turns the shifts and masks of the interpolation into immediates.
template <int kFractionBits = kCvxAnyFractionBits>
class CvxPixelClassifier {
 public:
  explicit CvxPixelClassifier(const CorvexaContext& ctx)
      : pixels_(ctx.View().pixels),
        stride_(ctx.View().stride),
        thresholds_(CvxCurrentThresholds(ctx).cells.data()),
        columns_(CvxCurrentThresholds(ctx).Columns()),
        last_(CvxPoint{ctx.View().width - 1, ctx.View().height - 1} << ctx.frame.fractionBits),
        bits_(ctx.frame.fractionBits),
        light_(ctx.frame.light),
        dark_(ctx.frame.dark) {
    assert(kFractionBits == kCvxAnyFractionBits || kFractionBits == bits_);
  }

  [[gnu::always_inline]] int operator()(CvxPoint p) const { return Contains(p) ? ClassInside(p) : kCvxOutside; }

  [[gnu::always_inline]] bool Contains(CvxPoint p) const {
    return p.x >= 0 && p.y >= 0 && p.x <= last_.x && p.y <= last_.y;
  }
  // For a walk whose ends are both inside the image, which holds every position between them.
  [[gnu::always_inline]] int ClassInside(CvxPoint p) const { return IsLight(p) ? light_ : dark_; }

 private:
  int Bits() const { return kFractionBits == kCvxAnyFractionBits ? bits_ : kFractionBits; }

  // Up to 4 fraction bits, neither shift to 1/65536 cuts bits off, so the sums are compared as they are: the
  // threshold's has 8 fraction bits more. Thresholds are at most 16 times a grey, so its sum stays below 2^28.
  [[gnu::always_inline]] bool IsLight(CvxPoint p) const {
    constexpr int kThresholdBits = 2 * kCvxCellBits;
    const int bits = Bits();
    if (bits > kCvxCellBits) return IsLightFinely(p);
    const int grey = CvxBilinearSum<int>(pixels_, stride_, p, bits);
    return grey << kThresholdBits >= CvxBilinearSum<int>(thresholds_, columns_, p, bits + kCvxCellBits);
  }

  // Kept out of the loops that classify, which it would slow down.
  [[gnu::noinline]] bool IsLightFinely(CvxPoint p) const {
    return CvxBilinear(pixels_, stride_, p, bits_) >= CvxBilinear(thresholds_, columns_, p, bits_ + kCvxCellBits);
  }

  const uint8_t* pixels_;
  int stride_;
  const int* thresholds_;
  int columns_;
  CvxPoint last_;
  int bits_;
  int light_;
  int dark_;
};

// Calls work(classOf) with the classifier of the context's sampling frame.
template <typename Work>
decltype(auto) CvxWithPixelClassifier(const CorvexaContext& ctx, Work work) {
  switch (ctx.frame.fractionBits) {
    case 0:
      return work(CvxPixelClassifier<0>(ctx));
    case 1:
      return work(CvxPixelClassifier<1>(ctx));
    case 2:
      return work(CvxPixelClassifier<2>(ctx));
    case 3:
      return work(CvxPixelClassifier<3>(ctx));
    case 4:
      return work(CvxPixelClassifier<4>(ctx));
    default:
      return work(CvxPixelClassifier<>(ctx));
  }
}

inline int CvxPixelClass(const CorvexaContext& ctx, CvxPoint p) { return CvxPixelClassifier<>(ctx)(p); }
int CvxPixelClassBicubic(const CorvexaContext& ctx, CvxPoint p);

// A module's grey sharpened against the eight around it, into which blur spreads it: thirteen times its own, less twice
// each of the four beside it and once each of the four at its corners. The weights add up to one.
constexpr int CvxSharpened(int centre, int besideSum, int cornerSum) { return 13 * centre - 2 * besideSum - cornerSum; }

// The class of the module at p, sharpened against its neighbours along u and v.
int CvxModuleClass(const CorvexaContext& ctx, CvxPoint p, CvxPoint u, CvxPoint v);
inline int CvxModuleClassAt(const CorvexaContext& ctx, CvxPoint p) {
  return CvxModuleClass(ctx, p, ctx.probe.u, ctx.probe.v);
}

}  // namespace kestro
