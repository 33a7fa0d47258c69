// Keeping points and lines inside the current image. Coordinates have the context's fraction bits.
#pragma once

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

struct CorvexaContext;

// Moves p into the box along the line to `towards`. A line that misses the box is clamped onto it all the same.
CvxPoint CvxClipPoint(CvxPoint p, CvxPoint towards, const Rect& box);

// CvxClipPoint with the image less its border.
CvxPoint CvxClipLineToImage(const CorvexaContext& ctx, CvxPoint p, CvxPoint towards);

// Where the line that comes from `from` leaves the image beyond p; p itself when it does not.
CvxPoint CvxExtendToBorder(const CorvexaContext& ctx, CvxPoint p, CvxPoint from);

// Whether p keeps `margin` pixels from every side.
bool CvxInImageMargin(const CorvexaContext& ctx, CvxPoint p, int margin);

}  // namespace kestro
