// Draws the characters of engine I's four OCR fonts, for the generator of its reference cells and for its tests.
// OCR-A and OCR-B come from their installed typefaces. What neither typeface has is drawn here as strokes and marked as
// a stand-in: the euro sign, OCR-B's pound and yen, and the second forms of OCR-B's "1" and MICR's "C" (a bolder
// rendering of the same glyph). No MICR E-13B or SEMI typeface is at hand, so both are drawn here by hand, and are
// unverified against real print.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "decoders/integrated/ocr/ocr.h"
#include "imaging/image.h"

namespace kestro {

// The glyph of one class at its natural place in a character cell `height` pixels high (the height of a digit),
// black (0) on white (255), anti-aliased. The canvas is one pitch wide and twice the height, the digits' top at
// height / 2; dx and dy shift the glyph by a fraction of a pixel.
Image DrawOcrGlyph(IntgOcrFontIndex font, int klass, double height, double dx = 0, double dy = 0);

// True for the classes that are drawn here in place of a typeface's glyph.
bool IsOcrStandIn(IntgOcrFontIndex font, int klass);

// Lines of text at the font's pitch, digits `height` pixels high, lines 1.6 heights apart, with a margin of one
// height. Characters that the font lacks are left blank. A character may be given as its class by writing the byte
// 0x01 before the class number's byte (for the second forms, which have no character of their own).
Image DrawOcrText(IntgOcrFontIndex font, const std::vector<std::string>& lines, double height);

// The pitch of the font, in digit heights.
double OcrPitch(IntgOcrFontIndex font);

}  // namespace kestro
