/*
 * Finds the centre of each module around the core, reads its grey value there and writes its class
 * to ctx.search.modules. Small symbols are walked in a spiral from the mode ring, each module
 * leaning on those already found; from five layers on, the lines of the reference grid are traced
 * and the modules placed between them. Both ways fill ctx.aztec.centres, which has to be complete
 * before the classes are taken, and both move ctx.probe. The map reaches one ring beyond the
 * symbol, because sharpening a module needs all its neighbours.
 */
#include "decoders/corvexa/matrix/aztec/sampling.h"

#include <algorithm>

#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/matrix/aztec/sampling_state.h"
#include "decoders/corvexa/shapes/grid_step.h"

namespace kestro {
namespace {

using aztec::kGridSpacing;
using aztec::Module;

using Centres = CvxAztecModuleMap<CvxPoint>;

// Side k starts at kCorners[k] and runs in the direction kSideSteps[k] to the next corner,
// clockwise from the top left. The corners of the core come in the same order, and the seeding of
// the mode ring relies on it.
constexpr std::array<Module, 4> kSideSteps = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
constexpr std::array<Module, 4> kCorners = {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};

// Visits the square rings from innerRadius + 1 up to and including reach, row by row. With 4 and 6
// these are rings 5 and 6, 88 modules.
template <typename Visit>
void ForEachOutsideRing(int innerRadius, int reach, Visit visit) {
  for (int y = -reach; y <= reach; ++y) {
    for (int x = -reach; x <= reach; ++x) {
      if (std::max(CvxAbs(x), CvxAbs(y)) > innerRadius) visit(Module{x, y});
    }
  }
}

// Walks a square spiral outwards from the mode ring. Each module is predicted both from the last one and from the
// ring inside, and then centred on its own edges.
class RingWalk {
 public:
  RingWalk(CorvexaContext& ctx, const CvxAztecCore& core, Centres& centres)
      : ctx_(ctx), core_(core), centres_(centres), right_(core.right), down_(core.down) {
    const int first = core.mode.shape.ModeRadius();
    for (int k = 0; k < 4; ++k) {
      // Each side leaves its last corner to the next side, so a mode ring of radius 5 gets 40
      // centres, each once.
      for (int i = 0; i < 2 * first; ++i) {
        const Module module{kCorners[k].x * first + kSideSteps[k].x * i, kCorners[k].y * first + kSideSteps[k].y * i};
        centres_[module] = CvxPointLerp(core.corners[k], core.corners[(k + 1) % 4], i, 2 * first);
      }
    }
    // The rings have to go outwards, since each is predicted from the finished one inside it.
    for (int ring = first + 1; ring <= centres.Reach(); ++ring) CvxAztecWalkRing(ring);
  }

 private:
  void CvxAztecWalkRing(int ring) {
    // Starts on the top left corner of the ring inside and steps up into the new ring. That first
    // step already takes one module of the top side, so the side to the right is one shorter: ring
    // 6 takes 1 + 11 + 12 + 12 + 12 = 48 steps and ends on its top left corner.
    at_ = {1 - ring, 1 - ring};
    CvxAztecWalkSide(ring, {0, -1}, 1);
    for (const Module step : kSideSteps) CvxAztecWalkSide(ring, step, 2 * ring - (step.x > 0));
  }

  void CvxAztecWalkSide(int ring, Module step, int modules) {
    for (; modules > 0; --modules) {
      const CvxPoint previous = centres_[at_];
      at_ = {at_.x + step.x, at_.y + step.y};
      // The nearest module of the ring inside. In ring 6, (6, 2) leans on (5, 2) with an outward
      // step of (1, 0), and the corner (6, -6) on (5, -5) with a diagonal one.
      const Module inner{std::clamp(at_.x, 1 - ring, ring - 1), std::clamp(at_.y, 1 - ring, ring - 1)};
      const Module outwards{at_.x - inner.x, at_.y - inner.y};
      CvxPoint centre = CvxPointDivRound(previous + Offset(step) + centres_[inner] + Offset(outwards), 2);
      // The outermost ring lies beyond the symbol and has no modules to centre on, so its
      // prediction stands.
      if (ring < centres_.Reach()) centre = CvxAztecRecentre(centre);
      centres_[at_] = centre;
      Learn(step, centre - previous);
      Learn(outwards, centre - centres_[inner]);
    }
  }

