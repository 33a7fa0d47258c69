// The four typefaces that engine I's OCR reader knows: for each, which character belongs to which class, the class
// sets that templates name, which glyphs read as another character when turned by a half turn, and one reference cell
// per class for the classifier.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kestro {

// The font index is also the modifier digit of a result ("0" to "3").
enum class IntgOcrFontIndex : uint8_t { OcrA = 0, OcrB = 1, MicrE13b = 2, Semi = 3 };
inline constexpr int kIntgOcrFontCount = 4;
// A font's bit in the font flags of a format and in a template set's font mask.
constexpr uint8_t IntgOcrFontBit(IntgOcrFontIndex font) { return static_cast<uint8_t>(1U << static_cast<int>(font)); }

// A class mask holds bit k for class k.
using IntgOcrClassMask = uint64_t;
inline constexpr uint8_t kIntgOcrNoClass = 255;
inline constexpr int kIntgOcrSpaceClass = 63;  // in every font
constexpr IntgOcrClassMask IntgOcrClassBit(int k) { return IntgOcrClassMask{1} << k; }

// A cell: 24 rows of 16 grey values, row 0 the glyph's top and column 0 its left, 0 ink and 255 paper, after the
// contrast stretch and the 3 x 3 box filter of the cell extraction.
inline constexpr int kIntgOcrCellRows = 24;
inline constexpr int kIntgOcrCellColumns = 16;
inline constexpr int kIntgOcrCellSize = kIntgOcrCellRows * kIntgOcrCellColumns;
using IntgOcrCell = std::array<uint8_t, kIntgOcrCellSize>;

struct IntgOcrReferenceCell {
  uint8_t character;  // what the class reads as
  IntgOcrCell cell;
};

// The predefined sets that templates name with codes 5 to 8.
enum class IntgOcrFontSet : uint8_t { Digits = 0, Letters = 1, Alphanumeric = 2, Full = 3 };
inline constexpr int kIntgOcrFontSets = 4;

struct IntgOcrFont {
  std::array<uint8_t, 256> classOf;  // kIntgOcrNoClass for a character the font lacks
  std::array<IntgOcrClassMask, kIntgOcrFontSets> sets;
  std::array<uint8_t, 256> twinOf;              // the character a glyph turned by a half turn reads as; 0 for none
  std::span<const IntgOcrReferenceCell> cells;  // one per class, in class order
  int classCount;
};

// OCR-B's second form of "1", kept apart from the digit sets when the OCR option word's bit 0 is set.
inline constexpr int kIntgOcrSecondOneClass = 53;

const IntgOcrFont& IntgOcrFontData(IntgOcrFontIndex font);

// A predefined set as templates see it: the second form of "1" leaves the OCR-A/OCR-B digit, alphanumeric and full
// sets when withoutSecondOne is set (the OCR option word's bit 0).
IntgOcrClassMask IntgOcrPredefinedSet(IntgOcrFontIndex font, IntgOcrFontSet set, bool withoutSecondOne);

// The font whose map and sets a template's font code uses: 1, 2 and 3 OCR-A/OCR-B, 4 MICR E-13B, 5 SEMI.
// Nothing for any other code.
bool IntgOcrFontForCode(uint8_t code, IntgOcrFontIndex& font);

// The character of class k, or 0 when the font has no such class.
uint8_t IntgOcrClassCharacter(IntgOcrFontIndex font, int k);

// The generated reference cells, in class order (font_cells.inc).
extern const std::array<IntgOcrReferenceCell, 53> kIntgOcrACells;
extern const std::array<IntgOcrReferenceCell, 54> kIntgOcrBCells;
extern const std::array<IntgOcrReferenceCell, 15> kIntgMicrCells;
extern const std::array<IntgOcrReferenceCell, 37> kIntgSemiCells;

}  // namespace kestro
