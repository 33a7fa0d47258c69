/*
 * Draws single characters and lines of text in the OCR fonts as grey pictures, dark ink on white.
 * A shape comes from an outline typeface read from disk, from a table of strokes or from a table
 * of ink cells. DrawOcrGlyph turns a class number into a character, chooses the source, fills a
 * Coverage canvas at kOversample times the size and averages it down to pixels. DrawOcrText sets
 * such glyphs on a larger page, spaced by OcrPitch. The typefaces are loaded on first use and
 * shared by later calls.
 */
#include "tools/ocr_cells/glyphs.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace kestro {
namespace {

constexpr int kOversample = 4;  // glyphs are drawn at four times the size, then averaged down
constexpr uint8_t kWhite = 255;
constexpr double kBoldGrowth = 0.05;  // of the digit height, all round: the second forms' extra ink

// ---- Hand-drawn glyphs ----------------------------------------------------------------------------------------------

// Strokes on a grid 4 units wide and 6 high (y down), one unit a sixth of the digit height. Polylines are separated
// by "|", points by spaces.
struct StrokeGlyph {
  uint8_t character;
  const char* strokes;
};

constexpr double kStrokeGridWidth = 4;
constexpr double kStrokeGridHeight = 6;
// An eighth of the digit height, which is 6 units: digits 24 pixels high get strokes 3 pixels
// wide.
constexpr double kSemiStroke = 0.75;  // units
constexpr double kStandInStroke = 0.85;

constexpr const char* kOctagon = "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0";

// DrawOcrGlyph looks characters up here with at(), which throws if one is absent, so each
// character that the Semi font's classes give needs an entry.
const std::map<uint8_t, std::string> kSemiStrokes = {
    {'0', "0,0 4,0 4,6 0,6 0,0|0,6 4,0"},
    {'1', "1,1 2,0 2,6|1,6 3,6"},
    {'2', "0,1 1,0 3,0 4,1 4,2 0,6 4,6"},
    {'3', "0,0 4,0 4,6 0,6|1,3 4,3"},
    {'4', "3,6 3,0 0,4 4,4"},
    {'5', "4,0 0,0 0,3 3,3 4,4 4,5 3,6 0,6"},
    {'6', "4,0 1,0 0,1 0,6 4,6 4,3 0,3"},
    {'7', "0,0 4,0 4,1 1,6"},
    {'8', "1,0 3,0 4,1 4,2 3,3 1,3 0,2 0,1 1,0|1,3 3,3 4,4 4,5 3,6 1,6 0,5 0,4 1,3"},
    {'9', "0,6 3,6 4,5 4,0 0,0 0,3 4,3"},
    {'A', "0,6 0,2 2,0 4,2 4,6|0,4 4,4"},
    {'B', "0,0 3,0 4,1 4,2 3,3 0,3|3,3 4,4 4,5 3,6 0,6 0,0"},
    {'C', "4,0 1,0 0,1 0,5 1,6 4,6"},
    {'D', "0,0 3,0 4,1 4,5 3,6 0,6 0,0"},
    {'E', "4,0 0,0 0,6 4,6|0,3 3,3"},
    {'F', "4,0 0,0 0,6|0,3 3,3"},
    {'G', "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,3 2,3"},
    {'H', "0,0 0,6|4,0 4,6|0,3 4,3"},
    {'I', "1,0 3,0|2,0 2,6|1,6 3,6"},
    {'J', "1,0 4,0|3,0 3,5 2,6 1,6 0,5"},
    {'K', "0,0 0,6|4,0 0,4|1,3 4,6"},
    {'L', "0,0 0,6 4,6"},
    {'M', "0,6 0,0 2,3 4,0 4,6"},
    {'N', "0,6 0,0 4,6 4,0"},
    {'O', kOctagon},
    {'P', "0,6 0,0 3,0 4,1 4,2 3,3 0,3"},
    {'Q', std::string(kOctagon) + "|2,4 4,6"},
    {'R', "0,6 0,0 3,0 4,1 4,2 3,3 0,3|2,3 4,6"},
    {'S', "4,1 3,0 1,0 0,1 0,2 1,3 3,3 4,4 4,5 3,6 1,6 0,5"},
    {'T', "0,0 4,0|2,0 2,6"},
    {'U', "0,0 0,5 1,6 3,6 4,5 4,0"},
    {'V', "0,0 0,4 2,6 4,4 4,0"},
    {'W', "0,0 0,6 2,3 4,6 4,0"},
    {'X', "0,0 4,6|4,0 0,6"},
    {'Y', "0,0 2,3 4,0|2,3 2,6"},
    {'Z', "0,0 4,0 0,6 4,6"},
    {'-', "1,3 3,3"},
};

// Signs that the typefaces lack, on the same grid.
const std::map<uint8_t, std::string> kStandInStrokes = {
    {0x80, "4,1 3,0 1.6,0 0.8,1 0.8,5 1.6,6 3,6 4,5|0,2.3 3,2.3|0,3.7 3,3.7"},  // euro
    {0xA3, "3.8,0.8 3,0 2,0 1.2,0.8 1.2,6|0,3 2.8,3|0,6 4,6"},                  // pound
    {0xA5, "0,0 2,3 4,0|2,3 2,6|0.6,3.6 3.4,3.6|0.6,4.9 3.4,4.9"},              // yen
};

// MICR E-13B after its grid of 7 x 9 units; "#" is ink. A transit, B amount, C on-us, D dash.
constexpr int kMicrColumns = 7;
constexpr int kMicrRows = 9;
// The position in this string is the number of the glyph in kMicrArt, so both must keep one order:
// 'A' is at 10 and its cells start at column 80 of each row.
constexpr std::string_view kMicrArtCharacters = "0123456789ABCD";
// clang-format off
constexpr std::array<std::string_view, kMicrRows> kMicrArt = {
    ".#####. .###... .#####. .####.. .#..... .#####. .#..... ####### ..###.. .#####. ....##. ##..... ##...## .......",
    ".#...#. ...#... .....#. ....#.. .#..... .#..... .#..... .....#. ..#.#.. .#...#. ....##. ##..... ##...## .......",
    ".#...#. ...#... .....#. ....#.. .#..... .#..... .#..... .....#. ..#.#.. .#...#. ##..##. ##.###. ##...## ##.#.##",
    "##...## ...#... .....#. ....#.. .#..##. .#..... .#..... .....#. ..#.#.. .#...#. ##..##. ##.###. ##...## ##.#.##",
    "##...## ...#... .#####. .#####. .#..##. .#####. .#####. ....#.. .#####. .######. ##..... ...###. ....... ##.#.##",
    "##...## ..###.. .#..... .....## ##..##. .....## ##...#. ....##. ##...## .....## ##..##. ...###. ##..... ##.#.##",
    "##...## ..###.. ##..... .....## ####### .....## ##...#. ....##. ##...## .....## ##..##. ##..... ##..... .......",
    "##...## ..###.. ##..... .....## ....##. .....## ##...#. ....##. ##...## .....## ....##. ##..... ##..... .......",
    ".#####. ..##### ####### .###### ....##. .#####. ######. ....##. ####### .....## ....##. ##..... ##..... .......",
};
// clang-format on

// ---- Drawing at the oversampled size --------------------------------------------------------------------------------

// Ink coverage 0..1 at four times the size.
struct Coverage {
  int width = 0;
  int height = 0;
  // Row after row from the top, width samples each.
  std::vector<float> ink;
  Coverage(int w, int h) : width(w), height(h), ink(static_cast<size_t>(w) * h, 0.0f) {}
  // Neither form of At checks its bounds; the drawing functions clip to the canvas before they
  // call it.
  float& At(int x, int y) { return ink[static_cast<size_t>(y) * width + x]; }
  float At(int x, int y) const { return ink[static_cast<size_t>(y) * width + x]; }
};

struct PointD {
  double x;
  double y;
};

// A bar may stand between two points without spaces, so one token can end a line and begin the
// next. "0,0 4,0|2,0 2,6" splits into "0,0", "4,0|2,0" and "2,6", and gives the lines (0,0)-(4,0)
// and (2,0)-(2,6).
std::vector<std::vector<PointD>> ParseStrokes(const std::string& text) {
  // Starts with one empty line, so that back() is valid for the first point.
  std::vector<std::vector<PointD>> lines(1);
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    size_t bar = 0;
    while ((bar = token.find('|')) != std::string::npos) {
      // A bar at the start of the token has no point before it and just opens a new line.
      if (bar > 0) {
        const std::string point = token.substr(0, bar);
        const size_t comma = point.find(',');
        lines.back().push_back({std::stod(point.substr(0, comma)), std::stod(point.substr(comma + 1))});
      }
      lines.emplace_back();
      token = token.substr(bar + 1);
    }
    // Nothing is left when the token ended in a bar; the next token then starts the new line.
    if (token.empty()) continue;
    const size_t comma = token.find(',');
    lines.back().push_back({std::stod(token.substr(0, comma)), std::stod(token.substr(comma + 1))});
  }
  return lines;
}

