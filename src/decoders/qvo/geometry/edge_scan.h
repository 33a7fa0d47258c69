// Straight edges in the grey image found by brute force: candidate segments over angles and offsets near a seed,
// scored by the contrast across them; and the corner finders of decoded symbols built on them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "decoders/qvo/geometry/frames.h"
#include "decoders/qvo/geometry/lines.h"

namespace kestro {

// 1 <= x < width and 1 <= y < height: a pixel with neighbours above and left.
bool QvoInsideView(int x, int y, const QvoLumaView& view);
// Moves both ends inwards along the segment until inside (20 steps at most), then clamps them into the image.
void QvoClipSegmentToView(const QvoLumaView& view, QvoPoint& a, QvoPoint& b);

enum class QvoEdgePolarity : uint8_t {
  Falling = 0,  // sums the falls from the back side to the front side
  Rising = 1,   // sums the rises
  Either = 2,
};
// The contrast across a segment, every step-th sample, one pixel to each side: across the segment or along the given
// direction. Samples beside the image are skipped.
int QvoEdgeStrength(const QvoLumaView& view, QvoPoint p0, QvoPoint p1, int step, QvoPoint direction, bool useNormal,
                    QvoEdgePolarity polarity);
// Absolute contrast two pixels to each side at the first count samples, every step-th.
int QvoEdgeContrast(const QvoLumaView& view, QvoPoint p0, QvoPoint p1, uint8_t count, uint8_t step);

// Where the candidates lie along the reference direction, seen from the seed.
enum class QvoScanSide : uint8_t { Before = 0, After = 1, Both = 2 };
// How a candidate lies on the seed: centred on it, or reaching out from it to one side.
enum class QvoRayMode : uint8_t { Centred = 0, Towards = 2, Away = 3 };
// The ray mode from the two words the callers pass: none, one-sided forwards, one-sided backwards.
constexpr QvoRayMode QvoRayModeOf(uint32_t oneSided, uint32_t backwards) {
  if (oneSided == 0) return QvoRayMode::Centred;
  return oneSided == 1 && backwards == 0 ? QvoRayMode::Towards : QvoRayMode::Away;
}

struct QvoEdgeScan {
  QvoPoint lineA;  // the reference direction runs from A to B
  QvoPoint lineB;
  QvoPoint seed;
  int halfLength = 0;
  bool angleGiven = false;  // else the candidates run perpendicular to the reference direction
  int angle = 0;            // degrees
  int angleRange = 0;       // angles angle - range .. angle + range - 1
  uint8_t shiftRange = 0;   // whole pixels along the reference direction
  QvoScanSide side = QvoScanSide::Both;
  bool useNormal = false;  // contrast measured along the reference direction instead of across the candidate
  QvoRayMode rays = QvoRayMode::Centred;
  QvoEdgePolarity polarity = QvoEdgePolarity::Either;
};
// The candidate with the strictly highest score, the first on ties; all zero when none scored.
QvoSegment QvoAngularEdgeScan(const QvoLumaView& view, const QvoEdgeScan& scan);

// A grey profile whose mean and roughness keep close to the reference; the reference mean follows it.
struct QvoProfileReference {
  int mean = 0;
  int roughness = 0;
};
int QvoProfileRoughness(std::span<const uint8_t> samples);
bool QvoProfileStable(std::span<const uint8_t> samples, QvoProfileReference& reference);

struct QvoProfileWalk {
  bool ended = false;  // the texture changed inside the image; false when a profile reached the border
  QvoPoint start;      // where the walk stopped
  QvoPoint end;        // the last point of the last profile
};
// Steps along v while the profile of n samples across it keeps the texture it had at the start.
QvoProfileWalk QvoWalkWhileProfileStable(const QvoLumaView& view, QvoPoint v, QvoPoint start, int n);

struct QvoSymbolSides {
  QvoSegment side1;
  QvoSegment side2;
};
// The two long sides of a linear symbol from its scan segment and the edges found at both ends of it.
std::optional<QvoSymbolSides> QvoFindLinearSymbolSides(const QvoLumaView& view, const QvoSegment& scanSegment,
                                                       const QvoSegment& endEdge1, const QvoSegment& endEdge2,
                                                       int length);
// Re-fits each side to the strongest edge nearby and re-intersects them.
void QvoRefineQuadEdges(const QvoLumaView& view, QvoQuad& quad);
// Slides p along p -> b to where the edge towards a is strongest, within range pixels.
QvoPoint QvoSlideCorner(const QvoLumaView& view, QvoPoint p, QvoPoint a, QvoPoint b, int range);
void QvoSlideCorners(const QvoLumaView& view, QvoQuad& quad);
// Each end edge's midpoint lies between its two corners.
bool QvoEndEdgesSpanCorners(const QvoSegment& endEdge1, const QvoSegment& endEdge2, const QvoQuad& corners);
// The four corners of a decoded linear symbol from its scan segment, in the order of the result's corners.
std::optional<QvoQuad> QvoLinearResultCorners(const QvoLumaView& view, const QvoSegment& scanSegment);
// Orders four corners around their centre relative to a direction.
void QvoOrderCornersAlong(QvoQuad& corners, QvoPoint d);

// The QR finder search that the square-symbol locator runs on the binary frame it prepares.
struct QvoSquareFinderSearch {
  std::function<int()> findFinders;  // the number of finder candidates
  // Three lists of binary-frame points, each beginning with a finder centre.
  std::function<std::array<std::vector<QvoPoint>, 3>()> locate;
};
struct QvoSquareSymbol {
  QvoQuad corners;  // full-image coordinates, in the order of the result's corners
  int threshold = 0;
};
// Makes the full image the working image, binarises it against a local level with a radial gain into packed
// (one byte per pixel, at least width x height bytes), and places a square symbol's corners from the QR finders
// found there. The frames keep the binary frame over the full image.
std::optional<QvoSquareSymbol> QvoLocateSquareSymbol(QvoImageFrames& frames, const QvoSegment& scan,
                                                     std::span<uint8_t> packed, const QvoSquareFinderSearch& search);

}  // namespace kestro
