#include "decoders/integrated/ocr/font_cells.h"

#include <string_view>

namespace kestro {
namespace {

using namespace std::string_view_literals;

// Each font's characters in class order. OCR-A and OCR-B share their map and sets; OCR-B's class 53 (a second form of
// "1") and MICR's class 14 (a second form of "C") read as those characters but have no map entry of their own.
constexpr std::string_view kOcrCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ#$&()*+-/<>@\\\x80\xA3\xA5."sv;
constexpr std::string_view kMicrCharacters = "0123456789ABCD"sv;  // A transit, B amount, C on-us, D dash
constexpr std::string_view kSemiCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-"sv;
static_assert(kOcrCharacters.size() == 53 && kMicrCharacters.size() == 14 && kSemiCharacters.size() == 37);

constexpr int kMicrSecondCClass = 14;
constexpr int kSemiDashClass = 36;

// Twins, read in pairs: the first character turned by a half turn reads as the second.
constexpr std::string_view kOcrATwins =
    "## $$ () )( ** ++ -- .. // 00 22 3E 69 96 <> >< BB E3 HH II NN OO SS XX ZZ \\\\"sv;
constexpr std::string_view kOcrBTwins =
    "## $$ () )( ++ -- .. // 00 69 96 <> >< AV HH II MW NN OO SS VA WM XX ZZ \\\\"sv;
constexpr std::string_view kMicrTwins = "00 22 55 69 96 BB"sv;
constexpr std::string_view kSemiTwins = "-- .. 00 3E 69 96 AV BB E3 FJ HH II JF MW NN OO SS VA WM XX ZZ"sv;

constexpr std::array<uint8_t, 256> ClassMap(std::string_view characters) {
  std::array<uint8_t, 256> map{};
  map.fill(kIntgOcrNoClass);
  for (size_t k = 0; k < characters.size(); ++k) map[static_cast<uint8_t>(characters[k])] = static_cast<uint8_t>(k);
  map[' '] = kIntgOcrSpaceClass;
  return map;
}

constexpr std::array<uint8_t, 256> SemiClassMap() {
  std::array<uint8_t, 256> map = ClassMap(kSemiCharacters);
  map['.'] = kSemiDashClass;  // a SEMI point and dash are one glyph
  return map;
}

// A space stands between two pairs.
constexpr std::array<uint8_t, 256> TwinMap(std::string_view pairs) {
  std::array<uint8_t, 256> map{};
  size_t i = 0;
  while (i + 1 < pairs.size()) {
    if (pairs[i] == ' ') {
      ++i;
      continue;
    }
    map[static_cast<uint8_t>(pairs[i])] = static_cast<uint8_t>(pairs[i + 1]);
    i += 2;
  }
  return map;
}

constexpr IntgOcrClassMask Range(int first, int last) {
  IntgOcrClassMask mask = 0;
  for (int k = first; k <= last; ++k) mask |= IntgOcrClassBit(k);
  return mask;
}

constexpr IntgOcrClassMask kSpace = IntgOcrClassBit(kIntgOcrSpaceClass);
constexpr IntgOcrClassMask kSecondOne = IntgOcrClassBit(kIntgOcrSecondOneClass);

// The second form of "1" is in the OCR sets here; IntgOcrPredefinedSet takes it out on request.
constexpr std::array<IntgOcrClassMask, kIntgOcrFontSets> kOcrSets = {Range(0, 9) | kSecondOne, Range(10, 35),
                                                                     Range(0, 35) | kSecondOne, Range(0, 53) | kSpace};
constexpr std::array<IntgOcrClassMask, kIntgOcrFontSets> kMicrSets = {Range(0, 9), Range(10, 14), Range(0, 14),
                                                                      Range(0, 14) | kSpace};
constexpr std::array<IntgOcrClassMask, kIntgOcrFontSets> kSemiSets = {Range(0, 9), Range(10, 35), Range(0, 35),
                                                                      Range(0, 36) | kSpace};

const std::array<IntgOcrFont, kIntgOcrFontCount> kFonts = {{
    {ClassMap(kOcrCharacters), kOcrSets, TwinMap(kOcrATwins), kIntgOcrACells, 53},
    {ClassMap(kOcrCharacters), kOcrSets, TwinMap(kOcrBTwins), kIntgOcrBCells, 54},
    {ClassMap(kMicrCharacters), kMicrSets, TwinMap(kMicrTwins), kIntgMicrCells, 15},
    {SemiClassMap(), kSemiSets, TwinMap(kSemiTwins), kIntgSemiCells, 37},
}};

constexpr unsigned kSetsWithSecondOne = (1U << static_cast<int>(IntgOcrFontSet::Digits)) |
                                        (1U << static_cast<int>(IntgOcrFontSet::Alphanumeric)) |
                                        (1U << static_cast<int>(IntgOcrFontSet::Full));

}  // namespace

const IntgOcrFont& IntgOcrFontData(IntgOcrFontIndex font) { return kFonts[static_cast<size_t>(font)]; }

IntgOcrClassMask IntgOcrPredefinedSet(IntgOcrFontIndex font, IntgOcrFontSet set, bool withoutSecondOne) {
  IntgOcrClassMask mask = IntgOcrFontData(font).sets[static_cast<size_t>(set)];
  const bool ocrFont = font == IntgOcrFontIndex::OcrA || font == IntgOcrFontIndex::OcrB;
  if (ocrFont && withoutSecondOne && ((kSetsWithSecondOne >> static_cast<int>(set)) & 1) != 0) mask &= ~kSecondOne;
  return mask;
}

bool IntgOcrFontForCode(uint8_t code, IntgOcrFontIndex& font) {
  switch (code) {
    case 1:
    case 2:
    case 3:
      font = IntgOcrFontIndex::OcrB;  // OCR-A shares the map and sets
      return true;
    case 4:
      font = IntgOcrFontIndex::MicrE13b;
      return true;
    case 5:
      font = IntgOcrFontIndex::Semi;
      return true;
    default:
      return false;
  }
}

uint8_t IntgOcrClassCharacter(IntgOcrFontIndex font, int k) {
  if (k == kIntgOcrSpaceClass) return ' ';
  std::string_view characters = kOcrCharacters;
  if (font == IntgOcrFontIndex::OcrB && k == kIntgOcrSecondOneClass) return '1';
  if (font == IntgOcrFontIndex::MicrE13b) {
    if (k == kMicrSecondCClass) return 'C';
    characters = kMicrCharacters;
  }
  if (font == IntgOcrFontIndex::Semi) characters = kSemiCharacters;
  return k >= 0 && static_cast<size_t>(k) < characters.size() ? static_cast<uint8_t>(characters[static_cast<size_t>(k)])
                                                              : 0;
}

#include "decoders/integrated/ocr/font_cells.inc"

static_assert(kIntgMicrCells.size() == kMicrSecondCClass + 1);

}  // namespace kestro
