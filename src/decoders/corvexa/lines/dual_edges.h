// The first edge finder that a line-only engine tries: a cautious and a keen reading of the busy stretches of a fine
// profile.
#pragma once

#include <span>
#include <vector>

#include "decoders/corvexa/lines/edge_list.h"
#include "decoders/corvexa/lines/profile.h"

namespace kestro {

struct CvxActiveSegment {
  int gap = 0;  // samples from the last one of the segment before
  int length = 0;
};

struct CvxDualEdges {
  std::vector<CvxActiveSegment> segments;
  EdgeList cautious;
  EdgeList keen;                  // follows fainter elements, and more noise
  std::vector<int> keenExtremes;  // the sample indices between which its edges lie
};

// The stretches in which the signal keeps changing for long enough to be a symbol.
void CvxActiveSegments(std::span<const int> values, std::vector<CvxActiveSegment>& segments);
void CvxMergeSegments(std::vector<CvxActiveSegment>& segments);

// Fills both lists from dual.segments, without the end of the line.
void CvxDualEdgeLists(const CvxProfile& profile, bool darkOnLight, CvxDualEdges& dual);

// All of the above, for a whole line.
void CvxTwoListEdges(const CvxProfile& profile, bool darkOnLight, CvxDualEdges& dual);

// Extremes on neighbouring samples are ripple: the edges of such a run become one edge or none.
void CvxCollapseRuns(EdgeList& edges, std::span<const int> extremes);

}  // namespace kestro
