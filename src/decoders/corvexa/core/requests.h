// The requests that bring one line. A host with a line sensor makes them, and so does the engine in mid-search.
#pragma once

#include "decoders/corvexa/corvexa.h"
#include "decoders/corvexa/lines/edge_list.h"
#include "decoders/corvexa/lines/element_records.h"
#include "decoders/corvexa/lines/line_samples.h"

namespace kestro {

// Each empties the result before it starts.
void CvxDecode(CorvexaContext& ctx, const CvxLineSamples& line);  // of either kind
void CvxDecode(CorvexaContext& ctx, const CvxModeLineSamples& line);
void CvxDecode(CorvexaContext& ctx, const CvxBlurredLineSamples& line);
void CvxDecode(CorvexaContext& ctx, const EdgeList& edges);
void CvxDecode(CorvexaContext& ctx, const CvxElementRecords& elements);

}  // namespace kestro
