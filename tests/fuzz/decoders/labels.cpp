/*
 * Draws one label from the fuzz input: mostly an encoded symbol, otherwise lines of text, a rack
 * of Code 128 rows or a chart of rings. ChooseLabel picks the kind, and only the text path touches
 * the engine context, to which it gives the typeface, template and check string. Text and Rack lay
 * their pieces on a blank sheet through Stick, which turns and clips them. The artwork returned
 * pairs the image with its module size wherever a module is not one pixel.
 */
#include "fuzz/decoders/labels.h"

#include <cmath>

#include "fuzz/decoders/symbols.h"
#include "tools/ocr_templates/typesetter.h"

namespace kestro {
namespace {

constexpr uint8_t kPaper = 255;

// What falls outside the label is lost.
void Stick(Image& label, const Image& piece, Point corner, int quarterTurns = 0) {
  for (int y = 0; y < piece.Height(); ++y) {
    for (int x = 0; x < piece.Width(); ++x) {
      // Turns are clockwise and quarterTurns must be 0 to 3, as it indexes the array. The corner
      // is the top left of the piece after turning: in a piece 10 wide and 4 high, pixel (0, 0)
      // has back (9, 3) and one turn puts it at (3, 0).
      const Point back{piece.Width() - 1 - x, piece.Height() - 1 - y};
      const Point at = corner + std::array<Point, 4>{{{x, y}, {back.y, x}, back, {y, back.x}}}[quarterTurns];
      if (label.View().Contains(at.x, at.y)) label.At(at.x, at.y) = piece.At(x, y);
    }
  }
}

Artwork Text(CorvexaContext& ctx, Choices& choices) {
  struct Field {
    const char* text;
    const char* classes;
    const char* check;
  };
  constexpr Field kFields[] = {
      {"20261226", "ddddddddrdddddddd", ""},
      {"KESTRO 12", "lllllltddtggh", ""},
      {"T011000015T", "TdddddddddT", ""},
      {"ISBN0-306-40615-2", "ISBNd-ddd-ddddd-k", "0123456789X"},
      {"4006381333931", "ddddddddddddc", "0123456789x3x1"},
      {"12343", "ddddk", "0123456789mod11"},
      {"5+123470", "d+ddddcc", "0123456789mod97"},
      {"1234", "dcck", "0123456789"},
      {"L898902C36UTO7408122F1204159ZE184226B<<<<<10", "eeeeeeeeeklllddddddklddddddkeeeeeeeeeeeeeekk",
       "0123456789x731"},
  };
  constexpr int kHeight = 36;
  constexpr double kPixelsPerModule = 5;  // so that the usual module sizes give legible characters
  const Field& field = choices.Among(kFields);
  std::string classes = field.classes;
  while (choices.OneIn(3)) classes[choices.Below(static_cast<int>(classes.size()))] = choices.Among("cckkrrtdeagh<+");
  // One number serves both the menu and the typesetter, so the engine expects the typeface that is
  // really drawn.
  const int typeface = choices.Between(1, static_cast<int>(CvxTypeface::Wafer));
  CvxSetMenu(ctx, MenuTag::OcrFont, typeface);
  CvxSetMenuString(ctx, MenuTag::OcrTemplate, classes);
  // A check string from another row of the table may not fit the template, nor the text.
  CvxSetMenuString(ctx, MenuTag::OcrCheck, choices.OneIn(3) ? choices.Among(kFields).check : field.check);

  const Image line = Typeset(static_cast<CvxTypeface>(typeface), field.text, kHeight);
  const int lines = choices.Between(1, 3);
  Image label(line.Width(), line.Height() * lines, kPaper);
  for (int row = 0; row < lines; ++row) Stick(label, line, {0, row * line.Height()});
  return {label, kPixelsPerModule};
}

// Rows of Code 128, with an indicator across the end of one of them. A pixel is a module.
Artwork Rack(Choices& choices) {
  constexpr int kRowPitch = 42;
  // Bars of 29 in a pitch of 42 leave 13 blank pixels between rows. The first row starts at 21,
  // half a pitch down.
  constexpr int kRowHeight = 29;
  constexpr int kRowLeft = 64;
  constexpr int kMostRows = 8;
  const int rows = choices.Between(1, kMostRows);
  const auto bars = [](const std::string& text) {
    return DrawModules(EncodeModules({.data = text}), kRowHeight).image;
  };
  Image label(kRowLeft + 160, (rows + 1) * kRowPitch, kPaper);
  for (int row = 0; row < rows; ++row) {
    if (choices.OneIn(8)) continue;
    // A number that differs from the row's place gives duplicates and rows out of order. Row 2
    // normally reads 10000002ABC0001.
    const std::string number = std::to_string(choices.OneIn(8) ? choices.Below(kMostRows) : row);
    const std::string text = choices.OneIn(8) ? "X" + number : "1000000" + number + "ABC0001";
    Stick(label, bars(text), {kRowLeft, kRowPitch / 2 + row * kRowPitch}, 2 * choices.OneIn(4));
  }
  // Turned a quarter, the indicator is 29 pixels wide and covers columns 8 to 36, clear of the
  // rows at 64.
  if (!choices.OneIn(4))
    Stick(label, bars("42"), {8, 12 + kRowPitch * (choices.OneIn(4) ? choices.Below(rows) : 0)}, 1);
  return {label};
}

// Rings around a disc.
Artwork Chart(Choices& choices) {
  const int ring = choices.Between(4, 14);
  const double disc = ring * choices.Between(10, 20) / 10.0;
  Image chart(kFrameWidth, kFrameHeight);
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      const double beyondDisc = std::hypot(x - kFrameWidth / 2, y - kFrameHeight / 2) - disc;
      // With rings of 10 and a disc of 15, distances under 15 are black, 15 to 25 white, 25 to 35
      // black. The disc needs its own test because the cast truncates towards zero: 5 pixels
      // inside the edge gives -0.5, then 0, which would count as white.
      chart.At(x, y) = beyondDisc < 0 || static_cast<int>(beyondDisc / ring) % 2 != 0 ? 0 : kPaper;
    }
  }
  return {chart, 2};
}

}  // namespace

// The kinds are tried in turn, so each gets its share of what the earlier ones left: a rack is one
// in twelve of the labels that are not text.
Artwork ChooseLabel(CorvexaContext& ctx, Choices& choices) {
  if (choices.OneIn(8)) return Text(ctx, choices);
  if (choices.OneIn(12)) return Rack(choices);
  if (choices.OneIn(32)) return Chart(choices);
  return Encode(ChooseSymbol(choices));
}

}  // namespace kestro
