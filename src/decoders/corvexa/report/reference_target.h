// The area reference target: a chart of rings with which the reader measures its own optics.
#pragma once

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

struct CorvexaContext;

// Measures the chart whose centre holds the pixel p, and commits the figures as the data of a pseudo-symbol.
void CvxRefTargetReport(CorvexaContext& ctx, CvxPoint p);

// The one wide bar among the even ones of the current line; 0 when the line does not cross a well exposed chart.
int CvxRefTargetFind(const CorvexaContext& ctx);

}  // namespace kestro
