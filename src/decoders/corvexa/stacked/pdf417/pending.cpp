// These readers are not built yet: they find nothing.
#include "decoders/corvexa/stacked/pdf417/area.h"
#include "decoders/corvexa/stacked/pdf417/pdf417.h"

namespace kestro {

void CvxPdf417RowsClear(CorvexaContext&) {}
void CvxPdf417MatchStart(CorvexaContext&, int) {}
void CvxPdf417MatchStop(CorvexaContext&, int) {}
void CvxPdf417ReadMarkedRows(CorvexaContext&) {}
void CvxPdf417DecodeMatrix(CorvexaContext&) {}
CvxPdf417Sides CvxPdf417FitOutline(CorvexaContext&, Quad&) { return {}; }
void CvxPdf417ReadArea(CorvexaContext&, Quad&, CvxPdf417Sides, int) {}

}  // namespace kestro
