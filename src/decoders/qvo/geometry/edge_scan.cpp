/*
 * Finds the outline of linear and square symbols in a grey image by scoring short lines for
 * contrast across them. For a linear symbol, QvoLinearResultCorners fits an edge at each end of
 * the scan segment, walks sideways until the bar profile breaks up to get the two long sides,
 * intersects the four lines and then refines the quad twice. QvoAngularEdgeScan does the line
 * fitting for the ends, one long side and the quad. The square path instead binarises the whole
 * image and lets the caller's callbacks find the finder centres. An empty result means that a step
 * failed, and no partial corners are returned.
 */
#include "decoders/qvo/geometry/edge_scan.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "decoders/qvo/geometry/pixels.h"
#include "decoders/qvo/geometry/tracing.h"
#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/imaging/thresholds.h"

namespace kestro {
namespace {

int Grey(const QvoLumaView& view, QvoPoint p) { return view.At(p.x, p.y); }
int64_t Dot(QvoPoint a, QvoPoint b) { return int64_t{a.x} * b.x + int64_t{a.y} * b.y; }
QvoPoint Mid(QvoPoint a, QvoPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
int AngleOf(QvoPoint v) { return ImgLineAngleDeg(v.y, v.x); }
QvoPoint Meet(const QvoSegment& a, const QvoSegment& b) {
  return QvoLineIntersect(a.Start(), a.End(), b.Start(), b.End());
}

}  // namespace

// Row 0 and column 0 count as outside, while the last row and column count as inside, so for a
// width of 100 the accepted x runs from 1 to 99.
bool QvoInsideView(int x, int y, const QvoLumaView& view) {
  return x >= 1 && x < view.width && y >= 1 && y < view.height;
}

// Each end moves towards the other until it is inside, for at most 20 steps. From x = -5 with one
// pixel a step along x, step 6 reaches x = 1 and stops. An end still outside after that is
// clamped, which can change the slope of the segment.
void QvoClipSegmentToView(const QvoLumaView& view, QvoPoint& a, QvoPoint& b) {
  constexpr int kMostSteps = 20;
  const auto pullIn = [&](QvoPoint& end, QvoPoint towards) {
    const QvoPoint d = QvoStepVector(end, towards);
    QvoPoint p = end;
    for (int k = 1; k <= kMostSteps && !QvoInsideView(p.x, p.y, view); ++k) p = end + QvoStep(d, k);
    end = {std::clamp(p.x, 0, view.width - 1), std::clamp(p.y, 0, view.height - 1)};
  };
  // The second end must aim at where the first one was, since the clamp may have moved a off the
  // original line.
  const QvoPoint originalA = a;
  pullIn(a, b);
  pullIn(b, originalA);
}

// Sums the grey difference between the pixels one step to either side of the line. It is a sum and
// not a mean, so scores compare fairly only between lines of similar length. The sign matters for
// Rising and Falling: front is the side of direction when useNormal is set, else the side (-dy,
// dx) of the way from p0 to p1, so swapping the two points there swaps the polarities.
int QvoEdgeStrength(const QvoLumaView& view, QvoPoint p0, QvoPoint p1, int step, QvoPoint direction, bool useNormal,
                    QvoEdgePolarity polarity) {
  const QvoPoint d = QvoStepVector(p0, p1);
  const QvoPoint across = useNormal ? QvoStep(direction, 1) : QvoStep({-d.y, d.x}, 1);
  const int length = QvoChebyshev(p0, p1);
  int score = 0;
  // The point p1 itself is not sampled, and a step of 0 is taken as 1 so that the loop ends.
  for (int k = 0; k < length; k += std::max(step, 1)) {
    const QvoPoint p = p0 + QvoStep(d, k);
    const QvoPoint front = p + across;
    const QvoPoint back = p - across;
    // A pair cut by the border adds nothing, so a line partly outside scores lower instead of
    // failing.
    if (!view.Contains(front.x, front.y) || !view.Contains(back.x, back.y)) continue;
    const int diff = Grey(view, front) - Grey(view, back);
    switch (polarity) {
      case QvoEdgePolarity::Rising:
        score += std::max(diff, 0);
        break;
      case QvoEdgePolarity::Falling:
        score += std::max(-diff, 0);
        break;
      default:
        score += std::abs(diff);
        break;
    }
  }
  return score;
}

// Unlike QvoEdgeStrength it compares pixels two steps to either side, ignores polarity, and takes
// its length from count; p0 and p1 give the direction alone.
int QvoEdgeContrast(const QvoLumaView& view, QvoPoint p0, QvoPoint p1, uint8_t count, uint8_t step) {
  const QvoPoint d = QvoStepVector(p0, p1);
  const QvoPoint across = QvoStep({-2 * d.y, 2 * d.x}, 1);
  int score = 0;
  for (int k = 0; k < count; k += std::max<int>(step, 1)) {
    const QvoPoint p = p0 + QvoStep(d, k);
    const QvoPoint front = p + across;
    const QvoPoint back = p - across;
    if (!QvoInsideView(front.x, front.y, view) || !QvoInsideView(back.x, back.y, view)) continue;
    score += std::abs(Grey(view, front) - Grey(view, back));
  }
  return score;
}

// Tries each shift of the seed along lineA to lineB with each angle around the base and keeps the
// line with the highest strength. The result starts on the (-dy, dx) side of that direction d.
// Without useNormal, Rising therefore favours lines that are brighter on the side away from lineB;
// with useNormal the front side is the one towards lineB. If no line scores above 0 the default
// segment comes back, and among equal scores the first tried wins.
QvoSegment QvoAngularEdgeScan(const QvoLumaView& view, const QvoEdgeScan& scan) {
  constexpr int kSampleStep = 2;
  const QvoPoint a = scan.lineA;
  const QvoPoint b = scan.lineB;
  // Without a given angle the search centres on the perpendicular of lineA to lineB.
  const int base = scan.angleGiven ? scan.angle : ImgLineAngleDeg(a.x - b.x, b.y - a.y);
  const QvoPoint d = QvoStepVector(a, b);
  const int firstShift = scan.side == QvoScanSide::After ? 0 : -scan.shiftRange;
  const int lastShift = scan.side == QvoScanSide::Before ? 0 : scan.shiftRange;
  QvoSegment best;
  int bestScore = 0;
  for (int shift = firstShift; shift <= lastShift; ++shift) {
    const QvoPoint seed = scan.seed + QvoStepRounded(d, shift);
    // The upper end is excluded: a range of 5 tries base - 5 to base + 4, ten angles.
    for (int t = base - scan.angleRange; t < base + scan.angleRange; ++t) {
      QvoPoint e = QvoStepVector(seed, seed + QvoPoint{ImgCosDeg(t), ImgCosDeg(90 - t)});
      // Angles half a turn apart give the same line, so e is flipped to one side of d. This keeps
      // the order of the ends, and with it the meaning of the polarity, the same for all angles.
      if (int64_t{e.y} * d.x - int64_t{e.x} * d.y < 0) e = -e;
      const QvoPoint reach = QvoStepRounded(e, scan.halfLength);
      QvoPoint first = seed + reach;
      QvoPoint second = seed - reach;
      if (scan.rays == QvoRayMode::Towards) second = seed;
      if (scan.rays == QvoRayMode::Away) first = seed;
      QvoClipSegmentToView(view, first, second);
      // The line is passed from second to first, which sets the side that counts as front when
      // useNormal is off.
      const int score = QvoEdgeStrength(view, second, first, kSampleStep, d, scan.useNormal, scan.polarity);
      if (score > bestScore) {
        bestScore = score;
        best = {first.x, first.y, second.x, second.y};
      }
    }
  }
  return best;
}

// The mean difference between each sample's two neighbours, each capped at 20 so that a few strong
// edges cannot dominate. For 10, 50, 50 the differences are 40, 40 and 0, capped to 20, 20 and 0,
// and (40 + 1) / 3 gives 13.
int QvoProfileRoughness(std::span<const uint8_t> samples) {
  // The end samples stand in for their missing neighbours.
  constexpr int kLargestStep = 20;
  const int n = static_cast<int>(samples.size());
  if (n == 0) return 0;
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    const int before = samples[std::max(i - 1, 0)];
    const int after = samples[std::min(i + 1, n - 1)];
    sum += std::min(std::abs(after - before), kLargestStep);
  }
  return (sum + n / 2) / n;
}

// Tells whether a profile still looks like the reference in mean and roughness. On success the
// reference takes over the new mean, so slow changes of lighting are followed, while the roughness
// stays that of the first profile.
bool QvoProfileStable(std::span<const uint8_t> samples, QvoProfileReference& reference) {
  if (samples.empty()) return false;
  const int n = static_cast<int>(samples.size());
  const int mean = std::accumulate(samples.begin(), samples.end(), 0) / n;
  const int roughness = QvoProfileRoughness(samples);
  // The limits come from integer division: a reference mean of 150 allows a difference of up to 9.
  // A reference mean below 15 or a roughness below 2 gives a limit of 0, which nothing passes, so
  // a flat area counts as unstable.
  if (std::abs(reference.mean - mean) >= reference.mean / 15) return false;
  if (std::abs(reference.roughness - roughness) >= reference.roughness / 2) return false;
  reference.mean = mean;
  return true;
}

// Moves a profile of n samples along v one step at a time until it stops resembling its
// predecessors. ended is true only if a complete profile broke the likeness; then start and end
// are the first and last point of that profile. If the border cut the profile, ended stays false
// and end is the point that fell outside. With n <= 0 nothing is walked and ended is false too.
QvoProfileWalk QvoWalkWhileProfileStable(const QvoLumaView& view, QvoPoint v, QvoPoint start, int n) {
  QvoProfileWalk walk{.start = start, .end = start};
  if (n <= 0) return walk;
  std::vector<uint8_t> profile(n, 0);
  // Point k of the profile j steps along v, the profile running across v; rounded by half a pixel.
  const auto at = [&](int j, int k) {
    return start + QvoPoint{(kQvoHalfPixel + j * v.x - k * v.y) >> kQvoDirectionBits,
                            (kQvoHalfPixel + j * v.y + k * v.x) >> kQvoDirectionBits};
  };
  // A profile cut by the border is read as far as it goes; the rest stays 0.
  const auto read = [&](int j) {
    std::fill(profile.begin(), profile.end(), 0);
    int count = 0;
    for (; count < n; ++count) {
      const QvoPoint p = at(j, count);
      // Recorded before the border test, so end is the last point tried, whether or not it was
      // inside.
      walk.end = p;
      if (!QvoInsideView(p.x, p.y, view)) break;
      profile[count] = static_cast<uint8_t>(Grey(view, p));
    }
    return count;
  };
  read(0);
  QvoProfileReference reference{std::accumulate(profile.begin(), profile.end(), 0) / n, QvoProfileRoughness(profile)};
  // Row 0 is read again and compared with the reference made from itself, so a start on a flat
  // area ends the walk at once.
  for (int j = 0;; ++j) {
    const int count = read(j);
    const bool complete = count == n;
    // Only the samples actually read are compared, so the zeros after a cut do not lower the mean
    // here.
    const bool stable = QvoProfileStable(std::span<const uint8_t>(profile).first(count), reference);
    if (!complete) {
      walk.start = at(stable ? j + 1 : j, 0);
      return walk;
    }
    if (!stable) {
      walk.start = at(j, 0);
      walk.ended = true;
      return walk;
    }
  }
}

// Finds the long sides by walking from the middle of the symbol in both directions across the
// scan. side2 lies on the (dy, -dx) side of the scan direction and is refitted as an edge; side1
// lies opposite and is the raw profile where the walk stopped. Fails if either walk meets the
// border before the bars end. endEdge1 must run from the side1 end to the side2 end, because the
// refit takes its inward direction from it.
std::optional<QvoSymbolSides> QvoFindLinearSymbolSides(const QvoLumaView& view, const QvoSegment& scanSegment,
                                                       const QvoSegment& endEdge1, const QvoSegment& endEdge2,
                                                       int length) {
  const QvoPoint centre{(endEdge1.x0 + endEdge2.x0 + endEdge1.x1 + endEdge2.x1 + 2) >> 2,
                        (endEdge1.y0 + endEdge2.y0 + endEdge1.y1 + endEdge2.y1 + 2) >> 2};
  const QvoPoint scanVector = scanSegment.End() - scanSegment.Start();
  QvoSegment reference = scanSegment;
  const int scanAngle = AngleOf(scanVector);
  if (scanAngle == 0 || scanAngle == 90) {
    // An axis-parallel scan says little of the symbol's tilt: take the end edge's perpendicular through the centre.
    const int t = scanAngle + (AngleOf(endEdge1.End() - endEdge1.Start()) + (-90 - scanAngle)) % 180;
    // For a scan at 0 and an end edge at 93 degrees, t is 3. The remainder can be negative and
    // leave t half a turn off, which the sign test after this line puts right.
    QvoPoint half{ImgCosDeg(t) * length / 500, ImgCosDeg(90 - t) * length / 500};
    if (Dot(half, scanVector) < 0) half = -half;
    reference = {centre.x - half.x, centre.y - half.y, centre.x + half.x, centre.y + half.y};
  }
  const QvoPoint r = QvoStepVector(reference.End(), reference.Start());
  // With this choice the profile, which runs across the walk, points along the scan from its
  // middle.
  const QvoPoint firstWay{-r.y, r.x};
  const QvoProfileWalk first =
      QvoWalkWhileProfileStable(view, firstWay, Mid(reference.Start(), reference.End()), length);
  if (!first.ended) return std::nullopt;
  QvoSymbolSides sides;
  sides.side2 = {first.start.x, first.start.y, first.end.x, first.end.y};

  const QvoPoint middle = Mid(sides.side2.Start(), sides.side2.End());
  const QvoPoint edgeDirection = QvoStepVector(endEdge1.Start(), endEdge1.End());
  constexpr int kReferenceReach = 40;
  constexpr int kAngleRange = 20;
  constexpr int kShiftRange = 3;
  // lineB lies 40 steps back into the symbol, so Rising looks for bright ground outside and dark
  // bars inside.
  const QvoSegment refined = QvoAngularEdgeScan(view, {.lineA = middle,
                                                       .lineB = middle - QvoStep(edgeDirection, kReferenceReach),
                                                       .seed = middle,
                                                       .halfLength = length,
                                                       .angleGiven = true,
                                                       .angle = AngleOf(sides.side2.End() - sides.side2.Start()),
                                                       .angleRange = kAngleRange,
                                                       .shiftRange = kShiftRange,
                                                       .side = QvoScanSide::Both,
                                                       .polarity = QvoEdgePolarity::Rising});
  sides.side2 = refined;

  const QvoPoint s2 = QvoStepVector(sides.side2.Start(), sides.side2.End());
  QvoPoint otherWay{-s2.y, s2.x};
  // The refit may have changed the order of the ends of side2, so the second walk is explicitly
  // turned away from the first.
  if (Dot(otherWay, firstWay) > 0) otherWay = -otherWay;
  const QvoProfileWalk second = QvoWalkWhileProfileStable(view, otherWay, centre, length);
  if (!second.ended) return std::nullopt;
  sides.side1 = {second.start.x, second.start.y, second.end.x, second.end.y};
  return sides;
}

// Refits the four sides, each seeded at its middle and shifted along the line to the centre, then
// intersects them again with the corner numbering kept. Rising expects the outside to be brighter
// than the inside. Corners 0-3 and 1-2 are the end edges, 0-1 and 2-3 the long sides.
void QvoRefineQuadEdges(const QvoLumaView& view, QvoQuad& q) {
  constexpr int kAngleRange = 5;
  const QvoPoint centre = (q[0] + q[1] + q[2] + q[3]) / 4;
  const auto refit = [&](QvoPoint from, QvoPoint to, QvoPoint angleVector, uint8_t shift) {
    const QvoPoint middle = Mid(from, to);
    return QvoAngularEdgeScan(view, {.lineA = middle,
                                     .lineB = centre,
                                     .seed = middle,
                                     .halfLength = QvoChebyshev(from, to) / 2,
                                     .angleGiven = true,
                                     .angle = AngleOf(angleVector),
                                     .angleRange = kAngleRange,
                                     .shiftRange = shift,
                                     .side = QvoScanSide::Both,
                                     .polarity = QvoEdgePolarity::Rising});
  };
  const QvoSegment side03 = refit(q[0], q[3], q[3] - q[0], 3);
  const QvoSegment side12 = refit(q[1], q[2], q[2] - q[1], 3);
  // The long sides each start from the angle of the opposite one. q is written after all four
  // fits, so each fit sees the unrefined corners.
  const QvoSegment side23 = refit(q[2], q[3], q[1] - q[0], 2);
  const QvoSegment side01 = refit(q[0], q[1], q[3] - q[2], 2);
  q = {Meet(side03, side01), Meet(side01, side12), Meet(side12, side23), Meet(side23, side03)};
}

// Slides p along the line to b and keeps the position whose 50-sample line towards a has the most
// contrast. Offsets run from -range to range - 1, and p stays where it is if nothing scores.
QvoPoint QvoSlideCorner(const QvoLumaView& view, QvoPoint p, QvoPoint a, QvoPoint b, int range) {
  constexpr int kReach = 50;
  const QvoPoint alongB = QvoStepVector(p, b);
  const QvoPoint towardsA = QvoStepVector(p, a);
  QvoPoint best = p;
  int bestScore = 0;
  for (int t = -range; t < range; ++t) {
    const QvoPoint q = p + QvoStep(alongB, t);
    const int score = QvoEdgeContrast(view, q, q + QvoStep(towardsA, kReach), kReach, 1);
    if (score > bestScore) {
      bestScore = score;
      best = q;
    }
  }
  return best;
}

void QvoSlideCorners(const QvoLumaView& view, QvoQuad& q) {
  constexpr int kRange = 3;
  // Corner, the neighbour it is scored towards, the neighbour it slides towards.
  constexpr std::array<std::array<int, 3>, 8> kSlides{{
      {0, 1, 3},
      {3, 2, 0},
      {1, 0, 2},
      {2, 3, 1},
      {1, 2, 0},
      {2, 1, 3},
      {0, 3, 1},
      {3, 0, 2},
  }};
  // The corners change in place, so later slides use those already moved and the order of the
  // table affects the result. The first four rows move corners along the end edges to fit the long
  // sides, the last four along the long sides to fit the end edges.
  for (const auto& [corner, towards, along] : kSlides)
    q[corner] = QvoSlideCorner(view, q[corner], q[towards], q[along], kRange);
}

// A negative dot product means that the two corners lie in opposite directions from the middle of
// the end edge. A corner exactly on the middle gives 0 and fails.
bool QvoEndEdgesSpanCorners(const QvoSegment& endEdge1, const QvoSegment& endEdge2, const QvoQuad& c) {
  const QvoPoint m1 = Mid(endEdge1.Start(), endEdge1.End());
  const QvoPoint m2 = Mid(endEdge2.Start(), endEdge2.End());
  return Dot(c[0] - m1, c[3] - m1) < 0 && Dot(c[2] - m2, c[1] - m2) < 0;
}

// The corners come back with 0 and 2 on the first bar and 1 and 3 on the last, 0 and 1 on the (dy,
// -dx) side of the scan.
std::optional<QvoQuad> QvoLinearResultCorners(const QvoLumaView& view, const QvoSegment& scanSegment) {
  constexpr int kEndHalfLength = 20;
  constexpr int kEndAngleRange = 40;
  constexpr int kEndShift = 2;
  const QvoPoint a = scanSegment.Start();
  const QvoPoint b = scanSegment.End();
  const QvoPoint d = QvoStepVector(a, b);
  // Each call scans inwards from its own end of the segment, and with useNormal Falling means
  // darker towards the inside.
  const auto endEdge = [&](QvoPoint from, QvoPoint to) {
    return QvoAngularEdgeScan(view, {.lineA = from,
                                     .lineB = to,
                                     .seed = from,
                                     .halfLength = kEndHalfLength,
                                     .angleRange = kEndAngleRange,
                                     .shiftRange = kEndShift,
                                     .side = QvoScanSide::Both,
                                     .useNormal = true,
                                     .polarity = QvoEdgePolarity::Falling});
  };
  QvoSegment e1 = endEdge(a, b);
  // Makes e1 end on the (dy, -dx) side, as QvoFindLinearSymbolSides needs.
  if (Dot(e1.End() - e1.Start(), {-d.y, d.x}) > 0) e1 = {e1.x1, e1.y1, e1.x0, e1.y0};
  const QvoSegment e2 = endEdge(b, a);
  // e1's start and e2's end lie on the same side of the scan, because e2 is scanned the opposite
  // way. A symbol 200 pixels wide gives profiles of 50 samples; below 4 the length is 0 and the
  // side search fails.
  const int length = QvoChebyshev(e1.Start(), e2.End()) / 4;
  const auto sides = QvoFindLinearSymbolSides(view, scanSegment, e1, e2, length);
  if (!sides) return std::nullopt;
  QvoQuad c{Meet(e1, sides->side1), Meet(e2, sides->side1), Meet(e2, sides->side2), Meet(e1, sides->side2)};
  if (!QvoEndEdgesSpanCorners(e1, e2, c)) return std::nullopt;
  QvoRefineQuadEdges(view, c);
  QvoSlideCorners(view, c);
  if (!std::all_of(c.begin(), c.end(), [&](QvoPoint p) { return QvoInsideView(p.x, p.y, view); })) return std::nullopt;
  // Inside this function c goes round the quad; here it is put into the order of pairs per bar.
  return QvoQuad{c[3], c[2], c[0], c[1]};
}

// Puts the two corners furthest along d into slots 1 and 2 and the other two into 0 and 3, so the
// slots go round the quad. The ranking uses the direction from the centre, not the distance. The
// two Cross tests then settle the order within each pair.
void QvoOrderCornersAlong(QvoQuad& corners, QvoPoint d) {
  const QvoPoint centre = (corners[0] + corners[1] + corners[2] + corners[3]) / 4;
  std::array<int, 4> order{0, 1, 2, 3};
  std::array<int64_t, 4> along{};
  for (int i = 0; i < 4; ++i) along[i] = Dot(QvoStepVector(centre, corners[i]), d);
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return along[x] > along[y]; });
  QvoQuad sorted{corners[order[3]], corners[order[0]], corners[order[1]], corners[order[2]]};
  if (Cross(d, sorted[2] - sorted[1]) < 0) std::swap(sorted[1], sorted[2]);
  if (Cross(d, sorted[3] - sorted[0]) < 0) std::swap(sorted[0], sorted[3]);
  corners = sorted;
}

