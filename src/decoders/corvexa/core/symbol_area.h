// The area that the symbol in hand covers, from ctx.outline.
#pragma once

#include "imaging/geometry.h"

namespace kestro {

struct CorvexaContext;

// Marks the area, a module wider all round, as visited, so that the search does not try it again in this image.
void CvxMaskSymbolArea(CorvexaContext& ctx);

// Sets ctx.result.offCentre: with an aim window 1 when the symbol misses it; without, how far it lies from the aim
// point, in percent of the image.
void CvxMeasureOffCenter(CorvexaContext& ctx);

// The aim window in pixels of the current image.
Rect CvxAimWindow(const CorvexaContext& ctx);

}  // namespace kestro
