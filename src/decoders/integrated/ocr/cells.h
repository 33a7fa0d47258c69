// Character cells: a character's box sampled into the classifier's 24 x 16 grid, stretched to full contrast and
// smoothed, and the distance between two cells.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/ocr/ocr.h"

namespace kestro {

// What the extraction needs of a character. Its box is in 1/256 pixel; upright text has the first corner top left,
// the second bottom left, the third top right and the fourth bottom right, so that row 0 of the cell is the glyph's
// top and column 0 its left.
struct IntgOcrCellSource {
  IntgOcrBox box{};
  bool inverse = false;       // light print on a dark ground: every value is turned to 255 - v
  bool clampLight = false;    // values above inkLevel + 15 become a light 240 (the option slot's bit 6)
  bool faintAllowed = false;  // a dash or a dot: too little contrast is raised to the least allowed
  uint8_t inkLevel = 0;
};

// The least contrast between the 11th darkest and the 11th lightest sample, and what a dash or dot is raised to.
inline constexpr int kIntgOcrMinCellContrast = 30;
inline constexpr int kIntgOcrMinMarkContrast = 20;

// The normalised cell, or nothing when the character lacks contrast.
std::optional<IntgOcrFeatureCell> IntgOcrSampleCell(const ImageDescriptor& image, const IntgOcrCellSource& source);

// The extraction's view of a character of the running decode: its box, levels and flags, the pass's polarity and the
// option slot.
IntgOcrCellSource IntgOcrCellSourceOf(const IntgOcrContext& ctx, const IntgOcrChar& c);

}  // namespace kestro