namespace {

// Lens fall-off: the gain by city-block distance from the image centre, shifted to 33 steps; 128 is a gain of 1.
constexpr std::array<uint8_t, 33> kRadialGain{128, 128, 128, 127, 125, 124, 123, 121, 119, 117, 114,
                                              112, 109, 105, 102, 99,  94,  90,  85,  81,  75,  71,
                                              71,  71,  65,  65,  65,  65,  65,  65,  65,  65,  65};

// Five taps two pixels apart, 1 4 6 4 1 in sixteenths, border pixels repeated; the result in sixteenths of a grey.
std::vector<int> SmoothWide(const QvoLumaView& view) {
  // The weights add up to 16. The first pass keeps its sums unrounded, and the second divides
  // once: a flat grey of 100 gives 1600, then 25600, and (25600 + 8) >> 4 is 1600 again.
  constexpr std::array<int, 5> kTaps{1, 4, 6, 4, 1};
  const int w = view.width, h = view.height;
  std::vector<int> rows(static_cast<size_t>(w) * h), both(rows.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int i = 0; i < 5; ++i) sum += kTaps[i] * view.At(std::clamp(x + 2 * (i - 2), 0, w - 1), y);
      rows[static_cast<size_t>(y) * w + x] = sum;  // sixteenths
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int i = 0; i < 5; ++i)
        sum += kTaps[i] * rows[static_cast<size_t>(std::clamp(y + 2 * (i - 2), 0, h - 1)) * w + x];
      both[static_cast<size_t>(y) * w + x] = (sum + 8) >> 4;
    }
  }
  return both;
}

}  // namespace

