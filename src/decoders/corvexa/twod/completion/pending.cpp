// This reader is not built yet: it finds nothing.
#include "decoders/corvexa/twod/completion/completion.h"

namespace kestro {

void CvxCompletePartial(CorvexaContext&) {}

}  // namespace kestro
