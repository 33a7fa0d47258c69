// Reading one line across the bars at a point of the image. All coordinates are whole pixels.
#pragma once

#include <optional>

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

struct CorvexaContext;

// From border to border; the direction may have any length. A line that fails is tried in up to two other ways.
void CvxReadOrientedLine(CorvexaContext& ctx, CvxPoint through, CvxPoint direction);

// Decodes the line just sampled, and follows up a symbol of which it read a piece.
void CvxDecodeLineAndComplete(CorvexaContext& ctx);

// Finds the direction itself.
void CvxReadAtAimPoint(CorvexaContext& ctx, CvxPoint aim);

// A vector across the bars, about 4096 long. Nothing unless the neighbourhood is striped.
std::optional<CvxPoint> CvxBarOrientation(const CorvexaContext& ctx, CvxPoint point);

}  // namespace kestro
