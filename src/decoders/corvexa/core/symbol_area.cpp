/*
 * Works out which pixels a symbol covers and how that area lies to the aim. SpanTable reduces a
 * convex polygon to one run of columns per image row, and both the mask and the distance are built
 * on those runs. The polygon is the outline's four corners or, when the distance of a PDF417 is
 * measured, the hull of its codeword positions. The outline must therefore belong to the symbol in
 * the result when these functions run.
 */
#include "decoders/corvexa/core/symbol_area.h"

#include <algorithm>
#include <climits>
#include <span>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/image_loop.h"

namespace kestro {
namespace {

// A convex polygon, row by row.
class SpanTable {
 public:
  // Starts out empty, with left beyond right, so that the first column added sets both ends and an
  // untouched span meets no window.
  struct Span {
    int left = INT_MAX;
    int right = INT_MIN;
  };

  // Keeps only a view, so the polygon must outlive the table, and it must have at least one point.
  // A polygon wholly above or below the image gives firstRow > lastRow, and the loops over the
  // rows do nothing.
  SpanTable(std::span<const CvxPoint> polygon, int height) : polygon_(polygon) {
    const auto [top, bottom] = std::ranges::minmax(polygon, {}, &CvxPoint::y);
    firstRow = std::max(top.y, 0);
    lastRow = std::min(bottom.y, height - 1);
  }

  // Walks round the edges, beginning with the one that closes the polygon. Only rows are held to
  // the image; the columns may lie outside it.
  Span At(int row) const {
    Span span;
    const auto add = [&span](int x) { span = {std::min(span.left, x), std::max(span.right, x)}; };
    CvxPoint from = polygon_.back();
    for (const CvxPoint to : polygon_) {
      if (to.y == row) {
        // Strictly between the ends, so a level edge never gets here to divide by zero; its
        // corners have been added above. An edge from (0,0) to (40,20) crosses row 5 at 40 * 5 /
        // 20 = 10.
        add(to.x);
      } else if (row > std::min(from.y, to.y) && row < std::max(from.y, to.y)) {
        add(from.x + CvxMulDiv(to.x - from.x, row - from.y, to.y - from.y));
      }
      from = to;
    }
    return span;
  }

  // All borders count as inside, so a window of a single pixel tests whether the polygon covers
  // that point.
  bool Touches(const Rect& window) const {
    for (int row = std::max(firstRow, window.top); row <= std::min(lastRow, window.bottom); ++row) {
      const Span span = At(row);
      if (window.left <= span.right && window.right >= span.left) return true;
    }
    return false;
  }

  int firstRow;  // inside the image
  int lastRow;

 private:
  std::span<const CvxPoint> polygon_;
};

using Polygon = StaticVector<CvxPoint, 256>;

// The convex hull, by the monotone chain. Sorts the points.
Polygon HullOf(std::vector<CvxPoint>& points) {
  std::ranges::sort(points, {}, [](CvxPoint p) { return std::pair(p.x, p.y); });
  Polygon hull;
  const auto addChain = [&hull](auto first, const auto& last) {
    // The base keeps the second chain from popping points of the first. Points on a straight line
    // are dropped too. The chains share their end points, which then occur twice, but At takes no
    // harm from a repeated corner.
    for (const size_t base = hull.size(); first != last; ++first) {
      while (hull.size() >= base + 2 && CvxCross3(hull[hull.size() - 2], hull.back(), *first) <= 0) hull.Pop();
      hull.Push(*first);
    }
  };
  addChain(points.begin(), points.end());
  addChain(points.rbegin(), points.rend());
  return hull;
}

Polygon AreaOfSymbol(CorvexaContext& ctx) {
  if (ctx.result.letter == CvxLetter::Pdf417 && !ctx.outline.codewordPositions.empty()) {
    // This sorts the stored positions, so their original order is lost afterwards.
    return HullOf(ctx.outline.codewordPositions);
  }
  Polygon corners;
  corners.Assign(ctx.outline.InPixels());
  return corners;
}

int PercentFromAimPoint(const CorvexaContext& ctx, const SpanTable& area) {
  const CvxPoint aim = ctx.aim;
  if (area.Touches({aim.x, aim.y, aim.x, aim.y})) return 0;
  // Also the answer when no row of the area lies in the image.
  int nearest = 100;
  for (int row = area.firstRow; row <= area.lastRow; ++row) {
    const auto [left, right] = area.At(row);
    const int across = std::min(CvxAbs(left - aim.x), CvxAbs(right - aim.x));
    // Adds the shares of width and height: in an image of 641 by 481, a span end 160 columns and
    // 48 rows away counts 25 + 10 = 35.
    nearest = std::min(nearest, CvxMulDiv(across, 100, ctx.View().width - 1) +
                                    CvxMulDiv(CvxAbs(row - aim.y), 100, ctx.View().height - 1));
  }
  return nearest;
}

}  // namespace

Rect CvxAimWindow(const CorvexaContext& ctx) {
  const Rect percent = CvxAimWindowPercent(ctx);
  const CvxPoint size{ctx.View().width, ctx.View().height};
  const bool follows = ctx.menu[MenuTag::AimWindow] == kCvxWindowFollowsCentre;
  const CvxPoint shift = follows ? ctx.image.centre - size / 2 : CvxPoint{};
  // With a width of 640, 90 percent is column 575. If the window follows a centre at 400, the
  // shift of 80 would take it to 655, and the clamp stops it at 639.
  const auto x = [&](int share) { return std::clamp(share * (size.x - 1) / 100 + shift.x, 0, size.x - 1); };
  const auto y = [&](int share) { return std::clamp(share * (size.y - 1) / 100 + shift.y, 0, size.y - 1); };
  return {x(percent.left), y(percent.top), x(percent.right), y(percent.bottom)};
}

void CvxMaskSymbolArea(CorvexaContext& ctx) {
  // CvxScanVerticalStrips sets this same mode while it runs, so strips of both directions leave
  // here.
  if (ctx.View().pixels == nullptr || ctx.menu[MenuTag::DecodeMode] == kCvxHorizontalStrips) return;
  Quad corners = ctx.outline.InPixels();
  // The second pair of sides starts from corners that the first has already moved, so the area
  // grows in both directions before the table is built.
  for (const auto& [from, to] : {std::pair(0, 3), {1, 2}, {0, 1}, {2, 3}}) {
    CvxSegmentExtend(corners[from], corners[to], 1, ctx.outline.modules, 1);
  }
  const SpanTable area(corners, ctx.View().height);
  for (int row = area.firstRow; row <= area.lastRow; ++row) {
    const auto [left, right] = area.At(row);
    // The table limits the rows only, so the columns are clipped here.
    ctx.bits.visited.SetRun(std::max(left, 0), std::min(right, ctx.View().width - 1), row);
  }
}

void CvxMeasureOffCenter(CorvexaContext& ctx) {
  if (ctx.result.letter == CvxLetter::Pdf417 && ctx.perImage.fastRead) {
    ctx.result.offCentre = 1;  // one line says nothing about where the symbol ends
    return;
  }
  // Needs a name of its own, because the table refers to it and a temporary would be gone by the
  // next line.
  const Polygon polygon = AreaOfSymbol(ctx);
  const SpanTable area(polygon, ctx.View().height);
  const bool hasWindow = ctx.menu[MenuTag::AimWindow] != kCvxWindowOff;
  // With a window the result is just 0 or 1, without one it is a percentage up to 100, so the two
  // are not on the same scale.
  ctx.result.offCentre = hasWindow ? !area.Touches(CvxAimWindow(ctx)) : PercentFromAimPoint(ctx, area);
}

}  // namespace kestro
