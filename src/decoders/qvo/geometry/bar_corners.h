// The corners of a decoded linear symbol measured in the full grey image: walks along its first and last bar from
// the ends of the scan segment, with thresholds from short lines across the bars.
#pragma once

#include <cstdint>
#include <functional>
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

// The two long sides of a symbol's outline as the line tracker traces them (working-image coordinates), and the
// normal it keeps of the first side.
struct QvoOutlineSides {
  QvoPoint u0, u1;  // first side
  QvoPoint v0, v1;  // second side
  QvoPoint normal;  // (sy, -sx) for the 11-bit direction s of the first side
};
// The line tracker's outline step, run with the working image restored and both trace directions required.
using QvoOutlineStep = std::function<std::optional<QvoOutlineSides>()>;

struct QvoSymbolQuad {
  QvoQuad corners;            // 0 and 2 the first bar's ends on the -n and +n side of the scan, 1 and 3 the last's
  QvoOutlineSides outline{};  // the traced sides in full-image coordinates, when the outline path was taken
  bool fromOutline = false;
};
// The four corners of a decoded linear symbol from its scan segment (full image): from the traced outline unless
// a linked part is being sought, else by walks along the outer edges of the first and last bar.
std::optional<QvoSymbolQuad> QvoLinearSymbolQuad(QvoImageFrames& frames, const QvoSegment& scan, bool linkedPart,
                                                 const QvoOutlineStep& traceOutline);

}  // namespace kestro
