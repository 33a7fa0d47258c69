/*
 * Makes the camera frames that tests decode. Symbols come from libzint or from given modules and
 * bar widths, as module rows or as artwork. Photograph starts a blank frame, paints the artwork by
 * asking for each frame pixel how much ink it sees, then blurs and adds noise; scenes with several
 * symbols call Paint repeatedly and Develop once at the end. SharpFrame skips the lens and copies
 * modules to whole pixels. Noise comes from a seed, so a shot gives the same frame each time.
 */
#include "support/frames.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <numeric>
#include <random>
#include <stdexcept>

#include "base/bytes.h"

namespace kestro {
namespace {

constexpr uint8_t kInk = 0;
constexpr uint8_t kPaper = 255;

using ZintHandle = std::unique_ptr<zint_symbol, void (*)(zint_symbol*)>;

ZintHandle RunEncoder(const ZintSymbol& request) {
  ZintHandle symbol(ZBarcode_Create(), ZBarcode_Delete);
  symbol->symbology = request.symbology;
  symbol->option_1 = request.option1;
  symbol->option_2 = request.option2;
  symbol->option_3 = request.option3;
  // string::copy writes no terminator, so the array's last byte is left as the library set it.
  request.primary.copy(symbol->primary, sizeof symbol->primary - 1);
  symbol->input_mode = request.inputMode;
  symbol->output_options = request.outputOptions | OUT_BUFFER_INTERMEDIATE;
  symbol->eci = request.eci;
  symbol->height = request.height;
  symbol->structapp = request.structuredAppend;
  symbol->border_width = request.borderWidth;
  symbol->whitespace_width = request.whitespaceWidth;
  symbol->show_hrt = 0;
  const ByteView data = AsBytes(request.data);
  // Warnings rank below ZINT_ERROR and are let through. The message is copied into the exception
  // before the handle frees the symbol.
  if (ZBarcode_Encode(symbol.get(), data.data(), static_cast<int>(data.size())) >= ZINT_ERROR) {
    throw std::runtime_error(std::string("zint: ") + symbol->errtxt);
  }
  return symbol;
}

struct Position {
  double x;
  double y;
};

// Maps between the frame and the artwork.
class Projection {
 public:
  // scale_ is artwork pixels per frame pixel: artwork at 2 pixels a module, shown at 4, gives 0.5.
  Projection(const Artwork& artwork, const Shot& shot)
      : centre_{1.0 * shot.centre.x, 1.0 * shot.centre.y},
        middle_{artwork.image.Width() / 2.0, artwork.image.Height() / 2.0},
        scale_(artwork.pixelsPerModule / shot.moduleSize),
        handedness_(shot.mirrored ? -1 : 1),
        turn_(UnitVector(shot.angle)),
        tilt_(UnitVector(shot.tilt)) {}

  // Undoes the turn about the centre, then the perspective. A label point s from the centre
  // appears at s * cos * D / (D + s * sin), and onLabel is that solved for s. At a tilt of 30
  // degrees, 100 pixels across come from 122.5 on the label, and depth is 1.061. The divisor
  // reaches 0 at D / tan(tilt), 1732 pixels for 30 degrees, well outside the frame.
  Position ToArtwork(double x, double y) const {
    const double across = (x - centre_.x) * turn_.x + (y - centre_.y) * turn_.y;
    const double down = (y - centre_.y) * turn_.x - (x - centre_.x) * turn_.y;
    const double onLabel = across * kDistance / (kDistance * tilt_.x - across * tilt_.y);
    const double depth = 1 + onLabel * tilt_.y / kDistance;
    return {middle_.x + handedness_ * onLabel * scale_, middle_.y + down * depth * scale_};
  }

  // How far one frame pixel can reach in the artwork.
  double Footprint() const { return 4 * scale_; }

 private:
  static constexpr double kDistance = 1000;  // from the lens to the label, in pixels

  static Position UnitVector(double degrees) {
    const double radians = degrees * std::numbers::pi / 180;
    return {std::cos(radians), std::sin(radians)};
  }

