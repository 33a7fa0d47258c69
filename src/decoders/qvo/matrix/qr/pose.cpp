// How a located symbol lies before the camera: the four image corners back-projected through the reader's camera
// onto a parallelogram in space, whose corner angle, side ratio and tilt follow without iteration.
#include <array>
#include <cmath>

#include "decoders/qvo/capture/capture_region.h"
#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/matrix/qr/qr_context.h"

namespace kestro::qvo {

namespace {

constexpr float kPi = 3.1416f;  // as the tilt has always been reported

// 1 - |cos| of the angle at p0 between the edges to p1 and p2: 1 for a right angle, 0.5 for 60 or 120 degrees.
float CornerSquareness(ImgVec3f p0, ImgVec3f p1, ImgVec3f p2) {
  const ImgVec3f e1 = ImgVec3fSub(p1, p0), e2 = ImgVec3fSub(p2, p0);
  const float lengths = ImgVec3fNorm(e1) * ImgVec3fNorm(e2);
  if (lengths == 0) return 0;
  const float cosine = ImgVec3fDot(e1, e2) / lengths;
  return cosine < 0 ? cosine + 1 : 1 - cosine;
}

}  // namespace

QvoSymbolPose QvoEstimateSymbolPose(const QvoEngine& engine, QvoPoint c0, QvoPoint c1, QvoPoint c2, QvoPoint c3) {
  const QvoCameraModel camera =
      QvoCameraModelFor(engine.api.engineModel, engine.image.fullWidth, engine.image.fullHeight);
  const auto f = [](QvoPoint p) { return ImgVec2f{float(p.x), float(p.y)}; };
  std::array<ImgVec3f, 4> points{};
  // A degenerate quad has no pose: its squareness of 0 rejects it.
  if (!QvoQuadCornersTo3d({f(c0), f(c1), f(c2), f(c3)}, camera, points)) return {};
  QvoSymbolPose pose;
  const float side2 = ImgVec3fDistance(points[0], points[2]);
  pose.sideRatio = side2 == 0 ? 0 : ImgVec3fDistance(points[0], points[1]) / side2;
  const ImgVec3f e1 = ImgVec3fNormalize(ImgVec3fSub(points[1], points[0]));
  const ImgVec3f e2 = ImgVec3fNormalize(ImgVec3fSub(points[2], points[0]));
  const ImgVec3f normal = ImgVec3fCross(e1, e2);
  pose.tiltDeg = float(std::acos(std::fmin(std::fabs(double(normal.z)), 1.0))) * 180.0f / kPi;
  pose.squareness = CornerSquareness(points[0], points[1], points[2]);
  return pose;
}

}  // namespace kestro::qvo
