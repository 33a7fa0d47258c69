// QR Code, Models 1 and 2, and Micro QR Code, found by one finder pattern.
#pragma once

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

struct CorvexaContext;

// ctx.probe holds the finder's centre and two axes of four modules each, in eighths of a pixel; v lies a quarter turn
// anticlockwise of u. A read is committed.
void CvxTryQrCode(CorvexaContext& ctx);

// How many of the 5 x 5 modules around a point differ from an alignment pattern; u and v are one module each.
int CvxQrAlignmentMismatches(const CorvexaContext& ctx, CvxPoint centre, CvxPoint u, CvxPoint v);

}  // namespace kestro