// Projects p onto the segment and measures to the nearest point of it. Clamping t to 0..1 keeps
// that point between the ends, which gives strokes round ends: for p (5,3) and the segment
// (0,0)-(4,0), t is 20/16, cut to 1, and the distance is that to (4,0), about 3.16.
double SegmentDistance(PointD p, PointD a, PointD b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  // This is the square of the length, which is what the division below needs. It is 0 when both
  // ends coincide, and then the distance to that one point is taken.
  const double length = dx * dx + dy * dy;
  const double t = length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Grid unit u oversampled pixels, the grid's top left at origin; a sample is ink within half a stroke of a line.
void DrawStrokes(Coverage& canvas, const std::string& strokes, double stroke, double u, PointD origin) {
  const auto lines = ParseStrokes(strokes);
  // Half a stroke lies outside the grid where a line runs along its edge; the further unit is a
  // margin. The box only limits the work, as the distance test decides what is ink.
  const double reach = stroke / 2 + 1;
  const int x0 = std::max(0, static_cast<int>(origin.x - reach * u));
  const int x1 = std::min(canvas.width - 1, static_cast<int>(origin.x + (kStrokeGridWidth + reach) * u) + 1);
  const int y0 = std::max(0, static_cast<int>(origin.y - reach * u));
  const int y1 = std::min(canvas.height - 1, static_cast<int>(origin.y + (kStrokeGridHeight + reach) * u) + 1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // The centre of the sample, converted to grid units, so that the stroke width can be
      // compared in units too.
      const PointD p{(x + 0.5 - origin.x) / u, (y + 0.5 - origin.y) / u};
      bool ink = false;
      for (const auto& line : lines) {
        for (size_t i = 0; !ink && i < line.size(); ++i) {
          // The last point is paired with itself, so the index stays in range and a line of a
          // single point still draws a dot.
          ink = SegmentDistance(p, line[i], line[std::min(i + 1, line.size() - 1)]) <= stroke / 2;
        }
        if (ink) break;
      }
      // Samples without ink are left as they are, so a drawing adds to what the canvas holds.
      if (ink) canvas.At(x, y) = 1;
    }
  }
}

