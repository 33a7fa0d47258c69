// These readers are not built yet: they find nothing.
#include "decoders/corvexa/stacked/micropdf/micropdf.h"

namespace kestro {

void CvxMicroPdfRowsClear(CorvexaContext&) {}
void CvxMicroPdfRowAt(CorvexaContext&, int) {}
bool CvxMicroPdfAssemble(CorvexaContext&) { return false; }
bool CvxDecodeCompositeAB(CorvexaContext&) { return false; }
void CvxMicroPdfScanLine(CorvexaContext&) {}
std::optional<int> CvxMicroPdfChosenRows(const CorvexaContext&) { return std::nullopt; }
std::optional<CvxMicroPdfOutline> CvxMicroPdfTakeOutline(CorvexaContext&) { return std::nullopt; }

}  // namespace kestro
