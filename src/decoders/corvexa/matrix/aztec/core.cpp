#include "decoders/corvexa/matrix/aztec/core.h"

#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/lines/extraction.h"
#include "decoders/corvexa/shapes/contour.h"
#include "decoders/corvexa/shapes/corner_fit.h"

namespace kestro {
namespace {

constexpr int kMostCentringMisses = 3;

// The corners of a ring in units of the two axes.
constexpr std::array<CvxPoint, 4> kCornerSigns = {{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}};

constexpr int ClassOfRing(int ring) { return ring % 2 == 0; }

// The corners of each ring that was followed, from the centre module to the last light ring.
struct BullsEye {
  StaticVector<Quad, 7> rings;
  bool compact = false;
};

Quad Widened(const CorvexaContext& ctx, Quad ring, int modules) {
  for (int k = 0; k < 4; ++k) ring[k] += (ctx.probe.u * kCornerSigns[k].x + ctx.probe.v * kCornerSigns[k].y) * modules;
  return ring;
}

// A corner has no edge to centre on, so it takes its place from the two modules beside it.
CvxPoint CentredCorner(CorvexaContext& ctx, CvxPoint corner, CvxPoint signs, int ringClass) {
  const CvxPoint backU = ctx.probe.u * -signs.x;
  const CvxPoint backV = ctx.probe.v * -signs.y;
  ctx.probe.point = corner + backU;
  CvxCentreOnRun(ctx, ringClass, backV, 0);
  ctx.probe.point += backV - backU;
  CvxCentreOnRun(ctx, ringClass, backU, 0);
  return ctx.probe.point - backV;
}

// Where a full-range symbol has its last light ring, a compact one has its mode message.
bool HoldsInk(CorvexaContext& ctx, const Quad& ring) {
  constexpr int kInkPercent = 33;
  for (int k = 0; k < 4; ++k) {
    if (CvxRunDominates(ctx, kInkPercent, ring[k], ring[(k + 1) % 4])) return true;
  }
  return false;
}

std::optional<BullsEye> FollowRings(CorvexaContext& ctx, CvxPoint centre) {
  constexpr int kLastCompactRing = 3;
  constexpr int kLastFullRing = 5;
  ctx.line.centringMisses = 0;
  ctx.probe.point = centre;
  CvxCentreOnRun(ctx, 1, ctx.probe.u, 0);
  CvxCentreOnRun(ctx, 1, ctx.probe.v, 0);

  BullsEye eye;
  eye.rings.Push({ctx.probe.point, ctx.probe.point, ctx.probe.point, ctx.probe.point});
  for (int ring = 1; ring <= kLastFullRing && !eye.compact; ++ring) {
    Quad corners = Widened(ctx, eye.rings.back(), 1);
    for (int k = 0; k < 4; ++k) corners[k] = CentredCorner(ctx, corners[k], kCornerSigns[k], ClassOfRing(ring));
    if (ctx.line.centringMisses > kMostCentringMisses) return std::nullopt;
    eye.rings.Push(corners);
    eye.compact = ring == kLastCompactRing && HoldsInk(ctx, Widened(ctx, corners, 2));
  }
  return eye;
}

// The second try is for a symbol printed the other way round.
std::optional<BullsEye> FindBullsEye(CorvexaContext& ctx) {
  const CvxPoint centre = ctx.probe.point;
  if (auto eye = FollowRings(ctx, centre)) return eye;
  CvxSetClasses(ctx, true);
  return FollowRings(ctx, centre);
}

// Two rings beyond the last one followed. The axes are measured anew on the way.
Quad ExtrapolateModeRing(CorvexaContext& ctx, const BullsEye& eye) {
  const Quad& last = eye.rings.back();
  const Quad& inner = eye.rings[eye.rings.size() - 3];
  Quad corners;
  CvxPoint u;
  CvxPoint v;
  for (int k = 0; k < 4; ++k) {
    const CvxPoint twoModules = last[k] - inner[k];
    corners[k] = last[k] + twoModules;
    u += twoModules * kCornerSigns[k].x;
    v += twoModules * kCornerSigns[k].y;
  }
  ctx.probe.u = CvxPointDivRound(u, 8);
  ctx.probe.v = CvxPointDivRound(v, 8);
  return corners;
}

CvxAztecRing SampleRing(const CorvexaContext& ctx, const Quad& corners, int radius) {
  CvxAztecRing ring;
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 2 * radius; ++i) {
      ring.Push(CvxModuleClassAt(ctx, CvxPointLerp(corners[k], corners[(k + 1) % 4], i, 2 * radius)));
    }
  }
  return ring;
}

int CountBullsEyeErrors(const CorvexaContext& ctx, BullsEye eye) {
  eye.rings.Push(Widened(ctx, eye.rings.back(), 1));
  int errors = CvxModuleClassAt(ctx, eye.rings.front().front()) == 0;
  for (int ring = 1; ring < eye.rings.Count(); ++ring) {
    errors += static_cast<int>(std::ranges::count(SampleRing(ctx, eye.rings[ring], ring), 1 - ClassOfRing(ring)));
  }
  return errors;
}

}  // namespace

std::optional<CvxAztecCore> CvxAztecReadCore(CorvexaContext& ctx) {
  const auto eye = FindBullsEye(ctx);
  if (!eye) return std::nullopt;
  const Quad corners = ExtrapolateModeRing(ctx, *eye);
  const CvxAztecRing ring = SampleRing(ctx, corners, aztec::Shape{eye->compact}.ModeRadius());
  const auto orientation = CvxAztecOrient(ring);
  if (!orientation) return std::nullopt;
  const auto mode = CvxAztecReadMode(ctx, ring, *orientation);
  if (!mode) return std::nullopt;

  const Quad diagonals = orientation->Upright(Widened(ctx, {}, 1));
  const int eyeErrors = ctx.menu.On(MenuTag::QualityReport) ? CountBullsEyeErrors(ctx, *eye) : 0;
  return CvxAztecCore{.mode = *mode,
                      .centre = eye->rings.front().front(),
                      .corners = orientation->Upright(corners),
                      .right = (diagonals[1] - diagonals[0]) / 2,
                      .down = (diagonals[3] - diagonals[0]) / 2,
                      .errors = eyeErrors + orientation->errors + mode->errors};
}

}  // namespace kestro