void DrawMicrArt(Coverage& canvas, size_t index, double u, PointD origin) {
  for (int y = 0; y < canvas.height; ++y) {
    // Floor rather than a cast, which rounds towards zero: a sample just above the glyph at -0.4
    // would become row 0 and thicken its top edge. The column below needs the same.
    const int row = static_cast<int>(std::floor((y + 0.5 - origin.y) / u));
    if (row < 0 || row >= kMicrRows) continue;
    for (int x = 0; x < canvas.width; ++x) {
      const int column = static_cast<int>(std::floor((x + 0.5 - origin.x) / u));
      if (column < 0 || column >= kMicrColumns) continue;
      // Each glyph takes its seven cells and the space that follows, hence the step of
      // kMicrColumns + 1.
      if (kMicrArt[static_cast<size_t>(row)][index * (kMicrColumns + 1) + static_cast<size_t>(column)] == '#')
        canvas.At(x, y) = 1;
    }
  }
}

class Typeface {
 public:
  explicit Typeface(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened leaves data_ empty, which the next line reports together with
    // data that is no font.
    data_.assign(std::istreambuf_iterator<char>(file), {});
    if (data_.empty() || stbtt_InitFont(&font_, data_.data(), 0) == 0) throw std::runtime_error("cannot read " + path);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBox(&font_, '0', &x0, &y0, &x1, &y1);
    // The top of the '0' above the baseline in font units. What reaches below the baseline is not
    // counted.
    digitHeight_ = y1;
    int advance = 0;
    stbtt_GetCodepointHMetrics(&font_, '0', &advance, nullptr);
    // The advance of '0' in digit heights stands for all characters, which suits typefaces of
    // fixed pitch.
    pitch_ = static_cast<double>(advance) / digitHeight_;
  }

