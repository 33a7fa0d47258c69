/*
 * From the sides of one macromodule, the grid of macromodule corners is traced across the symbol.
 * CvxGmTraceCorners builds a rough first cell and decides the colour of its frame, CvxGmGrow
 * passes from cell to diagonal cell, and CvxGmExtend adds an outer layer where growing had to stop
 * short. Each cell is predicted from a measured one, snapped to the edges in the image and entered
 * in the shared CvxGmCornerMap, whose count of estimates per corner steers the growth.
 */
#include "decoders/corvexa/matrix/gridmatrix/corner_map.h"

#include <algorithm>

#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/geometry/bounds.h"
#include "decoders/corvexa/lines/extraction.h"
#include "decoders/symbology/gridmatrix/layout.h"

namespace kestro {
namespace {

// Sides at right angles to each other, that differ in length by at most an eighth of their mean.
bool OutlineASquare(const CvxSides& sides) {
  // Angles are compared with the first side only, so parallel sides alone would pass; RoughCell
  // then asks for one that is perpendicular.
  constexpr int kAngleTolerance = 1;
  constexpr int kLengthParts = 8;
  const auto [shortest, longest] = std::ranges::minmax(sides, {}, &CvxSide::length);
  int sum = 0;
  for (const CvxSide& side : sides) {
    const int first = sides.front().angle;
    if (!CvxParallel(first, side.angle, kAngleTolerance) && !CvxPerpendicular(first, side.angle, kAngleTolerance)) {
      return false;
    }
    sum += side.length;
  }
  // The mean is multiplied out to avoid a division: 40, 46, 43 and 43 add up to 172, less than 8 *
  // 4 * 6 = 192, and fail; a difference of 5 with the same sum would need 160 and pass.
  return sum >= kLengthParts * sides.Count() * (longest.length - shortest.length);
}

// The answer points into `sides`, and is null if no side fits. A quarter turn is preferred to
// three quarters.
const CvxSide* PerpendicularSide(const CvxSides& sides) {
  constexpr int kAngleTolerance = 2;
  for (const int turn : {kCvxQuarterTurn, 3 * kCvxQuarterTurn}) {
    for (const CvxSide& side : sides) {
      if (CvxAbs(CvxTurnBetween(sides.front().angle, side.angle) - turn) <= kAngleTolerance) return &side;
    }
  }
  return nullptr;
}

// The parallelogram on two sides that meet, clockwise.
std::optional<Quad> RoughCell(const CvxSides& sides) {
  const CvxSide* leaving = PerpendicularSide(sides);
  if (leaving == nullptr) return std::nullopt;
  const CvxSide* arriving = &sides.front();
  // Orders the two so that `arriving` ends where `leaving` starts, whichever of them came first in
  // the list.
  if (CvxDistL1(leaving->end, arriving->start) < CvxDistL1(arriving->end, leaving->start)) std::swap(arriving, leaving);

  // The sum of two points is already twice their mean, hence one bit less: 100 and 102 give 202 <<
  // 2 = 808, which is 101 in eighths of a pixel.
  const CvxPoint origin = (arriving->end + leaving->start) << (kCvxGmFractionBits - 1);
  CvxPoint right = leaving->Vector() << kCvxGmFractionBits;
  CvxPoint down = -arriving->Vector() << kCvxGmFractionBits;
  // Keeps the corners clockwise, which Outwards and SnapCell count on.
  if (CvxCross(right, down) < 0) std::swap(right, down);
  return Quad{origin, origin + right, origin + right + down, origin + down};
}

// From the opposite side of the cell to the side that begins at `corner`.
CvxPoint Outwards(const Quad& cell, int corner) {
  // Twice the distance between the middles of the two sides, halved. For an upright cell, corner 0
  // gives the way up, 1 right, 2 down and 3 left, each as long as the cell.
  return CvxPointDivRound(cell[corner] + cell[(corner + 1) % 4] - cell[(corner + 2) % 4] - cell[(corner + 3) % 4], 2);
}

bool HasInkFrame(const CorvexaContext& ctx, const Quad& cell) {
  int lighterOutside = 0;
  for (int side = 0; side < 4; ++side) {
    const CvxPoint middle = CvxPointDivRound(cell[side] + cell[(side + 1) % 4], 2);
    // Samples half a module to either side of the edge, so the inner one falls on the middle of
    // the frame. Adding up all four sides lets clear ones outvote a disturbed one.
    const CvxPoint halfModule = CvxPointDivRound(Outwards(cell, side), 2 * gridmatrix::kMacromodule);
    lighterOutside += CvxGreyBilinear(ctx, middle + halfModule) - CvxGreyBilinear(ctx, middle - halfModule);
  }
  return (lighterOutside > 0) == ctx.image.darkOnLight;
}

Quad Shifted(Quad cell, Point cells) {
  // Side 1 faces right and side 2 down, so these are the steps of one column and one row.
  const CvxPoint shift = Outwards(cell, 1) * cells.x + Outwards(cell, 2) * cells.y;
  for (CvxPoint& corner : cell) corner += shift;
  return cell;
}

// Moves the four sides of a predicted cell onto the edges of its frame.
std::optional<Quad> SnapCell(CorvexaContext& ctx, const Quad& predicted, bool darkFrame) {
  constexpr int kMinContrast = 10;
  constexpr int kImageMargin = 8;  // pixels
  std::array<std::array<CvxPoint, 2>, 4> edges;
  for (int side = 0; side < 4; ++side) {
    // Around a dark frame the light lies outside, in a light frame inside. The search reaches a
    // quarter of the cell.
    const CvxPoint towardsLight = CvxPointDivRound(Outwards(predicted, side), darkFrame ? 4 : -4);
    for (int end = 0; const int twelfths : {1, 10}) {
      CvxPoint& point = edges[side][end++] = CvxPointLerp(predicted[side], predicted[(side + 1) % 4], twelfths, 12);
      // One point without an edge gives up the whole cell.
      if (CvxSnapToEdge(ctx, point, towardsLight, ctx.line.centringPrecision, kMinContrast) == 0) return std::nullopt;
    }
  }
  Quad cell;
  for (int corner = 0; corner < 4; ++corner) {
    const auto& before = edges[(corner + 3) % 4];
    // Side `corner - 1` ends at this corner and side `corner` starts there, so their lines cross
    // in it.
    const CvxIntersection crossing = CvxIntersectLines(before[0], before[1], edges[corner][0], edges[corner][1]);
    if (!crossing.found || !CvxInImageMargin(ctx, crossing.point, kImageMargin)) return std::nullopt;
    cell[corner] = crossing.point;
  }
  return cell;
}

std::optional<Quad> PlaceCell(CorvexaContext& ctx, CvxGmCornerMap& map, Point cell, const Quad& predicted) {
  const bool inkFrame = (cell.x + cell.y) % 2 == 0;
  // Ink is dark exactly when the image is dark on light, and the background is dark otherwise, so
  // equality means a dark frame.
  const auto corners = SnapCell(ctx, predicted, inkFrame == ctx.image.darkOnLight);
  return corners && map.Place(cell, *corners) ? corners : std::nullopt;
}

// Spreads diagonally over the cells of one colour. Two of them meet at every inner corner, so a corner that has only
// one estimate leads to a cell that is still to be found.
void CvxGmGrow(CorvexaContext& ctx, CvxGmCornerMap& map, Point cell, const Quad& predicted) {
  const auto corners = PlaceCell(ctx, map, cell, predicted);
  if (!corners) return;
  for (const int corner : {2, 3, 0, 1}) {
    const Point offset = kCvxGmCellCorners[corner];
    const Point diagonal = offset * 2 - Point{1, 1};
    // The diagonal of corner (1, 0) is (1, -1). Once that cell is placed, the shared corner has
    // two estimates, so no cell is placed twice and the recursion ends. A cell that cannot be
    // snapped just ends its branch.
    if (map.IsProvisional(cell + offset)) CvxGmGrow(ctx, map, cell + diagonal, Shifted(*corners, diagonal));
  }
}

// Frames of the background's colour have no edge against the quiet zone, so growing over them stops one layer short.
bool LacksOuterLayer(const CvxGmCornerMap& map) {
  const auto [left, top, right, bottom] = map.Cells();
  const Quad outermost = {{{left, top}, {right + 1, top}, {right + 1, bottom + 1}, {left, bottom + 1}}};
  // A symbol's corner cells have ink frames. In one of 5 by 5, growing over the other colour
  // covers the inner 3 by 3, whose four outermost corners no such cell touches.
  return map.Columns() == map.Rows() && map.Columns() % 2 == 1 &&
         std::ranges::none_of(outermost, [&](Point index) { return map.Corner(index).has_value(); });
}

// Adds the cells of that layer that have the other colour.
void CvxGmExtend(CorvexaContext& ctx, CvxGmCornerMap& map) {
  // The bounds are taken before the first new cell, because placing one widens them.
  const auto [left, top, right, bottom] = map.Cells();
  const int side = map.Columns();
  const auto addBeside = [&](Point known, Point offset) {
    if (const auto corners = map.Cell(known)) PlaceCell(ctx, map, known + offset, Shifted(*corners, offset));
  };
  for (Point along{1, 0}; const Point corner : Quad{{{left, top}, {right, top}, {right, bottom}, {left, bottom}}}) {
    const Point outwards = -CvxPointPerp(along);
    // From the second cell of the side, one row out and two columns back leads to the corner cell
    // of the new layer: with left and top at 0, from (1, 0) to (-1, -1).
    addBeside(corner + along, outwards - along * 2);
    for (int position = 1; position < side; position += 2) addBeside(corner + along * position, outwards);
    along = CvxPointPerp(along);
  }
}

}  // namespace

std::optional<CvxPoint> CvxGmCornerMap::Corner(Point index) const {
  // Slots wrap, so an index outside the bounds would answer with the corner of another cell. There
  // is one more corner than cells in each direction.
  const Rect corners{cells_.left, cells_.top, cells_.right + 1, cells_.bottom + 1};
  if (!corners.Contains(index) || At(index).estimates == 0) return std::nullopt;
  return At(index).point;
}

// A cell that was not placed itself is complete too, once its neighbours have supplied all four
// corners.
std::optional<Quad> CvxGmCornerMap::Cell(Point cell) const {
  Quad corners;
  for (int i = 0; i < 4; ++i) {
    const auto corner = Corner(cell + kCvxGmCellCorners[i]);
    if (!corner) return std::nullopt;
    corners[i] = *corner;
  }
  return corners;
}

bool CvxGmCornerMap::Place(Point cell, const Quad& corners) {
  const Rect grown{std::min(cells_.left, cell.x), std::min(cells_.top, cell.y), std::max(cells_.right, cell.x),
                   std::max(cells_.bottom, cell.y)};
  // Checked before anything is changed, so a refused cell leaves the map as it was. 28 cells have
  // 29 corners, fewer than the 32 slots.
  if (grown.right - grown.left >= kMaxCells || grown.bottom - grown.top >= kMaxCells) return false;
  cells_ = grown;
  for (int i = 0; i < 4; ++i) {
    Entry& entry = entries_[Slot(cell + kCvxGmCellCorners[i])];
    // The newest estimate counts for half: 100 and 104 give 102, and a third of 110 then gives
    // 106.
    entry.point = entry.estimates++ == 0 ? corners[i] : CvxPointDivRound(entry.point + corners[i], 2);
  }
  return true;
}

std::optional<CvxGmCornerMap> CvxGmTraceCorners(CorvexaContext& ctx, const CvxSides& sides) {
  const auto rough = OutlineASquare(sides) ? RoughCell(sides) : std::nullopt;
  if (!rough) return std::nullopt;
  // The first index only has to have the right parity: even for an ink frame, odd for the other.
  const Point first{HasInkFrame(ctx, *rough) ? 0 : 1, 0};
  CvxGmCornerMap map(first);
  CvxGmGrow(ctx, map, first, *rough);
  if (LacksOuterLayer(map)) CvxGmExtend(ctx, map);
  // Returned even if the first cell could not be placed; Corner then answers nothing.
  return map;
}

}  // namespace kestro