  Position centre_;
  Position middle_;
  double scale_;
  double handedness_;
  Position turn_;
  Position tilt_;
};

// The share of a frame pixel that ink covers.
double InkCoverage(const ImageView& artwork, const Projection& projection, int x, int y) {
  const Position near = projection.ToArtwork(x, y);
  const double reach = projection.Footprint();
  // Most of a frame is usually far from the symbol, so this spares those pixels the 16 samples.
  // The margin keeps pixels that straddle the artwork's border.
  if (near.x < -reach || near.y < -reach || near.x > artwork.width + reach || near.y > artwork.height + reach) return 0;

  // A sheared 4 x 4 grid has 16 distinct columns and rows, which places an upright edge to a sixteenth of a pixel.
  constexpr int kSamples = 16;
  int ink = 0;
  for (int i = 0; i < kSamples; ++i) {
    // The row offsets run 0, 4, 8, 12, 1, 5 and so on up to 15, in sixteenths, so no two samples
    // share a row or a column.
    const Position p = projection.ToArtwork(x + (i + 0.5) / kSamples, y + (i % 4 * 4 + i / 4 + 0.5) / kSamples);
    // Samples off the artwork count as paper. The test comes before the cast, which rounds towards
    // zero and would move -0.5 into column 0.
    if (p.x >= 0 && p.y >= 0 && p.x < artwork.width && p.y < artwork.height) {
      ink += kPaper - artwork.At(static_cast<int>(p.x), static_cast<int>(p.y));
    }
  }
  return 1.0 * ink / (kSamples * kPaper);
}

// Blurs the rows and returns them as columns, so that two calls blur both ways.
Image BlurredAndTransposed(const Image& image, double sigma) {
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<float> kernel;
  for (int i = -radius; i <= radius; ++i) kernel.push_back(static_cast<float>(std::exp(-i * i / (2 * sigma * sigma))));
  const float total = std::accumulate(kernel.begin(), kernel.end(), 0.0F);

  const ImageView source = image.View();
  Image result(source.height, source.width);
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < source.width; ++x) {
      float sum = 0;
      for (int i = -radius; i <= radius; ++i) sum += kernel[i + radius] * source.AtClamped(x + i, y);
      // Dividing by the sum of the weights keeps an even area at its own grey level, although the
      // kernel is cut off at the radius.
      result.At(y, x) = static_cast<uint8_t>(sum / total + 0.5F);
    }
  }
  return result;
}

void AddNoise(Image& frame, double sigma, unsigned seed) {
  // The sum of a random word's four bytes is nearly normal, and the same with every standard library.
  constexpr double kMean = 4 * 127.5;
  // One byte has a variance of (256 * 256 - 1) / 12 = 5461.25; four add up to 21845, whose root is
  // 147.8.
  constexpr double kDeviation = 147.8;
  std::mt19937 random(seed);
  for (uint8_t& pixel : frame.Pixels()) {
    const uint32_t word = random();
    const int sum = (word & 0xFF) + (word >> 8 & 0xFF) + (word >> 16 & 0xFF) + (word >> 24);
    // A sum of 658 lies one deviation above 510 and so adds about sigma grey levels. The clamp has
    // to come before the cast, as a value outside 0 to 255 would not convert to a byte in a
    // defined way.
    pixel = static_cast<uint8_t>(std::clamp(pixel + (sum - kMean) * (sigma / kDeviation) + 0.5, 0.0, 255.0));
  }
}

}  // namespace

ModuleRows EncodeModules(const ZintSymbol& symbol) {
  const ZintHandle encoded = RunEncoder(symbol);
  ModuleRows rows(encoded->rows, std::vector<bool>(encoded->width));
  for (int y = 0; y < encoded->rows; ++y) {
    // Modules are packed eight to a byte with the leftmost in the lowest bit: module 10 is bit 2
    // of byte 1.
    for (int x = 0; x < encoded->width; ++x) rows[y][x] = encoded->encoded_data[y][x / 8] >> x % 8 & 1;
  }
  return rows;
}

Artwork Encode(const ZintSymbol& symbol) {
  const ZintHandle encoded = RunEncoder(symbol);
  const bool hexagons = symbol.symbology == BARCODE_MAXICODE;
  const bool dots = (symbol.outputOptions & BARCODE_DOTTY_MODE) != 0;
  encoded->scale = dots ? 5 : hexagons ? 2 : 1;
  if (ZBarcode_Buffer(encoded.get(), 0) >= ZINT_ERROR) throw std::runtime_error(encoded->errtxt);

  // The raster has 2 pixels a module at scale 1, or 10 for the hexagons, which makes 2 for plain
  // symbols, 10 for dots and 20 for hexagons.
  Artwork artwork{Image(encoded->bitmap_width, encoded->bitmap_height), encoded->scale * (hexagons ? 10 : 2)};
  // The buffer holds one character per pixel because RunEncoder asks for the intermediate form. It
  // belongs to the encoder's handle, so it is copied while that lives.
  const std::span raster(encoded->bitmap, artwork.image.Pixels().size());
  std::ranges::transform(raster, artwork.image.Pixels().begin(), [](uint8_t c) { return c == '1' ? kInk : kPaper; });
  return artwork;
}