  // Glyph index 0 is the font's sign for a missing character.
  bool Has(int codepoint) const { return stbtt_FindGlyphIndex(&font_, codepoint) != 0; }
  double Pitch() const { return pitch_; }

  // The glyph with its origin (left end of the baseline) at origin, digits h oversampled pixels high.
  void Draw(Coverage& canvas, int codepoint, double h, PointD origin) const {
    // Chosen so that '0' rises h samples above the baseline; other characters keep their
    // proportion to it.
    const float scale = static_cast<float>(h / digitHeight_);
    // The whole part moves the bitmap and the fraction goes to the rasteriser as a subpixel shift.
    // Floor keeps the fraction between 0 and 1 for negative origins too: -0.25 splits into -1 and
    // 0.75.
    const double fx = std::floor(origin.x);
    const double fy = std::floor(origin.y);
    const auto sx = static_cast<float>(origin.x - fx);
    const auto sy = static_cast<float>(origin.y - fy);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The box is relative to the origin with y down, so y0 is negative for a glyph that rises
    // above the baseline.
    stbtt_GetCodepointBitmapBoxSubpixel(&font_, codepoint, scale, scale, sx, sy, &x0, &y0, &x1, &y1);
    const int w = x1 - x0;
    const int hh = y1 - y0;
    // A character without ink, such as a space, has an empty box and draws nothing.
    if (w <= 0 || hh <= 0) return;
    std::vector<uint8_t> bitmap(static_cast<size_t>(w) * hh);
    stbtt_MakeCodepointBitmapSubpixel(&font_, bitmap.data(), w, hh, w, scale, scale, sx, sy, codepoint);
    for (int y = 0; y < hh; ++y) {
      for (int x = 0; x < w; ++x) {
        const int cx = static_cast<int>(fx) + x0 + x;
        const int cy = static_cast<int>(fy) + y0 + y;
        if (cx < 0 || cy < 0 || cx >= canvas.width || cy >= canvas.height) continue;
        // The larger coverage wins, so a faint edge does not weaken ink that is already there.
        canvas.At(cx, cy) = std::max(canvas.At(cx, cy), bitmap[static_cast<size_t>(y) * w + x] / 255.0f);
      }
    }
  }

 private:
  // font_ keeps a pointer into these bytes, so they must live as long as it does and must not be
  // changed after the constructor. A copied Typeface would still point into the original's bytes.
  std::vector<unsigned char> data_;
  stbtt_fontinfo font_{};
  int digitHeight_ = 1;
  double pitch_ = 1;
};

// The first call loads both typefaces, so both files must be readable whichever font is wanted;
// otherwise the constructor throws. Any font but OcrA gets the OCR-B typeface, so callers must
// rule out Micr and Semi first.
const Typeface& TypefaceOf(IntgOcrFontIndex font) {
  static const Typeface ocrA("/usr/share/fonts/truetype/ocr-a/OCRA.ttf");
  static const Typeface ocrB("/usr/share/fonts/opentype/ocr-b/OCRB.otf");
  return font == IntgOcrFontIndex::OcrA ? ocrA : ocrB;
}

bool OutlineFont(IntgOcrFontIndex font) { return font == IntgOcrFontIndex::OcrA || font == IntgOcrFontIndex::OcrB; }

// The Unicode code point of a character byte of the OCR fonts (the euro sign is byte 0x80).
int Codepoint(uint8_t character) { return character == 0x80 ? 0x20AC : character; }

