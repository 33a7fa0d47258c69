// Where a capture area lies: the rule check of a decoded result, the area computed from the symbol's reference line,
// the field-of-view check that tells the user which way to move, and the mapping of the area into the full image
// through the symbol's quad, its sides snapped to long straight edges and its pose before the camera.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/qvo/capture/capture_rules.h"
#include "decoders/qvo/imaging/maths.h"

namespace kestro::qvo {

// Status classes of a capture that cannot be made.
namespace capture_class {
inline constexpr uint8_t kPlacement = 0;  // the area could not be placed in the image
inline constexpr uint8_t kCorners = 1;    // detail 0: no corners, 1: the quad is not rectangular
inline constexpr uint8_t kRule = 2;       // detail 0: a zero unit, 1: the area is too large, 2: no anchor
inline constexpr uint8_t kMapping = 3;    // the quad has no projective map
inline constexpr uint8_t kTooSmall = 4;   // the symbol is smaller than the rule's minimum
inline constexpr uint8_t kNotSharp = 5;
inline constexpr uint8_t kDirection = 6;  // detail: the direction code
inline constexpr uint8_t kNotReady = 8;   // detail: the readiness given
}  // namespace capture_class

// Field-of-view direction codes: which way the area leaves the image.
namespace capture_direction {
inline constexpr uint8_t kSideB = 1;  // beyond the end of the reference line
inline constexpr uint8_t kSideA = 2;  // beyond its start
inline constexpr uint8_t kSideT = 4;
inline constexpr uint8_t kSideD = 8;
inline constexpr uint8_t kTooSmall = 16;
inline constexpr uint8_t kCannotFit = 32;
inline constexpr uint8_t kInside = 64;
}  // namespace capture_direction

// The line a capture area is measured from: the symbol's first side, or for area symbologies the line between the
// midpoints of its diagonals.
struct QvoReferenceLine {
  QvoPoint p0, p1;
};
QvoReferenceLine QvoResultReferenceLine(const QvoSymbolResult& result);
// 1 right, 2 left, 3 up, 4 down: which way the line points, measured against the image's diagonal.
int QvoDirectionClass(QvoPoint p0, QvoPoint p1, int fullWidth, int fullHeight);
void QvoOrderSideMidpoints(QvoPoint& s0, QvoPoint& s1, QvoPoint& s2, QvoPoint& s3, int directionClass);
bool QvoSymbolLargeEnough(const QvoCaptureRule& rule, const QvoQuad& quad, int fullWidth, int fullHeight);
bool QvoPointInFullImage(const QvoImageFrames& frames, QvoPoint p);

// Rewrites the result's corners where the rule or the symbology calls for it; false when they are not usable.
bool QvoResultCorners(QvoEngine& engine, bool takeCached);

// The camera constants of the configured engine model for a full image of W x H pixels.
struct QvoCameraModel {
  uint16_t width = 0, height = 0;
  float spacingX = 0, spacingY = 0;  // pixel spacing
  float centreX = 0, centreY = 0;
  float sensorWidth = 0, sensorHeight = 0;
  float modelConstant = 0;
  float focalLength = 0;
};
QvoCameraModel QvoCameraModelFor(uint32_t engineModel, int width, int height);

// Back-projects four image corners into camera space, onto a parallelogram (corner 0 + corner 3 = corner 1 +
// corner 2) whose first corner lies at a fixed depth; false when the corners allow none.
bool QvoQuadCornersTo3d(const std::array<ImgVec2f, 4>& corners, const QvoCameraModel& camera,
                        std::array<ImgVec3f, 4>& points);

// How the sides of a quad were matched to image lines.
struct QvoSnappedSides {
  std::array<QvoPoint, 4> directions{};  // 11-bit
  std::array<QvoSegment, 4> sides{};     // side k from corner k towards corner k + 1
};
// The result of placing an area.
enum class QvoPlacement : int { NoMap = -1, Rejected = 0, Placed = 1 };
QvoPlacement QvoMapCaptureRegion(QvoEngine& engine, const QvoQuad& quad, QvoCaptureRegion& region,
                                 QvoCaptureRule::Mode mode, uint8_t scaleMode, uint8_t snapping);
std::optional<QvoSnappedSides> QvoSnapQuadSidesToLines(std::span<const QvoEdgeSegment> lines, const QvoQuad& quad,
                                                       uint8_t flags);
struct QvoLineMatch {
  QvoPoint direction;
  QvoSegment segment;
};
std::optional<QvoLineMatch> QvoMatchSideToLine(QvoPoint p0, QvoPoint p1, std::span<const QvoSegment> lines);
int QvoParallelSegmentDistance(QvoPoint normal, QvoPoint p0, QvoPoint p1, QvoPoint q0, QvoPoint q1);
// The corners of the rule's area, through the symbol's pose estimated from its quad and its snapped sides.
std::array<QvoPoint, 4> QvoPoseCorrectRegion(const QvoCaptureRule& rule, const QvoCameraModel& camera,
                                             const QvoQuad& quad, const QvoSnappedSides& sides);
// Extends the quad (corners as x, y) to the image border, keeping its perspective.
void QvoClipQuadToImage(std::array<int32_t, 8>& quad, int fullWidth, int fullHeight);

}  // namespace kestro::qvo
