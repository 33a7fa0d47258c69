// Edges along one line of the image, for the finder and timing tests of the 2D readers. Each extractor fills
// ctx.line.edges and makes its line the current one. Points have the context's fraction bits unless stated.
#pragma once

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

struct CorvexaContext;

// These two leave the single entry 0 when the line cannot be sampled or is flat.
void CvxScanLineEdges(CorvexaContext& ctx, CvxPoint from, CvxPoint to, int precision);  // about its own mid-grey
void CvxLineEdgesPeaks(CorvexaContext& ctx, CvxPoint from, CvxPoint to);                // about the local threshold

// Crossings of the local threshold, in whole pixels to the right or downwards; no entry when the line leaves the image.
void CvxRowThresholdEdges(CorvexaContext& ctx, CvxPoint from, int length);
void CvxColumnThresholdEdges(CorvexaContext& ctx, CvxPoint from, int length);

// Changes of pixel class, with class 1 as the bars. Positions count steps of one fixed-point unit.
void CvxLineClassEdges(CorvexaContext& ctx, CvxPoint from, CvxPoint to);

// Moves the context's sampling point towards the middle of the run of pixelClass around it, looking along +-reach.
// Level 0 asks for the line's own mid-grey, which is also the answer, to be passed to the next call.
int CvxCentreOnRun(CorvexaContext& ctx, int pixelClass, CvxPoint reach, int level);

// Moves p to an edge within +-reach and answers the grey level there; 0 when there is none.
int CvxSnapToEdge(CorvexaContext& ctx, CvxPoint& p, CvxPoint reach, int precision, int minContrast);

}  // namespace kestro
