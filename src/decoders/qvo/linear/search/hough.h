// The Hough search for symbol axis lines: rows of parallel edge segments, such as the edges of a linear symbol's
// bars, have mid-points that line up across the bars; each such line is scanned, and the strongest one is also read
// from a profile averaged between its outermost bars.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

struct QvoHoughCandidate {
  QvoSegment axis;          // the refined axis line, clipped to the image
  QvoSegment sideA, sideB;  // half the bar height to either side
  QvoSegment firstEdge, secondEdge;
  uint16_t votes = 0;
  uint16_t barHeight = 0;  // 0: not measured
  bool edgesFound = false;
};

// The strength of the edge under a segment: the mean gradient across it, x 256.
int32_t QvoEdgeStrength(const QvoImageContext& image, QvoPoint p0, QvoPoint p1);
// Moves a segment, and then each of its ends, along the reference line to the strongest edge nearby.
void QvoSnapSegmentToEdge(const QvoImageContext& image, const QvoSegment& reference, QvoSegment& segment);
// Cuts the line through two points to the image; false when it misses.
bool QvoClipLineToImage(QvoPoint& p0, QvoPoint& p1, int width, int height);
int QvoScanAlongLine(QvoEngine& engine, const QvoSegment& line, int dx, int dy);
int QvoDecodeBetweenEdges(QvoEngine& engine, const QvoHoughCandidate& candidate, QvoSegment& line);

}  // namespace kestro::qvo
