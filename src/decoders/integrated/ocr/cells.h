// Character cells: a character's box sampled into the classifier's 24 x 16 grid, stretched to full contrast and
// smoothed, and the distance between two cells.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/ocr/font_cells.h"

namespace kestro {

// A character's box in 1/256 pixel. Upright text has its first corner top left, second bottom left, third top right
// and fourth bottom right: the first and third span the side along the row, the third and fourth an upright side.
using IntgOcrBox = std::array<IntgPoint, 4>;
inline constexpr int kIntgOcrBoxBits = 8;

// What the extraction needs of a character besides its box.
struct IntgOcrCellSource {
  IntgOcrBox box;
  bool inverse = false;       // light print on a dark ground: every value is turned to 255 - v
  bool clampLight = false;    // values above inkLevel + 15 become a light 240 (the option slot's bit 6)
  bool faintAllowed = false;  // a dash or a dot: too little contrast is raised to the least allowed
  uint8_t inkLevel = 0;
};

// The least contrast between the 11th darkest and the 11th lightest sample, and what a dash or dot is raised to.
inline constexpr int kIntgOcrMinCellContrast = 30;
inline constexpr int kIntgOcrMinMarkContrast = 20;

// The normalised cell, or nothing when the character lacks contrast.
std::optional<IntgOcrCell> IntgOcrExtractCell(const ImageDescriptor& image, const IntgOcrCellSource& source);

// How the reference is laid over the feature cell: as it stands, turned by a half turn, mirrored left to right, or
// both.
enum class IntgOcrCellView { Upright, Turned, Mirrored, MirroredTurned };

// The sum of squared differences, shifted right by 8 into 1..65535.
uint16_t IntgOcrCellDistance(const IntgOcrCell& feature, const IntgOcrCell& reference, IntgOcrCellView view);

}  // namespace kestro
