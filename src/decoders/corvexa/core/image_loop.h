// One image request: preparing the image and running the search that the decode mode selects.
#pragma once

#include "decoders/corvexa/corvexa.h"

namespace kestro {

// Pixels on the shorter side. A smaller image is searched along lines only.
inline constexpr int kCvxSmallestAreaSide = 33;

void CvxImageLoop(CorvexaContext& ctx, const CvxImage& request);

// From the current image's centre, which it first brings inside the image, and the aim window.
void CvxSetAimPoint(CorvexaContext& ctx);

// The aim window in percent of the current image, turned as the image is.
Rect CvxAimWindowPercent(const CorvexaContext& ctx);

}  // namespace kestro
