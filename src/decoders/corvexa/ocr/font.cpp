/*
 * Picks the typeface for a menu value and weighs how well the ink inside a shape agrees with a
 * character.
 */
#include "decoders/corvexa/ocr/font.h"

#include <algorithm>
#include <string_view>

namespace kestro {
namespace {

#include "decoders/corvexa/ocr/glyphs.inc"

// The first entry is the fallback for unknown settings, so its place matters.
constexpr CvxOcrFont kFonts[] = {
    {CvxTypeface::OcrB, kOcrBGlyphs, 6, 2000, '2'},         {CvxTypeface::OcrA, kOcrAGlyphs, 6, 2600, '1'},
    {CvxTypeface::Banknote, kBanknoteGlyphs, 8, 2000, '3'}, {CvxTypeface::Micr, kMicrGlyphs, 8, 2000, '3'},
    {CvxTypeface::Wafer, kWaferGlyphs, 8, 2000, '3'},
};

}  // namespace

const CvxOcrFont& CvxOcrFontOf(int setting) {
  const CvxOcrFont* const font = std::ranges::find(kFonts, static_cast<CvxTypeface>(setting), &CvxOcrFont::typeface);
  return font != std::end(kFonts) ? *font : kFonts[0];
}

int CvxOcrShapeWeight(CvxTypeface typeface, uint8_t character, CvxOcrInterior ink) {
  const auto among = [character](std::string_view set) { return set.find(static_cast<char>(character)) != set.npos; };
  const bool micr = typeface == CvxTypeface::Micr;
  const bool banknote = typeface == CvxTypeface::Banknote;
  const bool hollow = among(banknote ? "0DOQ" : "0");
  const bool crossed = among(micr ? "ABCDE" : banknote ? "8B" : "8");
  // Ink in the middle speaks against 0, its absence against 8; ink at the thirds speaks against H,
  // its absence against N. Two objections still only double the cost.
  const bool implausible = (ink.middle != 0 ? hollow : crossed) || (!micr && among(ink.thirds != 0 ? "H" : "N"));
  return implausible ? 2 : 1;
}

}  // namespace kestro