  CvxPoint Offset(Module by) const { return right_ * by.x + down_ * by.y; }

  // The core's measure is always one of three voices, so that errors cannot add up.
  void Learn(Module direction, CvxPoint measured) {
    // Multiplying by the direction turns a step to the left or upwards round, so that it too
    // measures right_ or down_. A diagonal step, at a corner, mixes both axes and teaches neither.
    if (direction.y == 0) right_ = CvxPointDivRound(right_ + measured * direction.x + core_.right, 3);
    if (direction.x == 0) down_ = CvxPointDivRound(down_ + measured * direction.y + core_.down, 3);
  }

  CvxPoint CvxAztecRecentre(CvxPoint centre) {
    constexpr int kTwoThirdsOfTheWay = 6;
    constexpr int kFourNinthsOfTheWay = 9;
    ctx_.probe.point = centre;
    const int moduleClass = CvxPixelClass(ctx_, centre);
    // Outside the image the prediction is kept, so the walk can go on past a part that is cut off.
    if (moduleClass == kCvxOutside) return centre;
    CvxCentreRunAlong(ctx_, moduleClass, right_, kTwoThirdsOfTheWay);
    CvxCentreRunAlong(ctx_, moduleClass, down_, kFourNinthsOfTheWay);
    return ctx_.probe.point;
  }

  CorvexaContext& ctx_;
  const CvxAztecCore& core_;
  Centres& centres_;
  CvxPoint right_;
  CvxPoint down_;
  Module at_;
};

// The centres of the alternating modules along one line of the reference grid.
class GridLine {
 public:
  CvxPoint& operator[](int module) { return points_[module + kMiddle]; }
  CvxPoint operator[](int module) const { return points_[module + kMiddle]; }

 private:
  // One more than the largest radius, because lines are traced into the ring around the symbol.
  static constexpr int kMiddle = aztec::kMaxRadius + 1;
  std::array<CvxPoint, 2 * kMiddle + 1> points_;
};

// `middle` is a dark module.
GridLine CvxAztecTraceGridLine(CorvexaContext& ctx, CvxPoint middle, CvxPoint along, CvxPoint across, int reach) {
  GridLine line;
  line[0] = middle;
  for (const int sense : {1, -1}) {
    // Both halves start again from the middle. The walker steps along the probe's second axis, so
    // that one takes the sign of the half.
    ctx.probe = {middle, across, along * sense};
    for (int module = 1; module <= reach; ++module) {
      // The classes alternate from the dark middle, so even distances are dark on both sides.
      CvxGridStep(ctx, module % 2 == 0);
      line[sense * module] = ctx.probe.point;
    }
  }
  return line;
}

// The parallel lines of the reference grid in one direction.
class GridLines {
 public:
  explicit GridLines(int radius) : outermost_(radius / kGridSpacing) {}

  int Outermost() const { return outermost_; }
  GridLine& operator[](int index) { return lines_[index + kMiddle]; }
  const GridLine& operator[](int index) const { return lines_[index + kMiddle]; }

  // The two lines that enclose an offset across them; beyond the outermost, the last two.
  int Before(int offset) const {
    return std::clamp((offset + (kMiddle + 1) * kGridSpacing) / kGridSpacing - kMiddle - 1, -outermost_,
                      outermost_ - 1);
  }

  CvxAztecLines Ends(int radius) const {
    CvxAztecLines ends;
    // The order puts the central line first, which the report relies on, and then goes outwards.
    // The ends lie on the symbol's own edge modules, not in the ring around it.
    for (const int index : {0, -1, 1, -2, 2}) {
      if (CvxAbs(index) <= outermost_) ends.Push({(*this)[index][-radius], (*this)[index][radius]});
    }
    return ends;
  }

