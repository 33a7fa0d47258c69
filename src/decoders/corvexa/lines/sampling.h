// Samplers: each makes a line through the current image the current scan line and leaves its grey values in
// ctx.line.samples. A line that is too short or outside the image leaves no samples.
#pragma once

#include <optional>

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

struct CorvexaContext;

struct CvxGreyRange {
  int min = 0;
  int max = 0;

  int Contrast() const { return max - min; }
};

// Bicubic, 2^precision samples to a pixel (precision 0..4). The ends have the context's fraction bits.
std::optional<CvxGreyRange> CvxSampleLine(CorvexaContext& ctx, CvxPoint from, CvxPoint to, int precision);

// As CvxSampleLineGrey between the pixels that hold two fixed-point ends; nothing for a line under 5 pixels.
std::optional<CvxGreyRange> CvxSampleLineCoarse(CorvexaContext& ctx, CvxPoint from, CvxPoint to);

// The other samplers take whole pixels and give one sample for each pixel of the longer axis.
void CvxSampleLineGrey(CorvexaContext& ctx, CvxPoint from, CvxPoint to);    // interpolated across the line
void CvxSampleLinePixels(CorvexaContext& ctx, CvxPoint from, CvxPoint to);  // the nearest pixels; does not clip

// Interpolated across the line, straight into the profile buffers and with envelopes.
void CvxSampleLineDirect(CorvexaContext& ctx, CvxPoint from, CvxPoint to);
// Likewise at half the resolution, smoothed, and with hull envelopes.
void CvxSampleLineHalf(CorvexaContext& ctx, CvxPoint from, CvxPoint to);

// CvxSampleLineDirect from border to border.
void CvxSampleLineAcross(CorvexaContext& ctx, CvxPoint first, CvxPoint second);
// The same, running in the reading direction of the image.
void CvxSampleLineOriented(CorvexaContext& ctx, CvxPoint through, CvxPoint direction);

// The row that lies row/rows of the way from side 0-1 to side 3-2.
void CvxSampleQuadRow(CorvexaContext& ctx, const Quad& quad, int row, int rows, bool extendToBorder);
void CvxSampleQuadRowGrey(CorvexaContext& ctx, const Quad& quad, int row, int rows, bool extendToBorder);

// Between positions of the current edge list and points of the current scan line.
CvxPoint CvxLinePosToPoint(const CorvexaContext& ctx, int position);
int CvxPointToLinePos(const CorvexaContext& ctx, CvxPoint point);
// Where the line through a and b crosses; one more than the last position when it does not.
int CvxCrossingOnScanLine(const CorvexaContext& ctx, CvxPoint a, CvxPoint b);

}  // namespace kestro
