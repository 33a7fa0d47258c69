/*
 * Finds where a line meets the sides of a box or of the current image. Clipping and extending both
 * solve the line for a given x, and handle y with the axes swapped. The image functions scale the
 * view's size by the context's fraction bits, so points must come in that unit.
 */
#include "decoders/corvexa/geometry/bounds.h"

#include <algorithm>
#include <optional>

#include "decoders/corvexa/core/context.h"

namespace kestro {
namespace {

// Rules for x serve for y on transposed points.
CvxPoint Transposed(CvxPoint p) { return {p.y, p.x}; }

CvxPoint PointAtX(CvxPoint p, CvxPoint other, int x) {
  // An upright line has a zero denominator, which CvxMulDiv turns into 0, so p keeps its y.
  return {x, p.y + CvxMulDiv(p.x - x, other.y - p.y, p.x - other.x)};
}

CvxPoint ClipX(CvxPoint p, CvxPoint towards, int left, int right) {
  if (p.x >= left && p.x <= right) return p;
  return PointAtX(p, towards, p.x < left ? left : right);
}

std::optional<CvxPoint> ExtendToSide(CvxPoint p, CvxPoint from, CvxPoint size, int fractionBits) {
  if (p.x == from.x) return std::nullopt;
  const CvxPoint exit = PointAtX(p, from, p.x < from.x ? 1 : (size.x - 2) << fractionBits);
  if (exit.y < 0 || exit.y > (size.y - 1) << fractionBits) return std::nullopt;
  return exit;
}

CvxPoint ImageSize(const CorvexaContext& ctx) { return {ctx.View().width, ctx.View().height}; }

}  // namespace

CvxPoint CvxClipPoint(CvxPoint p, CvxPoint towards, const Rect& box) {
  p = ClipX(p, towards, box.left, box.right);
  // With `towards` inside the box, this second move stays between p and `towards`, so x remains in
  // range.
  return Transposed(ClipX(Transposed(p), Transposed(towards), box.top, box.bottom));
}

CvxPoint CvxClipLineToImage(const CorvexaContext& ctx, CvxPoint p, CvxPoint towards) {
  const CvxPoint last = (ImageSize(ctx) - CvxPoint{2, 2}) << ctx.frame.fractionBits;
  return CvxClipPoint(p, towards, {1, 1, last.x, last.y});
}

CvxPoint CvxExtendToBorder(const CorvexaContext& ctx, CvxPoint p, CvxPoint from) {
  if (const auto exit = ExtendToSide(p, from, ImageSize(ctx), ctx.frame.fractionBits)) return *exit;
  // The line met neither the left nor the right side within the image's height, so top and bottom
  // are tried.
  const auto exit = ExtendToSide(Transposed(p), Transposed(from), Transposed(ImageSize(ctx)), ctx.frame.fractionBits);
  return exit ? Transposed(*exit) : p;
}

bool CvxInImageMargin(const CorvexaContext& ctx, CvxPoint p, int margin) {
  const int first = margin << ctx.frame.fractionBits;
  const CvxPoint last = (ImageSize(ctx) - CvxPoint{margin + 1, margin + 1}) << ctx.frame.fractionBits;
  return Rect{first, first, last.x, last.y}.Contains(p);
}

}  // namespace kestro
