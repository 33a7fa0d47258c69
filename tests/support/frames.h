// Camera frames for tests: a symbol from the independent encoder, or a pattern of our own, seen through a lens.
//
//   const Image frame = Photograph(Encode({BARCODE_QRCODE, "Hello"}), {.moduleSize = 5, .angle = 30});
#pragma once

#include <zint.h>

#include <string>
#include <vector>

#include "imaging/image.h"

namespace kestro {

// What to ask of libzint. The options are those of its manual.
struct ZintSymbol {
  int symbology = BARCODE_CODE128;
  std::string data;
  int option1 = -1;
  int option2 = 0;
  int option3 = 0;
  std::string primary;
  int inputMode = DATA_MODE;
  int outputOptions = 0;
  int eci = 0;
  float height = 0;  // modules; 0 is the encoder's default
  zint_structapp structuredAppend{};
  int borderWidth = 0;  // modules, of the bind or box that outputOptions asks for
  int whitespaceWidth = 0;
};

// Rows of modules; true is dark.
using ModuleRows = std::vector<std::vector<bool>>;

// A printed symbol without its quiet zone: 0 is full ink and 255 is paper.
struct Artwork {
  Image image;
  double pixelsPerModule = 1;
};

// Both throw when the encoder refuses.
ModuleRows EncodeModules(const ZintSymbol& symbol);
Artwork Encode(const ZintSymbol& symbol);

Artwork DrawModules(const ModuleRows& rows, int rowHeight = 1);

// Widths in modules, a bar first.
Artwork DrawBars(const std::vector<double>& widths, int height = 40);

struct Shot {
  double moduleSize = 3;  // pixels
  double angle = 0;       // degrees, clockwise
  double tilt = 0;        // degrees by which the label's right side leans away
  Point centre{kFrameWidth / 2, kFrameHeight / 2};
  double blur = 0.6;  // standard deviation, pixels
  double noise = 1;   // standard deviation, grey levels
  int ink = 30;
  int paper = 220;
  bool inverted = false;
  bool mirrored = false;
  unsigned seed = 1;
};

// One symbol on an otherwise empty 640 x 480 frame.
Image Photograph(const Artwork& artwork, const Shot& shot = {});

// The stages of Photograph, for scenes with several symbols or with damage.
Image BlankFrame(const Shot& shot = {});
void Paint(Image& frame, const Artwork& artwork, const Shot& shot);
void Develop(Image& frame, const Shot& shot);  // blur and noise

// As a screen or a file shows a symbol: black on white, no blur, no noise, every module a square of whole pixels.
struct SharpShot {
  int moduleSize = 4;     // pixels
  int quarterTurns = 0;   // clockwise
  int barHeight = 40;     // modules, for a symbol of one row
  int rowHeight = 1;      // modules, for each row of a symbol of several rows
  bool inverted = false;  // white on black
};

// The symbol in the middle of an otherwise empty frame; throws when it does not fit.
Image SharpFrame(const ModuleRows& rows, const SharpShot& shot = {});

// For looking at a frame that fails.
void WritePgm(const std::string& path, const Image& image);

}  // namespace kestro
