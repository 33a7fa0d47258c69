// Writes src/decoders/integrated/ocr/font_cells.inc to standard output: engine I's OCR reference cells. Every glyph is
// drawn at several sizes, blurs and sub-pixel positions, boxed tightly as the row reader boxes a character, turned into
// a cell by the reader's own extraction, and the cells of one class are averaged.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "decoders/integrated/ocr/cells.h"
#include "tools/generator_arguments.h"
#include "tools/ocr_cells/glyphs.h"

namespace kestro {
namespace {

constexpr std::array<double, 5> kDigitHeights = {10, 13, 17, 22, 28};  // pixels
constexpr std::array<double, 2> kBlurs = {0.5, 0.9};                   // standard deviation, pixels
struct Phase {
  double dx;
  double dy;
};
constexpr std::array<Phase, 4> kPhases = {{{0, 0}, {0.5, 0.25}, {0.25, 0.5}, {0.75, 0.75}}};
constexpr int kPadding = 6;  // pixels of paper around the glyph, so that no sample of the box falls off the image

struct Table {
  const char* name;
  IntgOcrFontIndex font;
};
constexpr std::array<Table, kIntgOcrFontCount> kTables = {{
    {"kIntgOcrACells", IntgOcrFontIndex::OcrA},
    {"kIntgOcrBCells", IntgOcrFontIndex::OcrB},
    {"kIntgMicrCells", IntgOcrFontIndex::Micr},
    {"kIntgSemiCells", IntgOcrFontIndex::Semi},
}};

Image Blur(const Image& in, double sigma) {
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel(static_cast<size_t>(2 * radius + 1));
  double total = 0;
  for (int i = -radius; i <= radius; ++i)
    total += kernel[static_cast<size_t>(i + radius)] = std::exp(-i * i / (2 * sigma * sigma));
  for (double& k : kernel) k /= total;
  const int w = in.Width();
  const int h = in.Height();
  std::vector<double> across(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double sum = 0;
      for (int i = -radius; i <= radius; ++i)
        sum += kernel[static_cast<size_t>(i + radius)] * in.At(std::clamp(x + i, 0, w - 1), y);
      across[static_cast<size_t>(y) * w + x] = sum;
    }
  }
  Image out(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double sum = 0;
      for (int i = -radius; i <= radius; ++i)
        sum +=
            kernel[static_cast<size_t>(i + radius)] * across[static_cast<size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
      out.At(x, y) = static_cast<uint8_t>(std::clamp<long>(std::lround(sum), 0, 255));
    }
  }
  return out;
}

Image Pad(const Image& glyph) {
  Image out(glyph.Width() + 2 * kPadding, glyph.Height() + 2 * kPadding, 255);
  for (int y = 0; y < glyph.Height(); ++y) {
    for (int x = 0; x < glyph.Width(); ++x) out.At(x + kPadding, y + kPadding) = glyph.At(x, y);
  }
  return out;
}

// The cell of one rendering: ink is what lies below the middle of the glyph's darkest value and the paper, and the
// box encloses it, its corners on the outermost ink pixels as the row reader's boundary points are.
std::optional<IntgOcrFeatureCell> CellOf(Image& image) {
  int darkest = 255;
  for (const uint8_t v : image.Pixels()) darkest = std::min<int>(darkest, v);
  const int level = (darkest + 255) / 2;
  int x0 = image.Width(), y0 = image.Height(), x1 = -1, y1 = -1;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (image.At(x, y) > level) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return std::nullopt;
  constexpr int kOne = 1 << kIntgOcrSubPixelBits;
  IntgOcrCellSource source;
  source.box = {Point{x0 * kOne, y0 * kOne}, Point{x0 * kOne, y1 * kOne}, Point{x1 * kOne, y0 * kOne},
                Point{x1 * kOne, y1 * kOne}};
  source.faintAllowed = true;
  source.inkLevel = static_cast<uint8_t>(level);
  const ImageDescriptor descriptor =
      IntgWholeImage(image.Pixels().data(), image.Width(), image.Height(), image.Width());
  return IntgOcrSampleCell(descriptor, source);
}

IntgOcrFeatureCell AverageCell(IntgOcrFontIndex font, int klass) {
  std::array<double, kIntgOcrCellSize> sum{};
  int count = 0;
  for (const double height : kDigitHeights) {
    for (const double blur : kBlurs) {
      for (const Phase phase : kPhases) {
        Image image = Pad(Blur(DrawOcrGlyph(font, klass, height, phase.dx, phase.dy), blur));
        const auto cell = CellOf(image);
        if (!cell) continue;
        for (size_t i = 0; i < sum.size(); ++i) sum[i] += (*cell)[i];
        ++count;
      }
    }
  }
  IntgOcrFeatureCell average{};
  average.fill(255);
  if (count == 0) return average;
  for (size_t i = 0; i < sum.size(); ++i) average[i] = static_cast<uint8_t>(std::lround(sum[i] / count));
  return average;
}

void PrintCharacter(uint8_t c) {
  if (c == '\'' || c == '\\') {
    std::printf("'\\%c'", c);
  } else if (c < 0x20 || c >= 0x7F) {
    std::printf("0x%02X", c);
  } else {
    std::printf("'%c'", c);
  }
}

void PrintTable(const Table& table) {
  const IntgOcrFontData& data = IntgOcrFont(table.font);
  std::printf("const std::array<IntgOcrReferenceCell, %d> %s = {{\n", data.classCount, table.name);
  for (int k = 0; k < data.classCount; ++k) {
    const IntgOcrFeatureCell cell = AverageCell(table.font, k);
    std::printf("    // class %d%s\n    {", k,
                IsOcrStandIn(table.font, k) ? ", a stand-in drawn by the generator" : "");
    PrintCharacter(IntgOcrClassChar(static_cast<int>(table.font), static_cast<uint8_t>(k)));
    std::printf(",\n     {");
    for (int r = 0; r < kIntgOcrCellRows; ++r) {
      if (r > 0) std::printf("      ");
      for (int c = 0; c < kIntgOcrCellColumns; ++c) {
        std::printf("%3d%s", cell[static_cast<size_t>(r * kIntgOcrCellColumns + c)],
                    r == kIntgOcrCellRows - 1 && c == kIntgOcrCellColumns - 1 ? "" : ",");
      }
      std::printf(r == kIntgOcrCellRows - 1 ? "}},\n" : "\n");
    }
  }
  std::printf("}};\n");
}

}  // namespace
}  // namespace kestro

int main(int argc, char** argv) {
  using namespace kestro;
  constexpr std::string_view kUsage =
      "Usage: kestro-ocr-cells > src/decoders/integrated/ocr/font_cells.inc\n"
      "Prints the Integrated engine's reference cells of its text typefaces: OCR-A and OCR-B from the typefaces\n"
      "installed under /usr/share/fonts, MICR E-13B and SEMI as drawn in tools/ocr_cells/glyphs.cpp.\n";
  if (const auto status = tools::AnswerArguments(argc, argv, "kestro-ocr-cells", kUsage)) return *status;
  std::printf(
      "// Made by tools/ocr_cells (kestro-ocr-cells) from OCRA.ttf and OCRB.otf; MICR E-13B and SEMI are drawn\n");
  std::printf("// by hand in tools/ocr_cells/glyphs.cpp and are unverified against real print. Do not edit.\n");
  std::printf("// clang-format off\n");
  for (const Table& table : kTables) PrintTable(table);
  std::printf("// clang-format on\n");
  return 0;
}
