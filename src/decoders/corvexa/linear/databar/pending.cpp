// These readers are not built yet: they find nothing.
#include "decoders/corvexa/linear/databar/databar.h"

namespace kestro {

void CvxDataBarLineReset(CorvexaContext&) {}
void CvxDataBarPairAt(CorvexaContext&, int) {}
void CvxDataBarLimitedAtEven(CorvexaContext&, int) {}
void CvxDataBarLimitedAtOdd(CorvexaContext&, int) {}
void CvxDataBarExpandedAt(CorvexaContext&, int) {}
void CvxDataBarAssemble(CorvexaContext&) {}
void CvxDataBarLimitedAssemble(CorvexaContext&) {}
void CvxDataBarExpandedAssemble(CorvexaContext&) {}

}  // namespace kestro
