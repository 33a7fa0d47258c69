// The reference cells of engine I's four OCR fonts, one per class in class order: made by tools/ocr_cells from the
// OCR-A and OCR-B typefaces, with stand-ins for the signs they lack; MICR E-13B and SEMI are drawn by hand there.
#pragma once

#include <array>

#include "decoders/integrated/ocr/ocr.h"

namespace kestro {

extern const std::array<IntgOcrReferenceCell, 53> kIntgOcrACells;
extern const std::array<IntgOcrReferenceCell, 54> kIntgOcrBCells;
extern const std::array<IntgOcrReferenceCell, 15> kIntgMicrCells;
extern const std::array<IntgOcrReferenceCell, 37> kIntgSemiCells;

}  // namespace kestro
