// The linear scan: one walk along an edge list that offers every position to the linear and stacked readers.
#pragma once

#include "decoders/corvexa/geometry/point.h"
#include "decoders/corvexa/lines/edge_list.h"

namespace kestro {

struct CorvexaContext;

// Makes the list the current one, reads it and commits what it finds.
void CvxScanEdgeList(CorvexaContext& ctx, const EdgeList& edges);

// The aim-point probe's shorter scan of the current edge list: the common linear symbologies, and only one symbol.
void CvxProbeDecode(CorvexaContext& ctx);

// Offer ctx.linear.span to the symbologies that its number of elements allows. They set the result state and answer
// whether one of them took it.
bool CvxDecodeSpan(CorvexaContext& ctx);
bool CvxDecodeSpanTracked(CorvexaContext& ctx);  // the aim-point probe's shorter list

// Samples the line finely and reads it through element records. The ends have the context's fraction bits.
void CvxDecodeLineByEdges(CorvexaContext& ctx, CvxPoint from, CvxPoint to);

}  // namespace kestro
