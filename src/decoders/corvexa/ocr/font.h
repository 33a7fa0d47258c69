// The typefaces that the OCR reader knows, as contour templates.
#pragma once

#include <span>

#include "decoders/corvexa/ocr/shape.h"

namespace kestro {

// Values of MenuTag::OcrFont. Any other is OCR-B.
enum class CvxTypeface { OcrA = 1, OcrB = 2, Banknote = 3, Micr = 4, Wafer = 5 };

// A character may have several.
struct CvxOcrGlyph {
  uint8_t character;
  CvxOcrTemplate fromFar;
  CvxOcrTemplate fromNear;
};

struct CvxOcrFont {
  CvxTypeface typeface;
  std::span<const CvxOcrGlyph> glyphs;
  int cellDivisor;
  int scoreLimit;  // for the mean cost of a field's characters
  uint8_t aimModifier;
};

const CvxOcrFont& CvxOcrFontOf(int setting);

// Ink met on the way between a shape's near and far point: of three samples in the middle, and two at the thirds.
struct CvxOcrInterior {
  int middle = 0;
  int thirds = 0;
};

// An outline cannot tell 0 from 8. The cost is doubled where the inside speaks against the character.
int CvxOcrShapeWeight(CvxTypeface typeface, uint8_t character, CvxOcrInterior ink);

}  // namespace kestro
