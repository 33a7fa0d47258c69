/*
 * Draws lines through the cells that were read and intersects them to get the symbol's four
 * corners. Two columns and two rows, chosen for length and distance from each other, are stretched
 * to the symbol's full height and width, and their ends then define the four sides. The cells come
 * from ctx.pdf417.matrix, so this has to run before the matrix is reset.
 */
#include "decoders/corvexa/stacked/pdf417/corners.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/geometry/quad.h"

namespace kestro::cvx_pdf417 {
namespace {

// Gaps are skipped but still lie within the stretch: cells at 2, 3 and 6 give first 2, last 6 and
// a count of 3.
template <typename CellAt>
std::optional<Stretch> StretchOf(int first, int last, CellAt cellAt) {
  std::optional<Stretch> stretch;
  for (int at = first; at <= last; ++at) {
    const auto cell = cellAt(at);
    if (!cell) continue;
    if (!stretch) stretch = Stretch{.first = at, .firstCell = *cell};
    stretch->last = at;
    stretch->lastCell = *cell;
    ++stretch->cells;
  }
  return stretch;
}

// Of `count` parallel stretches, two that are both long and far apart.
template <typename StretchAt>
std::optional<std::array<Stretch, 2>> OuterStretches(int count, StretchAt stretchAt) {
  std::array<Stretch, 2> chosen;
  std::array<int, 2> best{};
  for (int at = 0; at < count; ++at) {
    const auto stretch = stretchAt(at);
    if (!stretch) continue;
    const std::array leverage{count - at, at + 1};
    for (const int end : {0, 1}) {
      // Of 5 stretches, index 1 spanning 8 scores 4 * 8 = 32 and 2 * 8 = 16, while index 4
      // spanning 6 scores 6 and 30, so each wins one end. A lone stretch wins both.
      const int merit = leverage[end] * (stretch->last - stretch->first + 1);
      if (merit <= best[end]) continue;
      best[end] = merit;
      chosen[end] = *stretch;
    }
  }
  return best[0] > 0 ? std::optional(chosen) : std::nullopt;
}

// From the top of the first row to the bottom of the last.
Segment WholeColumn(const Stretch& column, int rows) {
  Segment line{column.firstCell.Middle(), column.lastCell.Middle()};
  // Counted in half rows, because cells give the middles of rows: of 10 rows, cells in 2 to 7
  // leave 5 halves above, span 10 and leave 5 below.
  CvxSegmentExtend(line.start, line.end, 2 * column.first + 1, 2 * (column.last - column.first),
                   2 * (rows - column.last) - 1);
  return line;
}

// With both patterns, but for the last bar of the stop pattern.
Segment WholeRow(const Stretch& row, int columns) {
  // The left indicator, column -1, has just the start pattern before it, hence one codeword width
  // there.
  return {row.firstCell.start - row.firstCell.Vector() * (row.first + 2),
          row.lastCell.start + row.lastCell.Vector() * (columns - row.last + 2)};
}

std::optional<Quad> FitCorners(const Matrix& matrix, const SymbolSize& size) {
  const auto columns = OuterStretches(size.columns + 2, [&](int at) { return StretchOfColumn(matrix, at - 1); });
  const auto rows = OuterStretches(size.rows, [&](int at) { return StretchOfRow(matrix, at); });
  if (!columns || !rows) return std::nullopt;
  const Segment left = WholeColumn((*columns)[0], size.rows);
  const Segment right = WholeColumn((*columns)[1], size.rows);
  const Segment upper = WholeRow((*rows)[0], size.columns);
  const Segment lower = WholeRow((*rows)[1], size.columns);

  // Left, top, right, bottom: each side meets the next in a corner, clockwise from the top left.
  const std::array<Segment, 4> sides{
      {{upper.start, lower.start}, {left.start, right.start}, {upper.end, lower.end}, {left.end, right.end}}};
  Quad corners;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Segment& next = sides[(i + 1) % sides.size()];
    const CvxIntersection corner = CvxIntersectLines(sides[i].start, sides[i].end, next.start, next.end);
    if (!corner.found) return std::nullopt;
    corners[i] = corner.point;
  }
  // Adds the stop pattern's last bar, one module wide, which WholeRow left out.
  CvxSegmentExtend(corners[0], corners[1], 0, size.Modules() - 1, 1);
  CvxSegmentExtend(corners[3], corners[2], 0, size.Modules() - 1, 1);
  return corners;
}

}  // namespace

std::optional<Stretch> StretchOfRow(const Matrix& matrix, int row) {
  return StretchOf(-1, matrix.Columns(), [&](int column) { return matrix.Cell({row, column}); });
}

std::optional<Stretch> StretchOfColumn(const Matrix& matrix, int column) {
  return StretchOf(0, matrix.Rows() - 1, [&](int row) { return matrix.Cell({row, column}); });
}

bool CvxPdf417SymbolCorners(CorvexaContext& ctx, const SymbolSize& size) {
  constexpr int kLongestSide = 1000;  // pixels
  const auto corners = FitCorners(ctx.pdf417.matrix, size);
  // The fallback has to be taken before the scale is zeroed.
  ctx.outline.corners = corners.value_or(ctx.outline.InPixels());
  ctx.outline.scale = 0;
  if (!corners) return false;
  ctx.outline.modules = ctx.linear.modules = size.Modules() + 2 * kCodewordModules;
  const auto& [c0, c1, c2, c3] = *corners;
  // The new corners stay in ctx.outline even when this is false.
  return CvxQuadIsConvex(*corners) &&
         std::max({CvxDistL1(c0, c1), CvxDistL1(c1, c2), CvxDistL1(c2, c3)}) <= kLongestSide;
}

}  // namespace kestro::cvx_pdf417