// Needs at least one row, and rows no shorter than the first, which sets the width.
Artwork DrawModules(const ModuleRows& rows, int rowHeight) {
  Image image(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()) * rowHeight);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) image.At(x, y) = rows[y / rowHeight][x] ? kInk : kPaper;
  }
  return {image};
}

Artwork DrawBars(const std::vector<double>& widths, int height) {
  constexpr int kPixelsPerModule = 8;
  Bytes row;
  double edge = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    edge += widths[i];
    // Rounds the running edge rather than each width, so errors do not build up: widths 1.3 and
    // 1.3 end at pixels 10 and 21, where rounding each would end at 20. resize fills just the new
    // pixels, so earlier bars keep their shade.
    row.resize(std::lround(edge * kPixelsPerModule), i % 2 == 0 ? kInk : kPaper);
  }
  Image image(static_cast<int>(row.size()), height * kPixelsPerModule);
  for (int y = 0; y < image.Height(); ++y) std::ranges::copy(row, &image.At(0, y));
  return {image, kPixelsPerModule};
}

Image BlankFrame(const Shot& shot) { return Image(kFrameWidth, kFrameHeight, shot.inverted ? shot.ink : shot.paper); }

void Paint(Image& frame, const Artwork& artwork, const Shot& shot) {
  const Projection projection(artwork, shot);
  // An inverted shot swaps the two shades here and in BlankFrame; both have to agree, or the
  // symbol would vanish into its background.
  const int ink = shot.inverted ? shot.paper : shot.ink;
  for (int y = 0; y < frame.Height(); ++y) {
    for (int x = 0; x < frame.Width(); ++x) {
      const double coverage = InkCoverage(artwork.image.View(), projection, x, y);
      uint8_t& pixel = frame.At(x, y);
      // Mixes with what the frame already shows, so earlier symbols stay: half coverage takes 220
      // with ink 30 to 125. Pixels without ink are left untouched.
      if (coverage > 0) pixel = static_cast<uint8_t>(std::lround(pixel + (ink - pixel) * coverage));
    }
  }
}

void Develop(Image& frame, const Shot& shot) {
  // The second pass turns the picture upright again. Noise comes after the blur, which would
  // otherwise smooth it away.
  if (shot.blur > 0) frame = BlurredAndTransposed(BlurredAndTransposed(frame, shot.blur), shot.blur);
  if (shot.noise > 0) AddNoise(frame, shot.noise, shot.seed);
}

Image Photograph(const Artwork& artwork, const Shot& shot) {
  Image frame = BlankFrame(shot);
  Paint(frame, artwork, shot);
  Develop(frame, shot);
  return frame;
}

Image SharpFrame(const ModuleRows& rows, const SharpShot& shot) {
  const int rowHeight = rows.size() == 1 ? shot.barHeight : shot.rowHeight;
  const int across = static_cast<int>(rows.front().size());
  const int down = static_cast<int>(rows.size()) * rowHeight;
  const bool sideways = shot.quarterTurns % 2 != 0;
  const int width = (sideways ? down : across) * shot.moduleSize;
  const int height = (sideways ? across : down) * shot.moduleSize;
  // Also keeps left and top from going negative below.
  if (width > kFrameWidth || height > kFrameHeight) throw std::invalid_argument("the symbol does not fit the frame");

  const uint8_t ink = shot.inverted ? kPaper : kInk;
  Image frame(kFrameWidth, kFrameHeight, shot.inverted ? kInk : kPaper);
  const int left = (kFrameWidth - width) / 2;
  const int top = (kFrameHeight - height) / 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The module that a clockwise turn of the symbol brings to (x, y) of the turned picture.
      const int u = x / shot.moduleSize;
      const int v = y / shot.moduleSize;
      int column = u, row = v;
      // The double remainder brings negative turns into range: -1 becomes 3, a quarter turn
      // anticlockwise.
      switch ((shot.quarterTurns % 4 + 4) % 4) {
        case 1:
          // The top left corner of the turned picture, u = v = 0, shows column 0 of the bottom
          // row, which is where a clockwise turn takes it from.
          column = v, row = down - 1 - u;
          break;
        case 2:
          column = across - 1 - u, row = down - 1 - v;
          break;
        case 3:
          column = across - 1 - v, row = u;
          break;
        default:
          break;
      }
      // row counts module heights, so it is divided by rowHeight to find the row of the symbol.
      if (rows[row / rowHeight][column]) frame.At(left + x, top + y) = ink;
    }
  }
  return frame;
}

void WritePgm(const std::string& path, const Image& image) {
  std::ofstream file(path, std::ios::binary);
  file << "P5\n" << image.Width() << ' ' << image.Height() << "\n255\n" << AsText(image.Pixels());
}

}  // namespace kestro
