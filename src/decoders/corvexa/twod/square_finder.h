// A closed outline with four sides may be one of the nested squares of an Aztec Code or QR Code pattern.
#pragma once

#include "decoders/corvexa/twod/candidate.h"
#include "decoders/corvexa/twod/trace.h"

namespace kestro {

// Measures the squares around the outline's centre and calls the reader whose pattern they fit.
void CvxTrySquareFinder(CorvexaContext& ctx, const CvxTracedOutline& outline, CvxSeedKind kind);

// If the outline is the ring of a QR Code alignment pattern, looks for the finders at the corners of that symbol.
void CvxSeekQrFinders(CorvexaContext& ctx, const CvxTracedOutline& outline);

}  // namespace kestro
