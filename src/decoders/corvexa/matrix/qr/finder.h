// The finder patterns of QR Code and Micro QR Code, and the two routes from one of them to a symbol.
#pragma once

#include "decoders/corvexa/geometry/point.h"

namespace kestro {
struct CorvexaContext;
}

namespace kestro::qr {

struct QrFinder {
  CvxPoint centre;
  // Two modules along each axis, into the symbol. At the top left corner a points down and b to the right.
  CvxPoint a;
  CvxPoint b;
  CvxPoint inner;  // the centre of the module that lies on both timing lines
  CvxPoint outer;  // that of the symbol's corner module
};

// Tests for 1:1:3:1:1 along both axes, and on success refines all of the finder from its centre and axes.
bool CvxQrVerifyFinder(CorvexaContext& ctx, QrFinder& finder);

// Centres the inner point on the two sides of the finder that meet there.
void CvxQrRecentreFinder(CorvexaContext& ctx, QrFinder& finder);

// Both routes take a square in whole pixels, five modules from the finder's centre each way and clockwise from the
// corner that is taken to point out of the symbol; ctx.probe is the finder as CvxTryQrCode got it, turned so
// that u lies along a and v along b. They commit what they read.
//
// Along the timing patterns to the other two finders.
bool CvxQrFromFinder(CorvexaContext& ctx, const Quad& square);
// By fitting an outline around the ink: for Micro QR Code, and for a QR Code whose timing patterns are damaged.
bool CvxMicroQrDecode(CorvexaContext& ctx, const Quad& square);

}  // namespace kestro::qr