 private:
  static constexpr int kMiddle = aztec::kMaxRadius / kGridSpacing;
  int outermost_;
  std::array<GridLine, 2 * kMiddle + 1> lines_;
};

// Taking the step over two grid spacings spreads an error in a single centre over many modules.
CvxPoint MeanStep(const GridLine& line) {
  return CvxPointDivRound(line[kGridSpacing] - line[-kGridSpacing], 2 * kGridSpacing);
}

// Traces the lines that cross `spine`, outwards from the middle one, each in the direction of the one before.
void TraceCrossingLines(CorvexaContext& ctx, const GridLine& spine, GridLines& lines, int reach) {
  for (const int sense : {1, -1}) {
    // lines[0] has to be traced before, as the first line on either side takes its direction from
    // it.
    for (int index = sense; CvxAbs(index) <= lines.Outermost(); index += sense) {
      const int at = index * kGridSpacing;
      // The neighbours on either side give the local direction of the spine. Both exist even for
      // an outermost line on the symbol's edge, since the spine reaches one module further.
      const CvxPoint across = CvxPointDivRound(spine[at + 1] - spine[at - 1], 2);
      lines[index] = CvxAztecTraceGridLine(ctx, spine[at], MeanStep(lines[index - sense]), across, reach);
    }
  }
}

CvxAztecGeometry FollowReferenceGrid(CorvexaContext& ctx, const CvxAztecCore& core, Centres& centres) {
  const int radius = core.mode.shape.Radius();
  const int reach = centres.Reach();
  const bool thorough = ctx.menu[MenuTag::Vigour] >= kCvxFullVigour || ctx.menu.On(MenuTag::QualityReport);
  GridLines rows(radius);
  GridLines columns(radius);
  columns[0] = CvxAztecTraceGridLine(ctx, core.centre, core.down, core.right, reach);
  // The middle column comes first; its mean step is a better measure of the vertical axis than the
  // core's alone. It is then the spine from which the other rows start.
  rows[0] = CvxAztecTraceGridLine(ctx, core.centre, core.right, MeanStep(columns[0]), reach);
  TraceCrossingLines(ctx, columns[0], rows, reach);
  // Without this only the middle column is known, and the modules are placed by the rows alone.
  if (thorough) TraceCrossingLines(ctx, rows[0], columns, reach);

  ForEachOutsideRing(core.mode.shape.ModeRadius() - 1, reach, [&](Module m) {
    const int row = rows.Before(m.y);
    const int column = columns.Before(m.x);
    const CvxPoint above = rows[row][m.x];
    const CvxPoint below = rows[row + 1][m.x];
    // Either the crossing of the line between two rows with the line between two columns, or a
    // point on the former: with a spacing of 16, y = -5 lies 11/16 of the way from row -1 to row
    // 0. Beyond the outermost row the fraction passes 1 and extrapolates.
    centres[m] = thorough ? CvxIntersectLines(above, below, columns[column][m.y], columns[column + 1][m.y]).point
                          : CvxPointLerp(above, below, m.y - row * kGridSpacing, kGridSpacing);
  });
  return thorough ? CvxAztecGeometry{.horizontal = rows.Ends(radius), .vertical = columns.Ends(radius)}
                  : CvxAztecGeometry{};
}

// Across the bull's-eye of a compact symbol, and along the central grid lines of a full-range one.
CvxAztecGeometry CentralLines(CorvexaContext& ctx, const CvxAztecCore& core) {
  const aztec::Shape shape = core.mode.shape;
  const auto ends = [&](CvxPoint along, CvxPoint across, int firstSide) -> std::array<CvxPoint, 2> {
    const auto middleOf = [&](int side) {
      return CvxPointLerp(core.corners[side % 4], core.corners[(side + 1) % 4], 1, 2);
    };
    // One module inwards from the mode ring on both sides, so that the line covers just the nine
    // alternating modules of the bull's-eye.
    if (shape.compact) return {middleOf(firstSide) + along, middleOf(firstSide + 2) - along};
    const GridLine line = CvxAztecTraceGridLine(ctx, core.centre, along, across, shape.Radius());
    return {line[-shape.Radius()], line[shape.Radius()]};
  };
  CvxAztecGeometry geometry;
  geometry.horizontal.Push(ends(core.right, core.down, 3));
  geometry.vertical.Push(ends(core.down, core.right, 0));
  return geometry;
}

// Modules of up to three pixels are sharpened against their neighbours, into which they blur.
void CvxAztecClassifyModules(CorvexaContext& ctx, const Centres& centres, int modeRadius, const Quad& corners) {
  // A reach of 19 gives 39 modules and a limit of 117 pixels, in units of the frame. Squares are
  // compared, which spares a root but needs 64 bits.
  const int64_t blurredSide = 3 * (2 * centres.Reach() + 1) << ctx.frame.fractionBits;
  const bool sharpen = CvxDistSq(corners[0], corners[1]) <= blurredSide * blurredSide;
  CvxAztecModuleMap<std::optional<int>>& greys = ctx.aztec.greys;
  greys.Reset(centres.Reach());
  // Greys are taken from the mode ring to the ring around the symbol, one ring more on each side
  // than gets a class. They have to be complete first, because sharpening reads the plain greys of
  // all eight neighbours.
  ForEachOutsideRing(modeRadius - 1, centres.Reach(), [&](Module m) {
    ctx.probe.point = centres[m];
    greys[m] = CvxBicubicAtWalker(ctx);
  });

  const auto greyOf = [&](Module m) -> std::optional<int> {
    if (!sharpen || !greys[m]) return greys[m];
    int beside = 0;
    int corners = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx == 0 && dy == 0) continue;
        const std::optional<int>& grey = greys[{m.x + dx, m.y + dy}];
        // Without one neighbour the sums would not compare, so the module counts as outside the
        // image and its codeword as an erasure.
        if (!grey) return std::nullopt;
        (dx == 0 || dy == 0 ? beside : corners) += *grey;
      }
    }
    return CvxSharpened(*greys[m], beside, corners);
  };
  ForEachOutsideRing(modeRadius, centres.Reach() - 1, [&](Module m) {
    const auto grey = greyOf(m);
    const CvxPoint cell = CvxAztecGridCell(m);
    const int moduleClass = !grey                                     ? kCvxOutside
                            : *grey > CvxThresholdAt(ctx, centres[m]) ? ctx.frame.light
                                                                      : ctx.frame.dark;
    ctx.search.modules.Set(cell.x, cell.y, moduleClass);
  });
}

