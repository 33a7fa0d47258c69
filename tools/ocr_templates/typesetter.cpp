/*
 * Renders a line of text into a grey image, one character after another at a fixed pitch. Typeset
 * picks one of two ways: OutlineFont rasterises a typeface file through stb_truetype, while
 * DrawMicr scales up a character grid held in this code. Both are sized by the height of a digit
 * and draw on the same canvas, so callers need not know which was used. The two differ in their
 * reference point: DrawMicr takes the top left corner of the character, OutlineFont a point on the
 * baseline. A font file that cannot be read ends in an exception.
 */
#include "tools/ocr_templates/typesetter.h"

#include <stb/stb_truetype.h>

#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/bytes.h"

namespace kestro {
namespace {

// No free typeface is at hand for banknote serial numbers and wafer marks; common ones stand in.
const std::map<CvxTypeface, std::string> kFontFiles = {
    {CvxTypeface::OcrA, "/usr/share/fonts/truetype/ocr-a/OCRA.ttf"},
    {CvxTypeface::OcrB, "/usr/share/fonts/opentype/ocr-b/OCRB.otf"},
    {CvxTypeface::Banknote, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"},
    {CvxTypeface::Wafer, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
};

constexpr uint8_t kWhite = 255;

// Drawn by hand after E-13B, on its grid of 7 x 9 units.
constexpr int kMicrPitchMils = 125;  // thousandths of an inch
constexpr int kMicrDigitHeightMils = 117;
// The position of a character here is the position of its column in kMicrRows, so the two must be
// changed together.
constexpr std::string_view kMicrCharacters = "0123456789TAODabcdef";
// Seven units of glyph and the blank that parts it from the next one in the row strings. The '2',
// at index 2, therefore starts at offset 16.
constexpr int kMicrColumns = 8;
// clang-format off
constexpr std::array<std::string_view, 9> kMicrRows = {
    ".#####. ...##.. ...#### ..####. .##.... ..##### .####.. ..##### .#####. .###### ....### .....## ....### ....... ....... ....... ....... ....... ....... ....... ",
    "##...## ....#.. ......# .....#. .##.... ..#.... .#..#.. ..#...# .#...#. .#....# ....### .....## ....### ....... ....... ....... ....... ....... ....... ....... ",
    "#.....# ....#.. ......# .....#. .##.... ..#.... .#..... ..#...# .#...#. .#....# ##..### ...#.## #.#.### ##.##.# ..##... ....... ..##... ...#... ...#... ..###.. ",
    "#.....# ....#.. ......# .....#. .##.... ..#.... .#..... ......# .#...#. .#....# ##..... ...#.## #.#.### ##.##.# ..##... ..###.. ..##... ...#... ...#... ..###.. ",
    "#.....# ....#.. ...#### ..####. .##.... ..##### .#..... ....### .#####. .###### ##..... ...#... #.#.... ##.##.# ..##... ..###.. ..##... ...#... ...#... ..###.. ",
    "#.....# ...#### ...#... .....## .##..## ......# .###### ....#.. ##...## .....## ##..... ##.#... #.#.... ##.##.# ..##... ..###.. ..##... ...#... ...#... ..###.. ",
    "#.....# ...#### ...#... .....## .###### ......# .#....# ....#.. ##...## .....## ##..### ##..... #.#.... ....... ..##... ....... ....... ....... ...#... ....... ",
    "##...## ...#### ...#... .....## .....## ......# .#....# ....#.. ##...## .....## ....### ##..... ....... ....... ....... ....... ....... ....... ...#... ....... ",
    ".#####. ...#### ...#### ..##### .....## ..##### .###### ....#.. ####### .....## ....### ##..... ....... ....... ....... ....... ....... ....... ....... ....... ",
};
// clang-format on

void DrawMicr(Image& line, Point origin, char character, int height) {
  // A character without a grid draws nothing, but Typeset still moves on by one pitch, which
  // leaves a gap.
  const size_t index = kMicrCharacters.find(character);
  if (index == std::string_view::npos) return;
  const int rows = static_cast<int>(kMicrRows.size());
  for (int y = 0; y < height; ++y) {
    // Both axes use the same factor, so a unit stays square. At height 96, x runs from 0 to 85,
    // because 86 * 9 / 96 is 8 and ends the loop; that stays within the pitch of 102 pixels.
    for (int x = 0; x * rows / height < kMicrColumns; ++x) {
      if (kMicrRows[y * rows / height][index * kMicrColumns + x * rows / height] == '#')
        line.At(origin.x + x, origin.y + y) = 0;
    }
  }
}

class OutlineFont {
 public:
  OutlineFont(const std::string& path, int height) {
    std::ifstream file(path, std::ios::binary);
    data_.assign(std::istreambuf_iterator<char>(file), {});
    // A missing file shows up as empty data, since reading from a stream that did not open yields
    // nothing.
    if (data_.empty() || stbtt_InitFont(&font_, data_.data(), 0) == 0) throw std::runtime_error("cannot read " + path);
    Rect box;
    stbtt_GetCodepointBox(&font_, '1', &box.left, &box.bottom, &box.right, &box.top);
    // In font units y points up from the baseline, so box.top is the height of the '1'. Dividing
    // by it makes digits `height` pixels high, where the library's own scale would fit ascent plus
    // descent into that height.
    scale_ = static_cast<float>(height) / static_cast<float>(box.top);
  }

  int Pitch() const {
    int advance = 0;
    stbtt_GetCodepointHMetrics(&font_, '0', &advance, nullptr);
    return static_cast<int>(static_cast<float>(advance) * scale_);
  }

  // Here y points down and box.top is negative for what rises above the baseline. The library
  // gives coverage, 255 for full ink, which is turned round into black on white.
  void Draw(Image& line, Point baseline, char character) const {
    Rect box;
    stbtt_GetCodepointBitmapBox(&font_, character, scale_, scale_, &box.left, &box.top, &box.right, &box.bottom);
    Image ink(box.right - box.left, box.bottom - box.top);
    stbtt_MakeCodepointBitmap(&font_, ink.Pixels().data(), ink.Width(), ink.Height(), ink.Width(), scale_, scale_,
                              character);
    for (int y = 0; y < ink.Height(); ++y) {
      for (int x = 0; x < ink.Width(); ++x)
        line.At(baseline.x + box.left + x, baseline.y + box.top + y) = kWhite - ink.At(x, y);
    }
  }

 private:
  // font_ keeps a pointer into these bytes, so they must stay unchanged and in place for as long
  // as it is used.
  Bytes data_;
  stbtt_fontinfo font_{};
  float scale_ = 1;
};

}  // namespace

Image Typeset(CvxTypeface typeface, std::string_view text, int height) {
  std::optional<OutlineFont> font;
  // MICR has no entry in kFontFiles, and at() would throw for it.
  if (typeface != CvxTypeface::Micr) font.emplace(kFontFiles.at(typeface), height);
  const int pitch = font ? font->Pitch() : height * kMicrPitchMils / kMicrDigitHeightMils;
  // The extra `height` in the width gives half a digit height of margin on either side, matching
  // the origin below. One MICR character at height 96 makes an image of 198 x 192 pixels.
  Image line(pitch * static_cast<int>(text.size()) + height, 2 * height, kWhite);
  for (Point origin{height / 2, height / 2}; const char character : text) {
    if (font) {
      font->Draw(line, origin + Point{0, height}, character);
    } else {
      DrawMicr(line, origin, character, height);
    }
    origin.x += pitch;
  }
  return line;
}

}  // namespace kestro
