// How a located symbol lies before the camera: the four image corners back-projected through a pinhole model onto
// a parallelogram in space, whose corner angle, side ratio and tilt follow without iteration.
#include <array>
#include <cmath>

#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/matrix/qr/qr_context.h"

namespace kestro::qvo {

namespace {

// The optics of the reader: the image sensor's pixel pitch and the lens's focal length, both in millimetres.
constexpr float kPixelSizeMm = 0.006f;
constexpr float kFocalLengthMm = 6.457f;
constexpr float kReferenceDepth = 1000.0f;
constexpr float kPi = 3.1416f;  // as the tilt has always been reported

struct SensorPoint {
  float x = 0;
  float y = 0;
};

SensorPoint ToSensor(float column, float row, int width, int height) {
  const float centreX = float(width + 1) / 2, centreY = float(height + 1) / 2;
  return {(column - centreX) * kPixelSizeMm, (row - centreY) * kPixelSizeMm};
}

// Depths of corners 1..3 such that P0 + P3 = P1 + P2; false when the system is singular.
bool SolveParallelogramDepths(const std::array<SensorPoint, 4>& p, std::array<ImgVec3f, 4>& out, double focal) {
  std::array<double, 9> m{p[1].x, p[2].x, -p[3].x, p[1].y, p[2].y, -p[3].y, 1, 1, -1};
  const float z0 = out[0].z;
  const std::array<double, 3> b{double(z0 * p[0].x), double(z0 * p[0].y), double(z0)};
  if (!ImgMatInvert(m, 3)) return false;
  std::array<double, 3> depths{};
  ImgMatMul(m, b, depths, 3, 3, 1);
  const auto place = [&](size_t i, float z) {
    out[i] = {float(z * (double(p[i].x) / focal)), float(z * (double(p[i].y) / focal)), z};
  };
  place(0, z0);
  for (size_t i = 1; i < 4; ++i) place(i, float(depths[i - 1]));
  return true;
}

float CornerSquareness(ImgVec3f p0, ImgVec3f p1, ImgVec3f p2) {
  const ImgVec3f e1 = ImgVec3fSub(p1, p0), e2 = ImgVec3fSub(p2, p0);
  const float lengths = ImgVec3fNorm(e1) * ImgVec3fNorm(e2);
  if (lengths == 0) return 0;
  const float cosine = ImgVec3fDot(e1, e2) / lengths;
  return cosine < 0 ? cosine + 1 : 1 - cosine;
}

}  // namespace

QvoSymbolPose QvoEstimateSymbolPose(QvoPoint c0, QvoPoint c1, QvoPoint c2, QvoPoint c3, int imageWidth,
                                    int imageHeight) {
  const std::array<SensorPoint, 4> sensor{ToSensor(float(c0.x), float(c0.y), imageWidth, imageHeight),
                                          ToSensor(float(c1.x), float(c1.y), imageWidth, imageHeight),
                                          ToSensor(float(c2.x), float(c2.y), imageWidth, imageHeight),
                                          ToSensor(float(c3.x), float(c3.y), imageWidth, imageHeight)};
  std::array<ImgVec3f, 4> points{};
  points[0].z = kReferenceDepth;
  // A degenerate quad has no pose: its squareness of 0 rejects it.
  if (!SolveParallelogramDepths(sensor, points, double(kFocalLengthMm))) return {};
  QvoSymbolPose pose;
  const float side2 = ImgVec3fDistance(points[0], points[2]);
  pose.sideRatio = side2 == 0 ? 0 : ImgVec3fDistance(points[0], points[1]) / side2;
  const ImgVec3f e1 = ImgVec3fNormalize(ImgVec3fSub(points[1], points[0]));
  const ImgVec3f e2 = ImgVec3fNormalize(ImgVec3fSub(points[2], points[0]));
  const ImgVec3f normal = ImgVec3fCross(e1, e2);
  pose.tiltDeg = float(std::acos(std::fabs(double(normal.z)))) * 180.0f / kPi;
  pose.squareness = CornerSquareness(points[0], points[1], points[2]);
  return pose;
}

}  // namespace kestro::qvo
