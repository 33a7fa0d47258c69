// Sets text in the typefaces of the OCR reader, for its templates and for its tests.
#pragma once

#include <string_view>

#include "decoders/corvexa/ocr/font.h"
#include "imaging/image.h"

namespace kestro {

// One line at a fixed pitch, black on white with a margin. `height` is that of a digit, in pixels.
// The MICR typeface has the digits and the letters T, A, O and D for its four symbols, or a to f for their parts.
Image Typeset(CvxTypeface typeface, std::string_view text, int height);

}  // namespace kestro
