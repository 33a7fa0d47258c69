// Greys, thresholds and classes of the current image. Fixed-point positions have ctx.frame.fractionBits.
#pragma once

#include <array>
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
inline constexpr int kCvxGreyBits = 16;
int CvxGreyBilinear(const CorvexaContext& ctx, CvxPoint p);
int CvxGreyBicubic(const CorvexaContext& ctx, CvxPoint p);  // bilinear at vigour 0 and near the border
int CvxThresholdAt(const CorvexaContext& ctx, CvxPoint p);

// At ctx.probe.point; nothing near the border.
std::optional<int> CvxBicubicAtWalker(const CorvexaContext& ctx);

int CvxPixelClass(const CorvexaContext& ctx, CvxPoint p);
int CvxPixelClassBicubic(const CorvexaContext& ctx, CvxPoint p);

// The class of the module at p, sharpened against its neighbours along u and v.
int CvxModuleClass(const CorvexaContext& ctx, CvxPoint p, CvxPoint u, CvxPoint v);
inline int CvxModuleClassAt(const CorvexaContext& ctx, CvxPoint p) {
  return CvxModuleClass(ctx, p, ctx.probe.u, ctx.probe.v);
}

}  // namespace kestro