// These classes have no drawing of their own. DrawOcrGlyph draws the character that
// IntgOcrClassChar gives for them and then thickens it with Dilate.
bool SecondForm(IntgOcrFontIndex font, int klass) {
  return (font == IntgOcrFontIndex::OcrB && klass == kIntgOcrSecondOneClass) ||
         (font == IntgOcrFontIndex::Micr && klass == 14);
}

// Every ink sample spreads over a disc of the given radius.
Coverage Dilate(const Coverage& in, double radius) {
  // The result goes to a canvas of its own, since ink grown in place would be found again by later
  // samples and spread further.
  Coverage out(in.width, in.height);
  const int r = static_cast<int>(std::ceil(radius));
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      float best = 0;
      for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
          // Cuts the square of offsets down to a disc. With radius 2.4 the offset (2,1) stays, as
          // 5 is below 5.76, while (2,2) with 8 is dropped.
          if (dx * dx + dy * dy > radius * radius) continue;
          const int sx = x + dx;
          const int sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= in.width || sy >= in.height) continue;
          best = std::max(best, in.At(sx, sy));
        }
      }
      out.At(x, y) = best;
    }
  }
  return out;
}

}  // namespace

// The distance from one character to the next, in digit heights. MICR's is about 1.068, so digits
// 20 pixels high stand about 21.4 pixels apart.
double OcrPitch(IntgOcrFontIndex font) {
  switch (font) {
    case IntgOcrFontIndex::Micr:
      return 0.125 / 0.117;  // E-13B: eight characters an inch, digits 0.117 inch high
    case IntgOcrFontIndex::Semi:
      return 0.9;
    default:
      return TypefaceOf(font).Pitch();
  }
}

// True for the second forms and for signs drawn by strokes because the typeface lacks them. Semi
// glyphs and the other MICR glyphs are not reported, though they are drawn by hand too.
bool IsOcrStandIn(IntgOcrFontIndex font, int klass) {
  if (SecondForm(font, klass)) return true;
  if (!OutlineFont(font)) return false;
  const uint8_t character = IntgOcrClassChar(static_cast<int>(font), static_cast<uint8_t>(klass));
  // The typeface goes first: a sign it has is drawn from it, even with an entry in
  // kStandInStrokes.
  return kStandInStrokes.contains(character) && !TypefaceOf(font).Has(Codepoint(character));
}

// The digits take the middle half of the picture's height, with about half a digit height free
// above and below. dx and dy move the glyph in pixels and may be fractions. For MICR at height 20
// the picture is 24 by 40 pixels and the canvas 96 by 160 samples.
Image DrawOcrGlyph(IntgOcrFontIndex font, int klass, double height, double dx, double dy) {
  const double pitch = OcrPitch(font) * height;
  const int width = static_cast<int>(std::ceil(pitch)) + 2;
  const int rows = static_cast<int>(std::ceil(2 * height));
  Coverage canvas(width * kOversample, rows * kOversample);
  const double h = height * kOversample;
  // The top left of the character cell in samples, at the top edge of the digits.
  const PointD top{dx * kOversample, (height / 2 + dy) * kOversample};
  const uint8_t character = IntgOcrClassChar(static_cast<int>(font), static_cast<uint8_t>(klass));
  if (font == IntgOcrFontIndex::Micr) {
    // The result is used unchecked, so the character of each MICR class has to be in
    // kMicrArtCharacters.
    const size_t index = kMicrArtCharacters.find(static_cast<char>(character));
    const double u = h / kMicrRows;
    // Centres the seven columns in the pitch. At height 20 the pitch is about 85.5 samples and the
    // glyph 62.2, which leaves about 11.6 on the left.
    DrawMicrArt(canvas, index, u, {top.x + (pitch * kOversample - kMicrColumns * u) / 2, top.y});
  } else if (font == IntgOcrFontIndex::Semi) {
    const double u = h / kStrokeGridHeight;
    DrawStrokes(canvas, kSemiStrokes.at(character), kSemiStroke, u,
                {top.x + (pitch * kOversample - kStrokeGridWidth * u) / 2, top.y});
  } else if (IsOcrStandIn(font, klass) && !SecondForm(font, klass)) {
    const double u = h / kStrokeGridHeight;
    DrawStrokes(canvas, kStandInStrokes.at(character), kStandInStroke, u,
                {top.x + (pitch * kOversample - kStrokeGridWidth * u) / 2, top.y});
  } else {
    const Typeface& face = TypefaceOf(font);
    // Draw wants the baseline, which lies one digit height below the top.
    face.Draw(canvas, Codepoint(character), h, {top.x, top.y + h});
  }
  // Done before averaging, so the growth may be a fraction of a pixel. At height 20, h is 80 and
  // the radius 4 samples, one pixel all round.
  if (SecondForm(font, klass)) canvas = Dilate(canvas, kBoldGrowth * h);

  Image glyph(width, rows, kWhite);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) {
      float sum = 0;
      for (int sy = 0; sy < kOversample; ++sy) {
        for (int sx = 0; sx < kOversample; ++sx) sum += canvas.At(x * kOversample + sx, y * kOversample + sy);
      }
      // The mean coverage of 16 samples, turned round so that full ink is 0 and none is 255. With
      // 8 samples inked the value is 127.5, rounded to 128.
      glyph.At(x, y) = static_cast<uint8_t>(std::lround(255.0 * (1.0 - sum / (kOversample * kOversample))));
    }
  }
  return glyph;
}

