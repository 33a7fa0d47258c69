// Reads Code 128 and UPC/EAN from element records, where blur has swallowed narrow elements.
#pragma once

#include "decoders/corvexa/lines/element_records.h"

namespace kestro {

struct CorvexaContext;

// Leaves the first symbol that it finds in the result, with its span in record indices. The caller commits.
void CvxDecodeEdgeRecords(CorvexaContext& ctx, const CvxElementRecords& elements);

}  // namespace kestro