// Large modules leave blocks of the image without any contrast of their own.
bool HasLargeModules(const CorvexaContext& ctx, const CvxAztecCore& core) {
  constexpr int kLargeCore = 88;  // pixels
  constexpr int kLargeImage = 502'000;
  return CvxDistL1(core.corners[0], core.corners[1]) >> ctx.frame.fractionBits >= kLargeCore ||
         ctx.View().width * ctx.View().height > kLargeImage;
}

}  // namespace

CvxAztecGeometry CvxAztecSampleLayers(CorvexaContext& ctx, const CvxAztecCore& core) {
  constexpr int kFewestLayersWithGrid = 5;
  const aztec::Shape shape = core.mode.shape;
  const CvxFrameGuard frame(ctx.frame);
  if (HasLargeModules(ctx, core)) ctx.frame.thresholds = CvxThresholds::Matrix;
  ctx.FeedTheDog();

  CvxAztecGeometry geometry;
  Centres& centres = ctx.aztec.centres;
  centres.Reset(shape.Radius() + 1);
  // With a spacing of 16, four layers reach only 15 modules from the centre and so have no grid
  // line but the middle ones; five layers reach 18.
  if (shape.layers >= kFewestLayersWithGrid) {
    geometry = FollowReferenceGrid(ctx, core, centres);
  } else {
    RingWalk(ctx, core, centres);
    if (ctx.menu.On(MenuTag::QualityReport)) geometry = CentralLines(ctx, core);
  }
  for (int k = 0; k < 4; ++k)
    geometry.corners[k] = centres[{kCorners[k].x * shape.Radius(), kCorners[k].y * shape.Radius()}];
  CvxAztecClassifyModules(ctx, centres, shape.ModeRadius(), geometry.corners);
  return geometry;
}

}  // namespace kestro