// Binarises the full image into packed, which must hold at least width times height bytes, then
// runs the finder callbacks and picks four centres. The working image is set to the full image and
// stays so on return, also when no symbol is found.
std::optional<QvoSquareSymbol> QvoLocateSquareSymbol(QvoImageFrames& frames, const QvoSegment& scan,
                                                     std::span<uint8_t> packed, const QvoSquareFinderSearch& search) {
  const int w = frames.fullWidth, h = frames.fullHeight;
  const size_t area = static_cast<size_t>(w) * h;
  if (area == 0 || packed.size() < area || !search.findFinders || !search.locate) return std::nullopt;
  frames.workPixels = frames.fullPixels;
  frames.workWidth = frames.fullWidth;
  frames.workHeight = frames.fullHeight;
  frames.scaleMode = QvoScaleMode::Copy;
  frames.cropOffset = {};
  const QvoLumaView view = frames.Full();
  const QvoPoint d = QvoStepVector(scan.Start(), scan.End());
  // The threshold line starts ten steps before the scan's first point.
  const int t = QvoLineMidThreshold(frames, frames.workPixels, scan.x0 - QvoStep(d, 10).x, scan.y0 - QvoStep(d, 10).y,
                                    std::max(std::abs(scan.x1 - scan.x0), std::abs(scan.y1 - scan.y0)), d);
  // Scales the distance to the gain table: at 1280 by 960 the half sum 1120 gives 35 at shift 5,
  // so shift 6 is used and gives 17.
  int shift = 5;
  while ((((w + h) >> 1) >> shift) > 33) ++shift;
  const auto gain = [&](int x, int y) {
    return kRadialGain[std::min(32, (std::abs(x - w / 2) + std::abs(y - h / 2)) >> shift)];
  };
  const int midGain = gain((scan.x0 + scan.x1) / 2, (scan.y0 + scan.y1) / 2);
  // Divides the fall-off at the scan's middle out of the threshold, so that multiplying by the
  // local gain restores it there. With t = 100 and a gain of 102, base is 125 - 5 = 120, and (102
  // * 120) >> 7 gives 95.
  const int base = (midGain == 0 ? 0 : t * 128 / midGain) - 5;
  const std::vector<int> smoothed = SmoothWide(view);
  std::vector<uint8_t> level(area);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      // The level is the mean of the smoothed local grey and the threshold scaled for fall-off:
      // 100 and 95 give 97.
      level[i] = static_cast<uint8_t>(std::clamp((((smoothed[i] + 8) >> 4) + ((gain(x, y) * base) >> 7)) / 2, 0, 255));
    }
  }
  ImgPackHalfPixels(std::span(frames.fullPixels, area), level, w, h, packed);
  frames.SetBinaryFrame(packed.data());
  // The callbacks take no arguments, so the binary frame must be set before them, and locate runs
  // only after more than two finders were reported.
  if (search.findFinders() <= 2) return std::nullopt;
  const auto lists = search.locate();
  if (std::any_of(lists.begin(), lists.end(), [](const auto& list) { return list.empty(); })) return std::nullopt;
  const std::array<QvoPoint, 3> centres{lists[0][0], lists[1][0], lists[2][0]};
  std::optional<QvoPoint> fourth;
  size_t longest = 0;
  for (const auto& list : lists) longest = std::max(longest, list.size());
  // Takes the fourth centre rank by rank across the lists, skipping points already used. With
  // lists A B, B and C D the centres are A, B, C; at rank 1 the repeated B is skipped and D is
  // taken.
  for (size_t k = 1; k < longest && !fourth; ++k) {
    for (const auto& list : lists) {
      if (k < list.size() && std::find(centres.begin(), centres.end(), list[k]) == centres.end()) {
        fourth = list[k];
        break;
      }
    }
  }
  if (!fourth) return std::nullopt;
  QvoQuad slots{centres[0], centres[1], centres[2], *fourth};
  QvoOrderCornersAlong(slots, d);
  const auto half = [](QvoPoint p) { return QvoPoint{p.x / 2, p.y / 2}; };
  // The centres are halved back from half-pixel to pixel coordinates. Swapping the last two slots
  // puts 0 and 2 at the start of the scan direction and 1 and 3 at its end, as for linear symbols.
  return QvoSquareSymbol{{half(slots[0]), half(slots[1]), half(slots[3]), half(slots[2])}, t};
}

}  // namespace kestro
