#include "decoders/corvexa/matrix/datamatrix/lattice.h"

#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/lines/extraction.h"

namespace kestro {
namespace {

constexpr int kForeground = 1;
constexpr int kBackground = 0;

// One module along a line and one across it.
struct Axes {
  CvxPoint along;
  CvxPoint across;
  CvxPoint shift;  // of the line's second half

  CvxPoint ShiftAt(int module) const { return module >= kDmSplitSize / 2 ? shift : CvxPoint{}; }
};

// The first direction must have the other class within reach: it gives the grey level for both.
CvxPoint Centred(CorvexaContext& ctx, CvxPoint p, int pixelClass, CvxPoint first, CvxPoint second) {
  ctx.probe.point = p;
  CvxCentreOnRun(ctx, pixelClass, second, CvxCentreOnRun(ctx, pixelClass, first, 0));
  return ctx.probe.point;
}

Quad CornerModules(CorvexaContext& ctx, const CvxDmFrame& frame) {
  const CvxPoint rising = CvxPointDivRound(frame.right + frame.up, 2);
  const CvxPoint falling = CvxPointDivRound(frame.right - frame.up, 2);
  const auto [topLeft, topRight, bottomRight, bottomLeft] = frame.corners;
  const CvxPoint clocksMeet = topRight - rising;  // foreground only in the odd sizes
  return {topLeft + falling, Centred(ctx, clocksMeet, CvxPixelClass(ctx, clocksMeet), frame.right, frame.up),
          bottomRight - falling, bottomLeft + rising};
}

// Puts a module halfway between its neighbours.
void Interpolate(CvxDmLine& line, int module, const Axes& axes) {
  const auto unshifted = [&](int index) { return line[index] - axes.ShiftAt(index); };
  line[module] = CvxPointDivRound(unshifted(module - 1) + unshifted(module + 1), 2) + axes.ShiftAt(module);
}

// Empty when the track is longer than any symbol's.
CvxDmLine TraceClockTrack(CorvexaContext& ctx, CvxPoint from, CvxPoint to, const Axes& axes) {
  CvxDmLine track;
  track.Push(Centred(ctx, from, kForeground, axes.along, axes.across));
  for (int module = 1;; ++module) {
    CvxPoint next = track.back() + axes.along + axes.ShiftAt(module) - axes.ShiftAt(module - 1);
    const bool foreground = module % 2 == 0;
    if (CvxDistSq(next, to) >= CvxDistSq(track.back(), to)) return track;
    if (foreground) next = Centred(ctx, next, kForeground, axes.along, axes.across);
    if (!track.Push(next)) return {};
    if (foreground) Interpolate(track, module - 1, axes);
  }
}

// The point of the line from-to that lies as a module of the clock track lies on that.
CvxPoint Alike(const CvxDmLine& clock, CvxPoint module, CvxPoint from, CvxPoint to) {
  const CvxPoint chord = clock.back() - clock.front();
  const int64_t reached = CvxDot(module - clock.front(), chord);
  const int64_t whole = CvxDot(chord, chord);
  return from + CvxPoint{CvxDivRound((to.x - from.x) * reached, whole), CvxDivRound((to.y - from.y) * reached, whole)};
}

// Walks from the other clock track to the finder in the rhythm of the parallel track, which follows the perspective
// where the line itself, in the quiet zone, has no modules to go by.
CvxDmLine TraceParallel(CorvexaContext& ctx, const CvxDmLine& clock, CvxPoint atFinder, CvxPoint atClock,
                        const Axes& axes, bool inQuietZone) {
  CvxDmLine line;
  line.Resize(clock.size());
  const int last = line.Count() - 1;
  CvxPoint drift;
  for (int module = last; module >= 0; --module) {
    const CvxPoint expected = Alike(clock, clock[module], atFinder, atClock - axes.shift) + axes.ShiftAt(module);
    line[module] = expected + drift;
    if (module % 2 == 0 || module == last) continue;
    line[module] = inQuietZone ? Centred(ctx, line[module], kBackground, axes.across, axes.along)
                               : Centred(ctx, line[module], kBackground, axes.along, axes.across);
    drift = line[module] - expected;
    if (module + 2 <= last) Interpolate(line, module + 1, axes);
  }
  return line;
}

// `crossing` is the clock track of the other direction, and the solid side parallel to it runs from `origin` to the
// start of the own track.
void TraceParallels(CorvexaContext& ctx, CvxDmLines& own, const CvxDmLine& crossing, CvxPoint origin, const Axes& axes,
                    const Axes& crossingAxes) {
  for (int module = crossing.Count() - 1 - own.pitch; module >= -1; module -= own.pitch) {
    const bool inQuietZone = module < 0;
    const CvxPoint atClock = inQuietZone ? crossing[0] * 2 - crossing[1] : crossing[module];
    const CvxPoint atFinder = Alike(crossing, atClock, origin, own.Clock().front() - crossingAxes.shift);
    own.lines.Push(TraceParallel(ctx, own.Clock(), atFinder, atClock, axes, inQuietZone));
  }
}

// A square of another size may be an older symbol, which has one region.
bool SetRegions(CvxDmLattice& lattice) {
  constexpr int kFewestModules = 8;
  const datamatrix::Size* const size = datamatrix::FindSize(lattice.Columns(), lattice.Rows());
  lattice.horizontal.pitch = size != nullptr ? size->RegionHeight() + 2 : lattice.Rows();
  lattice.vertical.pitch = size != nullptr ? size->regionWidth + 2 : lattice.Columns();
  return lattice.Rows() >= kFewestModules && (size != nullptr || lattice.Columns() == lattice.Rows());
}

}  // namespace

std::optional<CvxDmLattice> CvxDmTraceLattice(CorvexaContext& ctx, const CvxDmFrame& frame) {
  CvxDmLattice lattice{.corners = CornerModules(ctx, frame)};
  Quad& corners = lattice.corners;
  Axes rightwards{frame.right, frame.up};
  Axes upwards{frame.up, frame.right, frame.upperHalfShift};
  lattice.horizontal.lines.Push(TraceClockTrack(ctx, corners[kDmTopLeft], corners[kDmTopRight], rightwards));
  lattice.vertical.lines.Push(TraceClockTrack(ctx, corners[kDmBottomRight], corners[kDmTopRight], upwards));

  if (lattice.Columns() != kDmSplitSize || lattice.Rows() != kDmSplitSize) upwards.shift = {};
  lattice.upperHalfShift = upwards.shift;
  if (lattice.Columns() < lattice.Rows()) {
    std::swap(lattice.horizontal, lattice.vertical);
    std::swap(corners[kDmTopLeft], corners[kDmBottomRight]);
    std::swap(rightwards, upwards);
  }
  if (!SetRegions(lattice)) return std::nullopt;

  TraceParallels(ctx, lattice.vertical, lattice.horizontal.Clock(), corners[kDmBottomLeft], upwards, rightwards);
  TraceParallels(ctx, lattice.horizontal, lattice.vertical.Clock(), corners[kDmBottomLeft], rightwards, upwards);
  return lattice;
}

}  // namespace kestro
