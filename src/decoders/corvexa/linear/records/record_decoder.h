// Reads Code 128 and UPC/EAN from element records, where blur has swallowed narrow elements.
#pragma once

#include "decoders/corvexa/lines/element_records.h"

namespace kestro {

struct CorvexaContext;

void CvxDecodeElementRecords(CorvexaContext& ctx, CvxElementRecords& elements);

}  // namespace kestro
