// The corners of a decoded linear symbol measured in the full grey image: walks along its first and last bar from
// the ends of the scan segment, with thresholds from short lines across the bars.
#pragma once

#include <cstdint>
#include <optional>

#include "decoders/qvo/geometry/frames.h"
#include "decoders/qvo/geometry/lines.h"

namespace kestro {

// From a corner estimate p, walks along the bar (u points away from the end sought) probing across it along the
// scan direction d, and answers where the bar ends. length is the symbol's reference length. The working image must
// be the full image.
std::optional<QvoPoint> QvoFollowBarToEnd(const QvoImageFrames& frames, QvoPoint p, QvoPoint d, QvoPoint u, int length);
// The variant for the corners at the far end of the scan, which first measures the bar's width.
std::optional<QvoPoint> QvoFollowBarToEndFar(const QvoImageFrames& frames, QvoPoint p, QvoPoint d, QvoPoint u,
                                             int length);

struct QvoOutlineRefinement {
  bool found = false;     // all four bar ends were found
  bool replaced = false;  // and all lay inside, so the outline's corners were rewritten
};
// Moves the four outline corners (0 and 1 along the first side, 2 and 3 along the second) to the bar ends, in full
// image coordinates.
QvoOutlineRefinement QvoRefineOutlineCorners(QvoImageFrames& frames, QvoQuad& outline);

// The four corners of the symbol crossed by a scan segment in the full image: 0 and 2 the first bar's ends, 1 and 3
// the last bar's, corners 0 and 1 on the (dy, -dx) side of the scan.
std::optional<QvoQuad> QvoSegmentCornersGrey(QvoImageFrames& frames, const QvoSegment& scan);

}  // namespace kestro