// A byte of 0x01 is an escape: the byte after it is a class number, which reaches classes that no
// character maps to. Margins are one digit height on the left and half of one above the first
// line, besides the blank space in the glyph pictures themselves.
Image DrawOcrText(IntgOcrFontIndex font, const std::vector<std::string>& lines, double height) {
  const double pitch = OcrPitch(font) * height;
  const double spacing = 1.6 * height;
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  // The length is counted in bytes, so an escape counts twice. That makes the page wider than
  // needed, not too narrow.
  const int width = static_cast<int>(std::ceil(pitch * static_cast<double>(longest) + 2 * height)) + 4;
  const int rows = static_cast<int>(std::ceil(spacing * static_cast<double>(lines.size()) + 2 * height));
  Image text(width, rows, kWhite);
  const IntgOcrFontData& data = IntgOcrFont(font);
  for (size_t row = 0; row < lines.size(); ++row) {
    const std::string& line = lines[row];
    // Counts character cells while i counts bytes. They part at an escape, whose two bytes fill
    // one cell.
    int position = 0;
    for (size_t i = 0; i < line.size(); ++i, ++position) {
      int klass = (*data.charToClass)[static_cast<uint8_t>(line[i])];
      if (line[i] == '\x01' && i + 1 < line.size()) klass = static_cast<uint8_t>(line[++i]);
      // The cell stays blank but position still moves on, so spaces and unknown characters keep
      // their width. The last test keeps a class number from an escape within the font.
      if (klass == kIntgOcrNoClass || klass == kIntgOcrSpaceClass || klass >= data.classCount) continue;
      const double x = height + position * pitch;
      const double y = height / 2 + static_cast<double>(row) * spacing;
      // The fraction of the place goes into the drawing and the whole part into the offset below,
      // so rounding does not add up along the line. At height 20 in MICR the second character
      // starts at 41.37 and is drawn with dx 0.37 at column 41.
      const Image glyph = DrawOcrGlyph(font, klass, height, x - std::floor(x), y - std::floor(y));
      const int ox = static_cast<int>(std::floor(x));
      const int oy = static_cast<int>(std::floor(y));
      for (int gy = 0; gy < glyph.Height(); ++gy) {
        for (int gx = 0; gx < glyph.Width(); ++gx) {
          const int tx = ox + gx;
          const int ty = oy + gy;
          if (tx < 0 || ty < 0 || tx >= text.Width() || ty >= text.Height()) continue;
          // The darker value wins. Glyph pictures are wider than the pitch and, at twice the digit
          // height, taller than the line spacing of 1.6, so copying them would let their white
          // edges wipe out neighbouring ink.
          text.At(tx, ty) = std::min(text.At(tx, ty), glyph.At(gx, gy));
        }
      }
    }
  }
  return text;
}

}  // namespace kestro
