/*
 * Reads an Aztec symbol whose modules are separate dots, starting from a single dot. The axes
 * found around it let CvxLattice walk over the neighbouring dots; if they fill an odd square, the
 * rings round its centre are tested for a bull's-eye, and the mode ring then gives the orientation
 * and the mode. Only then are the dots copied as upright modules and read. A failure at any stage
 * returns without a commit.
 */
#include "decoders/corvexa/matrix/dots/dot_lattice.h"

#include <algorithm>

#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/matrix/aztec/symbol.h"
#include "decoders/corvexa/matrix/dots/lattice.h"

namespace kestro {
namespace {

constexpr int kRuneSize = aztec::Shape{.compact = true}.Size();
constexpr Quad kUnitSquare = {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};

// An odd square lattice, counted from its centre.
class DotSquare {
 public:
  // The box includes both its edges, so 0 to 14 gives radius 7, size 15 and centre 7. The size
  // must be odd, as an even one has no centre node. The lattice is held by reference and must
  // outlive this object.
  explicit DotSquare(const CvxLattice& lattice)
      : lattice_(lattice),
        radius_((lattice.Box().right - lattice.Box().left) / 2),
        centre_{lattice.Box().left + radius_, lattice.Box().top + radius_} {}

  int Radius() const { return radius_; }
  int Size() const { return 2 * radius_ + 1; }
  bool DotAt(CvxPoint node) const { return lattice_.DotAt(centre_ + node); }
  CvxPoint PositionOf(CvxPoint node) const { return lattice_.PositionOf(centre_ + node); }

  CvxAztecRing Ring(int radius) const {
    CvxAztecRing ring;
    for (int k = 0; k < 4; ++k) {
      // Each side takes 2 * radius nodes and stops short of the next corner, so no corner is taken
      // twice: radius 5 gives 40 nodes.
      const CvxPoint step = (kUnitSquare[(k + 1) % 4] - kUnitSquare[k]) / 2;
      for (int i = 0; i < 2 * radius; ++i) ring.Push(DotAt(kUnitSquare[k] * radius + step * i));
    }
    return ring;
  }

  // The even rings of a bull's-eye are all dots, and the odd ones have none.
  int RingErrors(int first, int last) const {
    int errors = 0;
    // ring % 2 is the wrong value for that ring: dots are counted on odd rings, gaps on even ones.
    for (int ring = first; ring <= last; ++ring) errors += static_cast<int>(std::ranges::count(Ring(ring), ring % 2));
    return errors;
  }

 private:
  const CvxLattice& lattice_;
  int radius_;
  CvxPoint centre_;
};

std::optional<CvxAztecRing> FindModeRing(const DotSquare& square) {
  constexpr int kMostErrors = 3;
  constexpr int kMostFullRangeErrors = 7;
  // Each further line of the reference grid adds two modules to the usual 4 n + 3.
  if ((square.Size() - 2 * (square.Size() / (2 * aztec::kGridSpacing))) % 4 != 3) return std::nullopt;
  // The bull's-eye fills the rings inside the mode ring: four round the centre of a compact symbol, six of a full-range
  // one.
  constexpr int kCompactRings = aztec::Shape{.compact = true}.ModeRadius() - 1;
  constexpr int kFullRangeRings = aztec::Shape{.compact = false}.ModeRadius() - 1;
  const int errors = !square.DotAt({}) + square.RingErrors(1, kCompactRings);
  if (errors > kMostErrors) return std::nullopt;
  // The inner errors count here too. With 2 of them, 5 more in the outer rings make 7 and still
  // pass as full-range, while 6 more make the symbol compact.
  const bool compact = errors + square.RingErrors(kCompactRings + 1, kFullRangeRings) > kMostFullRangeErrors;
  return square.Ring(aztec::Shape{.compact = compact}.ModeRadius());
}

// `corners` are those of kUnitSquare in the upright symbol's order.
void CopyModules(const DotSquare& square, const Quad& corners, CvxModuleGrid& modules) {
  // The unit steps of the upright symbol, expressed in the lattice's directions. For corners that
  // start at (1, -1), (1, 1), a quarter turn, `right` is (0, 1), so the module to the right of the
  // centre is read from the node below it.
  const CvxPoint right = (corners[1] - corners[0]) / 2;
  const CvxPoint down = (corners[3] - corners[0]) / 2;
  for (int y = -square.Radius(); y <= square.Radius(); ++y) {
    for (int x = -square.Radius(); x <= square.Radius(); ++x) {
      const CvxPoint cell = CvxAztecGridCell({x, y});
      modules.Set(cell.x, cell.y, square.DotAt(right * x + down * y));
    }
  }
}

void CvxDotLatticeAztec(CorvexaContext& ctx, const DotSquare& square) {
  constexpr int kTriesPerBullsEye = 5;
  const auto ring = FindModeRing(square);
  const auto orientation = ring ? CvxAztecOrient(*ring) : std::nullopt;
  if (!orientation) return;
  // Charged as soon as a bull's-eye is oriented, so a symbol that then fails to read uses up tries
  // as well. The count stops at 0: 7 becomes 2, and 3 becomes 0.
  ctx.perImage.dotLatticeTries = std::max(ctx.perImage.dotLatticeTries - kTriesPerBullsEye, 0);
  const auto mode = CvxAztecReadMode(ctx, *ring, *orientation);
  // The size in the mode message must agree with the square that was counted, or the layers would
  // be looked for in the wrong places.
  if (!mode || mode->shape.Size() != square.Size()) return;

  const Quad corners = orientation->Upright(kUnitSquare);
  CopyModules(square, corners, ctx.search.modules);
  if (!CvxAztecReadLayers(ctx, *mode)) return;
  for (int k = 0; k < 4; ++k) ctx.outline.corners[k] = square.PositionOf(corners[k] * square.Radius());
  ctx.outline.scale = ctx.frame.fractionBits;
  // The corners are the centres of the outermost dots, which lie one module less than the size
  // apart.
  ctx.outline.modules = square.Size() - 1;
  const CvxRestore asDots(ctx.perImage.readAsDots, true);
  CvxCommitResult(ctx);
}

}  // namespace

void CvxReadDotLattice(CorvexaContext& ctx, int step) {
  if (!ctx.menu.On(MenuTag::AztecOn)) return;  // no other symbology is read as dots
  auto axes = CvxFindLatticeAxes(ctx.View(), ctx.probe.point, step);
  if (!axes) return;

  const int bits = ctx.menu.On(MenuTag::Vigour) ? 2 : 1;
  // The axes serve unchanged for two fraction bits, so they come in quarter pixels and are halved
  // for one bit. The starting point is shifted by the same number of bits below, to keep both in
  // one unit.
  if (bits == 1) *axes = {axes->a / 2, axes->b / 2};
  const CvxFrameGuard frame(ctx.frame);
  const CvxRestore precision(ctx.line.centringPrecision, bits);
  ctx.frame.fractionBits = bits;
  ctx.frame.thresholds = CvxThresholds::Matrix;

  CvxLattice lattice(ctx, *axes);
  if (!lattice.Walk(ctx.probe.point << bits)) return;
  const Rect& box = lattice.Box();
  const int size = box.right - box.left + 1;
  const bool isOddSquare = size == box.bottom - box.top + 1 && size % 2 != 0;
  // The gaps are filled only once the cheap tests on the box have passed.
  if (isOddSquare && size >= kRuneSize && lattice.FillGaps()) CvxDotLatticeAztec(ctx, DotSquare(lattice));
}

}  // namespace kestro
