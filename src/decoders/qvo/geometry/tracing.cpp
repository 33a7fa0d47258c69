/*
 * Follows straight lines through an image to find where the pixel class changes, and fits lines to
 * the borders of the working image. The grey walks classify each pixel against a threshold, while
 * the binary walks, sampling and centring read the binary frame. A walk computes its k-th point
 * from the start rather than from the point before, so rounding does not add up. Centring counts
 * equal pixels both ways from a point and takes the middle of the two boundaries, then repeats
 * this across the first direction. Nothing is kept between calls.
 */
#include "decoders/qvo/geometry/tracing.h"

#include <algorithm>
#include <cstdlib>

#include "decoders/qvo/geometry/pixels.h"

namespace kestro {
namespace {

constexpr QvoPoint Perpendicular(QvoPoint d) { return {d.y, -d.x}; }

int ClassAt(const QvoImageFrames& frames, const uint8_t* pixels, QvoPoint p, int threshold) {
  return QvoThresholdPixel(frames, pixels, p.x, p.y, threshold);
}
// QvoBinaryPixel takes the row first, so y goes before x here, unlike in ClassAt.
int BinaryAt(const QvoImageFrames& frames, QvoPoint p) { return QvoBinaryPixel(frames, p.y, p.x); }

// The first point along d (truncated walk) not of the given class, at most limit steps out.
struct Count {
  QvoPoint boundary;
  int same = 0;
};
// The pixel at p is neither tested nor counted. When all limit samples match, same equals limit
// and boundary is the untested point limit + 1 steps out.
Count CountSame(const QvoImageFrames& frames, QvoPoint p, QvoPoint d, int cls, int limit) {
  int k = 1;
  while (k <= limit && BinaryAt(frames, p + QvoStep(d, k)) == cls) ++k;
  return {p + QvoStep(d, k), k - 1};
}
// The same bounded by the image instead of a limit: an outside point ends the count.
Count CountSameInside(const QvoImageFrames& frames, QvoPoint p, QvoPoint d, int cls) {
  int k = 1;
  // Only a change of class or the image border ends this loop, so d must not be zero;
  // QvoRunCentreAlong rejects that before calling.
  for (;; ++k) {
    const QvoPoint q = p + QvoStep(d, k);
    if (!QvoPointInImage(frames, q) || BinaryAt(frames, q) != cls) break;
  }
  return {p + QvoStep(d, k), k - 1};
}

// Tests overlapping pairs of samples. With light wanted, the samples dark, light, light from step
// 1 on end at step 2 with steps = 2. Leaving the image gives steps = limit, while running out of
// steps gives limit - 1 (for a limit of 2 or more), the same as a pair found at the very last
// step.
QvoWalk WalkUntilPair(const QvoImageFrames& frames, QvoPoint start, QvoPoint d, int limit, int wanted) {
  const auto at = [&](int k) { return start + QvoStepRounded(d, k); };
  if (d == QvoPoint{}) return {{}, limit};
  int previous = BinaryAt(frames, at(1));
  if (previous == kQvoOutside) return {{}, limit};
  for (int k = 2;; ++k) {
    const int sample = BinaryAt(frames, at(k));
    if (previous == wanted && sample == wanted) return {at(k - 1), k - 1};
    if (sample == kQvoOutside) return {at(k - 1), limit};
    if (k >= limit) return {at(k - 1), k - 1};
    previous = sample;
  }
}

// Clips y = (c + s x) / 1024 to the working image, left end first.
QvoSegment ClipLine(const QvoImageFrames& frames, int64_t c, int64_t s) {
  const int64_t width = frames.workWidth;
  const int64_t height = frames.workHeight;
  // An end above or below the image is moved to the first or last row by solving the line for x,
  // with s / 2 added for rounding. For 100 x 50 pixels, c = -10240 and s = 1024, the left end (0,
  // -10) becomes (10, 0) and the right end (99, 89) becomes (59, 49). A slope of 0 must come with
  // a row inside the image, since the solving divides by s.
  const auto clip = [&](int64_t x, int64_t y) -> QvoPoint {
    if (y < 0) return {static_cast<int32_t>((s / 2 - c) / s), 0};
    if (y >= height)
      return {static_cast<int32_t>(((height - 1) * 1024 - c + s / 2) / s), static_cast<int32_t>(height - 1)};
    return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
  };
  const QvoPoint left = clip(0, (c + 512) >> 10);
  const QvoPoint right = clip(width - 1, (c + (width - 1) * s + 512) >> 10);
  return {left.x, left.y, right.x, right.y};
}

}  // namespace

int QvoLineMidThreshold(const QvoImageFrames& frames, const uint8_t* pixels, int x, int y, int steps, QvoPoint d) {
  // Starting from the opposite extremes gives (0 + 255 + 1) >> 1 = 128 when no sample counts.
  int high = 0;
  int low = 255;
  const QvoPoint start{x, y};
  // The first sample is taken even when steps is 1 or less.
  for (int k = 1; k == 1 || k < steps; ++k) {
    const QvoPoint p = start + QvoStep(d, k);
    if (QvoOutsideWorkingImage(frames, p.x, p.y)) break;
    const int grey = pixels[p.y * frames.workWidth + p.x];
    if (grey == 0 || grey == 255) continue;
    high = std::max(high, grey);
    low = std::min(low, grey);
  }
  return (high + low + 1) >> 1;
}

QvoRun QvoRunEnd(const QvoImageFrames& frames, const uint8_t* pixels, int x, int y, int threshold, QvoPoint d) {
  const QvoPoint start{x, y};
  if (d == QvoPoint{}) return {start, 0};
  const int cls = ClassAt(frames, pixels, start, threshold);
  // A light run therefore reports at least one step, while a dark run may end on its start with 0.
  int k = cls == kQvoLight ? 2 : 1;
  const auto inner = [&](QvoPoint p) {
    // Column 0 and row 0 end the run, but the last column and row still belong to it.
    return p.x >= 1 && p.x < frames.workWidth && p.y >= 1 && p.y < frames.workHeight;
  };
  while (cls != kQvoOutside) {
    const QvoPoint p = start + QvoStep(d, k);
    if (ClassAt(frames, pixels, p, threshold) != cls || !inner(p)) break;
    ++k;
  }
  return {start + QvoStep(d, k - 1), k - 1};
}

// The result is at most limit - 2 steps for a limit of 3 or more: with 10, k stops at 9 and 8 is
// returned. Without the border test the run may end on column 0 or row 0.
QvoRun QvoRunEndLimited(const QvoImageFrames& frames, const uint8_t* pixels, int x, int y, int threshold, QvoPoint d,
                        uint16_t limit) {
  const QvoPoint start{x, y};
  const int cls = ClassAt(frames, pixels, start, threshold);
  if (cls == kQvoOutside || d == QvoPoint{}) return {start, 0};
  int k = cls == kQvoLight ? 2 : 1;
  while (k + 1 < limit && ClassAt(frames, pixels, start + QvoStep(d, k), threshold) == cls) ++k;
  return {start + QvoStep(d, k - 1), k - 1};
}

QvoRun QvoRunBoundary(const QvoImageFrames& frames, const uint8_t* pixels, int x, int y, int threshold, QvoPoint d) {
  const QvoPoint start{x, y};
  const int cls = ClassAt(frames, pixels, start, threshold);
  if (cls == kQvoOutside || d == QvoPoint{}) return {start, 0};
  // No bound is needed: a nonzero d leaves the image in the end, and outside differs from the
  // start's class.
  for (int k = 1;; ++k) {
    const QvoPoint p = start + QvoStep(d, k);
    if (ClassAt(frames, pixels, p, threshold) != cls) return {p, k - 1};
  }
}

int QvoSampleLine(const QvoImageFrames& frames, QvoPoint p0, QvoPoint p1, std::span<uint8_t> out) {
  const bool xMajor = std::abs(p1.x - p0.x) > std::abs(p1.y - p0.y);
  const int major0 = xMajor ? p0.x : p0.y;
  const int extent = (xMajor ? p1.x : p1.y) - major0;
  const int minor0 = xMajor ? p0.y : p0.x;
  const int minorExtent = (xMajor ? p1.y : p1.x) - minor0;
  // Ties make y the major axis, so a zero extent means that both points coincide; this also guards
  // the division below.
  if (extent == 0) return 0;
  const int sign = extent > 0 ? 1 : -1;
  const int length = std::abs(extent);
  // The major axis moves one pixel per sample and the minor one in 1/2048 pixel. From (0, 0) to
  // (4, 2) the step is 1024, so sample 3 lies at 3072 >> 11 = 1, the point (3, 1).
  const int64_t minorStep = (int64_t{minorExtent} << 11) / length;
  const auto at = [&](int i) {
    const int major = major0 + sign * i;
    const int minor = static_cast<int>(((int64_t{minor0} << 11) + i * minorStep) >> 11);
    return xMajor ? QvoPoint{major, minor} : QvoPoint{minor, major};
  };
  int i = 0;
  while (i < length - 1 && !QvoPointInImage(frames, at(i))) ++i;
  const size_t capacity = std::min<size_t>(out.size(), frames.maxRunLength);
  size_t written = 0;
  for (; i < length && written < capacity; ++i) {
    const int sample = BinaryAt(frames, at(i));
    if (sample == kQvoOutside) break;
    out[written++] = static_cast<uint8_t>(sample);
  }
  return static_cast<int>(written);
}

// A sample unlike both neighbours is overwritten only if two equal samples lie on at least one
// side, so 0 0 1 0 1 1 becomes 0 0 0 0 1 1 while a strictly alternating stretch stays. Earlier
// samples are already cleaned when later ones are judged. The two samples at each end never
// change, nor does a line longer than the maximum run length.
void QvoDespeckleLine(const QvoImageFrames& frames, std::span<uint8_t> samples) {
  const int n = static_cast<int>(samples.size());
  if (n > frames.maxRunLength) return;
  auto& s = samples;
  for (int i = 2; i < n - 2; ++i) {
    if (s[i] != s[i - 1] && s[i] != s[i + 1] && (s[i + 2] == s[i + 1] || s[i - 2] == s[i - 1])) s[i] = s[i + 1];
  }
}

QvoWalk QvoWalkUntilSet(const QvoImageFrames& frames, QvoPoint start, QvoPoint d, int limit) {
  return WalkUntilPair(frames, start, d, limit, kQvoLight);
}
QvoWalk QvoWalkUntilClear(const QvoImageFrames& frames, QvoPoint start, QvoPoint d, int limit) {
  return WalkUntilPair(frames, start, d, limit, kQvoDark);
}

QvoColourFind QvoSegmentFindColour(const QvoImageFrames& frames, QvoPoint p0, QvoPoint p1, bool wantDark) {
  const int wanted = wantDark ? kQvoDark : kQvoLight;
  const QvoPoint d = QvoStepVector(p0, p1);
  const bool xMajor = std::abs(d.x) > std::abs(d.y);
  int previous = BinaryAt(frames, p0);
  // A start outside the image counts as dark, so a search for dark can succeed on the first step.
  if (previous == kQvoOutside) previous = kQvoDark;
  QvoColourFind find;
  const QvoPoint base{p0.x * kQvoOnePixel, p0.y * kQvoOnePixel};
  int k = 1;
  // Past the maximum run length the answer is 0 whatever is found, so the walk need go no farther.
  for (; k <= frames.maxRunLength + 1; ++k) {
    const QvoPoint p{(base.x + k * d.x) >> kQvoDirectionBits, (base.y + k * d.y) >> kQvoDirectionBits};
    const int sample = BinaryAt(frames, p);
    if (sample == kQvoOutside) break;
    if (sample == wanted && previous == wanted) {
      find.found = true;
      find.point = p;
      break;
    }
    // The end is recognised by its major coordinate alone, after its sample has been tested.
    if ((xMajor ? p.x : p.y) == (xMajor ? p1.x : p1.y)) break;
    previous = sample;
  }
  // With a maximum of 100, a pair completed at k = 101 reports 100, and a walk that runs out
  // leaves k = 102 and reports 0. A pair completed at k = 1 also reports 0, so callers must read
  // found.
  find.steps = k - 1 > frames.maxRunLength ? 0 : k - 1;
  return find;
}

void QvoCentreInBlob(const QvoImageFrames& frames, QvoPoint& p, bool light) {
  const int colour = light ? kQvoLight : kQvoDark;
  const auto rowCentre = [&](int row, int col) {
    // Both scans stop one past the run, or at column 0 on the left: columns 4 to 8 give (3 + 9) >>
    // 1 = 6. A pixel of the other colour leaves the coordinate as it was.
    int left = col;
    while (left >= 1 && QvoBinaryPixel(frames, row, left) == colour) --left;
    int right = col;
    while (right < frames.binaryWidth && QvoBinaryPixel(frames, row, right) == colour) ++right;
    return (left + right) >> 1;
  };
  const auto columnCentre = [&](int row, int col) {
    int up = row;
    while (up >= 1 && QvoBinaryPixel(frames, up, col) == colour) --up;
    int down = row;
    while (down < frames.binaryHeight && QvoBinaryPixel(frames, down, col) == colour) ++down;
    return (up + down) >> 1;
  };
  // Each pass starts from the coordinate just updated. The row is measured again because the
  // column pass may have moved to a row with a different extent.
  p.x = rowCentre(p.y, p.x);
  p.y = columnCentre(p.y, p.x);
  p.x = rowCentre(p.y, p.x);
}

bool QvoCentreInRun(const QvoImageFrames& frames, QvoPoint& p, QvoPoint d, int expected) {
  if (d == QvoPoint{}) return false;
  const int cls = BinaryAt(frames, p) != 0 ? kQvoLight : kQvoDark;
  const int limit = 2 * expected;
  // The counts leave out the start pixel. For expected = 7 the slack is 4, so sums from 3 to 11
  // pass.
  const int slack = (expected + 2) >> 1;
  const Count forward = CountSame(frames, p, d, cls, limit);
  const Count backward = CountSame(frames, p, -d, cls, limit);
  if (std::abs(forward.same + backward.same - expected) > slack) return false;
  // The boundaries lie one step past the run on either side, so their midpoint is its centre. p
  // itself is written only after the run across has passed too.
  const QvoPoint centre = QvoMidpoint(forward.boundary, backward.boundary);
  const Count side1 = CountSame(frames, centre, Perpendicular(d), cls, limit);
  const Count side2 = CountSame(frames, centre, -Perpendicular(d), cls, limit);
  if (std::abs(side1.same + side2.same - expected) > slack) return false;
  p = QvoMidpoint(side1.boundary, side2.boundary);
  return true;
}

std::optional<QvoRunCentre> QvoRunCentreAlong(const QvoImageFrames& frames, QvoPoint p, QvoPoint d, int expected) {
  if (d == QvoPoint{}) return std::nullopt;
  const int cls = BinaryAt(frames, p);
  const Count forward = CountSameInside(frames, p, d, cls);
  const Count backward = CountSameInside(frames, p, -d, cls);
  if (std::abs(forward.same + backward.same - expected) > (expected + 2) >> 1) return std::nullopt;
  QvoRunCentre run{QvoMidpoint(forward.boundary, backward.boundary)};
  const QvoPoint across{-d.y, d.x};
  const Count side1 = CountSameInside(frames, run.centre, across, cls);
  const Count side2 = CountSameInside(frames, run.centre, -across, cls);
  // Unlike the sum tested above, this width includes the centre pixel. For expected = 7 only 7 to
  // 9 refine the point; otherwise the centre along d is still returned, with refined false.
  const int width = side1.same + side2.same + 1;
  if (width >= expected && width <= expected + 2) {
    run.centre = QvoMidpoint(side1.boundary, side2.boundary);
    run.refined = true;
  }
  return run;
}

std::optional<QvoSegment> QvoLineThroughImage(const QvoImageFrames& frames, int x, int y, int slope) {
  if (QvoOutsideWorkingImage(frames, x, y)) return std::nullopt;
  return ClipLine(frames, int64_t{1024} * y - int64_t{slope} * x, slope);
}

QvoSegment QvoSegmentAcrossImage(const QvoImageFrames& frames, const QvoSegment& segment) {
  const int x0 = segment.x0, y0 = segment.y0, x1 = segment.x1, y1 = segment.y1;
  if (x0 != x1 && y0 != y1) {
    // Within about 3 degrees of a diagonal the line snaps onto it.
    constexpr int kSnapLow = 921;
    constexpr int kSnapHigh = 1139;
    // The bisector's slope is the negative inverse of the segment's. For (0, 0) to (10, 20), s =
    // -512 and c = 10240 + 2560 = 12800, which gives y = 10 at the midpoint's x = 5.
    int64_t s = (int64_t{x0 - x1} << 10) / (y1 - y0);
    if (s >= kSnapLow && s <= kSnapHigh) s = 1024;
    if (s <= -kSnapLow && s >= -kSnapHigh) s = -1024;
    const int64_t c = 512 * int64_t{y0 + y1} - s * (x0 + x1) / 2;
    return ClipLine(frames, c, s);
  }
  // The bisector of a horizontal segment is vertical and has no finite slope, so it is built
  // directly.
  if (y0 == y1 && x0 != x1) {
    const int x = (x0 + x1) >> 1;
    return {x, 0, x, frames.workHeight - 1};
  }
  if (x0 == x1 && y0 != y1) {
    const int y = (y0 + y1) >> 1;
    return {0, y, frames.workWidth - 1, y};
  }
  // Both ends coincide, so there is no direction and the point itself is returned.
  return {x0, y1, x0, y1};
}

void QvoExtendSegmentToImage(const QvoImageFrames& frames, QvoSegment& segment, bool keepDirection) {
  // Read before the ends are overwritten below.
  const bool leftwards = segment.x1 < segment.x0;
  // A vertical segment would divide by zero below. It keeps its up or down sense whatever
  // keepDirection says.
  if (segment.x0 == segment.x1) {
    const int bottom = frames.workHeight - 1;
    const bool down = segment.y1 >= segment.y0;
    segment.y0 = down ? 0 : bottom;
    segment.y1 = down ? bottom : 0;
    return;
  }
  const int dx = segment.x1 - segment.x0;
  const int slope = static_cast<int>((int64_t{segment.y1 - segment.y0} * 1024 + dx / 2) / dx);
  const auto line =
      QvoLineThroughImage(frames, (segment.x0 + segment.x1 + 1) >> 1, (segment.y0 + segment.y1 + 1) >> 1, slope);
  // The segment stays unchanged when its midpoint lies outside the working image.
  if (!line) return;
  segment.x0 = line->x0;
  segment.y0 = line->y0;
  segment.x1 = line->x1;
  segment.y1 = line->y1;
  // The clipped line comes left end first, so a segment that ran leftwards has its ends swapped
  // back.
  if (keepDirection && leftwards) {
    std::swap(segment.x0, segment.x1);
    std::swap(segment.y0, segment.y1);
  }
}

}  // namespace kestro
