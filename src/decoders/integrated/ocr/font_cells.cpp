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

constexpr size_t kSetCount = 4;
constexpr IntgOcrClassMask kSpace = IntgOcrClassBit(kIntgOcrSpaceClass);
constexpr IntgOcrClassMask kSecondOne = IntgOcrClassBit(kIntgOcrSecondOneClass);

// The second form of "1" is in the OCR sets here; IntgOcrFontSetMask takes it out under the option word.
constexpr std::array<IntgOcrClassMask, kSetCount> kOcrSets = {Range(0, 9) | kSecondOne, Range(10, 35),
                                                              Range(0, 35) | kSecondOne, Range(0, 53) | kSpace};
constexpr std::array<IntgOcrClassMask, kSetCount> kMicrSets = {Range(0, 9), Range(10, 14), Range(0, 14),
                                                               Range(0, 14) | kSpace};
constexpr std::array<IntgOcrClassMask, kSetCount> kSemiSets = {Range(0, 9), Range(10, 35), Range(0, 35),
                                                               Range(0, 36) | kSpace};

const std::array<uint8_t, 256> kOcrClasses = ClassMap(kOcrCharacters);
const std::array<uint8_t, 256> kMicrClasses = ClassMap(kMicrCharacters);
const std::array<uint8_t, 256> kSemiClasses = SemiClassMap();
const std::array<uint8_t, 256> kOcrATwinMap = TwinMap(kOcrATwins);
const std::array<uint8_t, 256> kOcrBTwinMap = TwinMap(kOcrBTwins);
const std::array<uint8_t, 256> kMicrTwinMap = TwinMap(kMicrTwins);
const std::array<uint8_t, 256> kSemiTwinMap = TwinMap(kSemiTwins);

constexpr unsigned kSetsWithSecondOne = (1U << static_cast<int>(IntgOcrFontSet::Digits)) |
                                        (1U << static_cast<int>(IntgOcrFontSet::Alphanumeric)) |
                                        (1U << static_cast<int>(IntgOcrFontSet::Full));

// The character each class reads as, from the class lists (the second forms read as their first forms).
uint8_t ReadsAs(int fontIndex, uint8_t cls) {
  if (cls == kIntgOcrSpaceClass) return ' ';
  const auto font = static_cast<IntgOcrFontIndex>(fontIndex);
  std::string_view characters = kOcrCharacters;
  if (font == IntgOcrFontIndex::OcrB && cls == kIntgOcrSecondOneClass) return '1';
  if (font == IntgOcrFontIndex::Micr) {
    if (cls == kMicrSecondCClass) return 'C';
    characters = kMicrCharacters;
  }
  if (font == IntgOcrFontIndex::Semi) characters = kSemiCharacters;
  return cls < characters.size() ? static_cast<uint8_t>(characters[cls]) : 0;
}

}  // namespace

#include "decoders/integrated/ocr/font_cells.inc"

namespace {

const std::array<IntgOcrFontData, kIntgOcrFontCount> kFonts = {{
    {&kOcrClasses, &kOcrSets, &kOcrATwinMap, kIntgOcrACells, 53},
    {&kOcrClasses, &kOcrSets, &kOcrBTwinMap, kIntgOcrBCells, 54},
    {&kMicrClasses, &kMicrSets, &kMicrTwinMap, kIntgMicrCells, 15},
    {&kSemiClasses, &kSemiSets, &kSemiTwinMap, kIntgSemiCells, 37},
}};

}  // namespace

const IntgOcrFontData& IntgOcrFont(IntgOcrFontIndex font) { return kFonts[static_cast<size_t>(font) % kFonts.size()]; }

IntgOcrClassMask IntgOcrFontSetMask(int fontIndex, IntgOcrFontSet set, uint32_t optionWord) {
  IntgOcrClassMask mask = (*IntgOcrFont(fontIndex).sets)[static_cast<size_t>(set) & 3];
  const bool ocrFont =
      fontIndex == static_cast<int>(IntgOcrFontIndex::OcrA) || fontIndex == static_cast<int>(IntgOcrFontIndex::OcrB);
  const bool withoutSecondOne = (optionWord & kIntgOcrOptionNoSecondOne) != 0;
  if (ocrFont && withoutSecondOne && ((kSetsWithSecondOne >> static_cast<int>(set)) & 1) != 0) mask &= ~kSecondOne;
  return mask;
}

uint8_t IntgOcrClassChar(int fontIndex, uint8_t cls) {
  if (cls != kIntgOcrSpaceClass && cls >= IntgOcrFont(fontIndex).classCount) return 0;
  return ReadsAs(fontIndex, cls);
}

uint8_t IntgOcrTwin(int fontIndex, uint8_t character) { return (*IntgOcrFont(fontIndex).twins)[character]; }

uint8_t IntgOcrCharClass(int fontIndex, uint8_t character) { return (*IntgOcrFont(fontIndex).charToClass)[character]; }

static_assert(kIntgMicrCells.size() == kMicrSecondCClass + 1);

}  // namespace kestro
