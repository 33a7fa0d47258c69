// Reading a QR Code or Micro QR Code symbol whose place in the image is known.
#pragma once

#include "decoders/corvexa/geometry/point.h"
#include "decoders/corvexa/matrix/qr/modules.h"

namespace kestro::qr {

// Clockwise from the top left corner, with the context's fraction bits.
struct Placement {
  int size = 0;  // modules
  Quad outer;    // the centres of the corner modules
  Quad inner;    // those of the modules six further in on both axes; not needed for Micro QR Code
};

// Both also try the mirror image. A read leaves the result and the outline ready for the commit.
bool CvxQrDecodeSymbol(CorvexaContext& ctx, const Placement& placement);
bool CvxMicroQrDecodeSymbol(CorvexaContext& ctx, const Placement& placement);

// The print-quality reports, if one is asked for.
void ReportQuality(CorvexaContext& ctx, const Placement& placement, const Format& format);
void ReportMicroQuality(CorvexaContext& ctx, const Placement& placement, int microFormat);

}  // namespace kestro::qr
