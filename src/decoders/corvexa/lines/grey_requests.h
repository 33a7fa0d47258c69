// The requests that bring a row of grey values: the row is turned into edges or element records and decoded again.
#pragma once

#include "decoders/corvexa/geometry/point.h"
#include "decoders/corvexa/lines/line_samples.h"

namespace kestro {

struct CorvexaContext;

void CvxGreyLineRequest(CorvexaContext& ctx, const CvxLineSamples& line);
void CvxGreyLineModeRequest(CorvexaContext& ctx, const CvxModeLineSamples& request);
void CvxDirectLineRequest(CorvexaContext& ctx, const CvxLineSamples& line);
void CvxEdgeRecordRequest(CorvexaContext& ctx, const CvxBlurredLineSamples& request);

// Conversion without decoding, into ctx.line.edges; that is left empty for a line of fewer than 8 samples.
int CvxLineSamplesToEdges(CorvexaContext& ctx);  // of the line that CvxSampleLineDirect left; answers the count
void CvxGreyLineEdges(CorvexaContext& ctx, const CvxLineSamples& line);

// The image point of the edge that closes an element record.
CvxPoint CvxRecordPosToPoint(const CorvexaContext& ctx, int record);

}  // namespace kestro
