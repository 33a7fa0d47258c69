// Walks along 11-bit directions that watch the pixel class change: on the thresholded grey working image, on the
// binary frame, and the lines drawn across the working image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "decoders/qvo/geometry/frames.h"
#include "decoders/qvo/geometry/pixels.h"

namespace kestro {

// Grey working image (pixels has rows of the working width; classes are those of QvoThresholdPixel).

// (max + min + 1) / 2 of the greys at k = 1 .. steps - 1 along d, up to the image border, ignoring pure 0 and 255;
// 128 when no sample counts.
int QvoLineMidThreshold(const QvoImageFrames& frames, const uint8_t* pixels, int x, int y, int steps, QvoPoint d);

struct QvoRun {
  QvoPoint end;   // the last point of the run, or the first point past it for a boundary
  int steps = 0;  // samples in the run
};
// The last point of the run of the start pixel's class, kept one pixel inside the border. The first step of a light
// run is taken without testing.
QvoRun QvoRunEnd(const QvoImageFrames& frames, const uint8_t* pixels, int x, int y, int threshold, QvoPoint d);
// The same ended by a step limit instead of the border test.
QvoRun QvoRunEndLimited(const QvoImageFrames& frames, const uint8_t* pixels, int x, int y, int threshold, QvoPoint d,
                        uint16_t limit);
// The first point whose class differs from the start's (outside differs), and the equal samples before it.
QvoRun QvoRunBoundary(const QvoImageFrames& frames, const uint8_t* pixels, int x, int y, int threshold, QvoPoint d);

// The grey working image seen through thresholds: a point's class, and the runs and mid thresholds from it.
struct QvoGreyView {
  const QvoImageFrames& frames;
  const uint8_t* pixels() const { return frames.workPixels; }
  int Class(QvoPoint p, int t) const { return QvoThresholdPixel(frames, pixels(), p.x, p.y, t); }
  bool Dark(QvoPoint p, int t) const { return Class(p, t) == kQvoDark; }
  bool StrictlyInside(QvoPoint p) const {
    return p.x > 0 && p.x < frames.workWidth && p.y > 0 && p.y < frames.workHeight;
  }
  int Mid(QvoPoint from, QvoPoint d, int steps) const {
    return QvoLineMidThreshold(frames, pixels(), from.x, from.y, steps, d);
  }
  QvoRun End(QvoPoint from, QvoPoint d, int t) const { return QvoRunEnd(frames, pixels(), from.x, from.y, t, d); }
  QvoRun Boundary(QvoPoint from, QvoPoint d, int t) const {
    return QvoRunBoundary(frames, pixels(), from.x, from.y, t, d);
  }
};

// Binary frame.

// Binary samples from p0 towards p1 (p1 itself excluded), starting at the first point inside the image, until the
// image ends or the maximum run length is written. Returns the number written.
int QvoSampleLine(const QvoImageFrames& frames, QvoPoint p0, QvoPoint p1, std::span<uint8_t> out);
// Removes single-sample spikes in place.
void QvoDespeckleLine(const QvoImageFrames& frames, std::span<uint8_t> samples);

struct QvoWalk {
  QvoPoint end;
  int steps = 0;  // the index of the first of the pair, or the step limit when the walk left the image
};
// Rounded walk to the first of two consecutive light (or, for Clear, dark) samples.
QvoWalk QvoWalkUntilSet(const QvoImageFrames& frames, QvoPoint start, QvoPoint d, int limit);
QvoWalk QvoWalkUntilClear(const QvoImageFrames& frames, QvoPoint start, QvoPoint d, int limit);

struct QvoColourFind {
  QvoPoint point;  // the second of the two samples, (0, 0) when not found
  bool found = false;
  int steps = 0;  // before the stopping sample; 0 when more than the maximum run length
};
QvoColourFind QvoSegmentFindColour(const QvoImageFrames& frames, QvoPoint p0, QvoPoint p1, bool wantDark);

// Moves a point to the centre of its blob of one colour: its row's run, its column's run, then its row's again.
void QvoCentreInBlob(const QvoImageFrames& frames, QvoPoint& p, bool light);
// Centres a point in its run along d and then across it; false, the point kept, when a run's length is not about
// the expected one.
bool QvoCentreInRun(const QvoImageFrames& frames, QvoPoint& p, QvoPoint d, int expected);
struct QvoRunCentre {
  QvoPoint centre;
  bool refined = false;  // also centred across the run
};
std::optional<QvoRunCentre> QvoRunCentreAlong(const QvoImageFrames& frames, QvoPoint p, QvoPoint d, int expected);

// Lines across the working image; slopes in 1/1024.

// The line through (x, y) with the slope, from its left end to its right end; none when the point is outside.
std::optional<QvoSegment> QvoLineThroughImage(const QvoImageFrames& frames, int x, int y, int slope);
// The perpendicular bisector of a segment across the image; near-diagonal slopes snap to 45 degrees.
QvoSegment QvoSegmentAcrossImage(const QvoImageFrames& frames, const QvoSegment& segment);
// The segment extended to the image borders along its own direction, left to right unless the direction is kept.
void QvoExtendSegmentToImage(const QvoImageFrames& frames, QvoSegment& segment, bool keepDirection);

}  // namespace kestro
