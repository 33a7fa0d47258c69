/*
 * Supplies an element-record decoder that does nothing and leaves its arguments untouched.
 */
#include "decoders/corvexa/linear/records/record_decoder.h"

namespace kestro {

void CvxDecodeElementRecords(CorvexaContext&, CvxElementRecords&) {}

}  // namespace kestro
