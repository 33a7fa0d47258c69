// Writes src/decoders/corvexa/ocr/glyphs.inc to standard output: each character is set in its typeface and measured
// by the reader's own code.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/generator_arguments.h"
#include "tools/ocr_templates/typesetter.h"

namespace kestro {
namespace {

constexpr int kHeight = 96;  // steps of the contour: a character 24 pixels high, followed in quarter pixels
constexpr int kQuarterPixelBits = 2;
constexpr int kBlurRadius = 2;

struct Table {
  const char* name;
  CvxTypeface typeface;
  std::string_view characters;
  std::string_view alsoHeavy;  // these get a second form, as printed with too much ink
};

// A letter must have a column in the typesetter's own MICR grid: kMicrGlyphs takes the parts a to
// f from there and leaves out the whole symbols T, A, O and D. A character listed in alsoHeavy as
// well gets two rows in the finished table, both under the same character.
constexpr Table kTables[] = {
    {"kOcrAGlyphs", CvxTypeface::OcrA, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ()<>/\\+-*$", "1"},
    {"kOcrBGlyphs", CvxTypeface::OcrB, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ()<>/\\+-*$#", "\\0123456789D#MN"},
    {"kBanknoteGlyphs", CvxTypeface::Banknote, "0123456789ABCDEFGHIJKLMNPQRSTUVWXYZ*", "M"},
    {"kMicrGlyphs", CvxTypeface::Micr, "0123456789abcdef", ""},
    {"kWaferGlyphs", CvxTypeface::Wafer, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-.", ""},
};

// The outer contour after the lens has rounded the corners; a higher level takes more of the blurred edge for ink.
std::vector<CvxContour> OutlineOf(const Image& glyph, int level) {
  // Ground is where the mean of the 5 x 5 window exceeds the level; comparing the sum with 25
  // times the level saves the division. On a straight black edge, level 128 puts the limit at
  // 3200: two black columns in the window leave 3825, ground, and three leave 2550, ink, so the
  // edge stays in place. Level 224 puts it at 5600, so a single black column (5100) is enough and
  // the edge moves out by two pixels.
  const auto isGround = [&](CvxPoint p) {
    int sum = 0;
    for (int y = -kBlurRadius; y <= kBlurRadius; ++y) {
      for (int x = -kBlurRadius; x <= kBlurRadius; ++x) sum += glyph.View().AtClamped(p.x + x, p.y + y);
    }
    return sum > level * (2 * kBlurRadius + 1) * (2 * kBlurRadius + 1);
  };
  CvxPoint ink;
  // The scan runs row by row, so the pixel left of the first ink found has been seen as ground,
  // which gives Start its pair. Ink is what ends the loop, so the glyph must have some.
  for (int at = 0; isGround(ink); ++at) ink = {at % glyph.Width(), at / glyph.Width()};
  CvxContour contour = cvx_follower::Start(isGround, ink - CvxPoint{1, 0}, ink).value();
  std::vector<CvxContour> outline;
  // The first Turn comes before the first push, and the loop stops on returning to that first
  // stored step, so the closing step is not stored twice. The test for empty keeps front() from
  // being called on an empty outline.
  for (Turn(isGround, contour, cvx_follower::kForwards); outline.empty() || !contour.IsBackAt(outline.front());
       Turn(isGround, contour, cvx_follower::kForwards)) {
    outline.push_back(contour);
  }
  return outline;
}

void PrintGlyph(CvxTypeface typeface, char character, int level) {
  const Image glyph = Typeset(typeface, {&character, 1}, kHeight);
  const CvxOcrShape shape = CvxOcrMeasureShape(OutlineOf(glyph, level), {kHeight, 0}, kQuarterPixelBits);
  // The MICR parts a to f come out as 'A' to 'F', and a backslash gets a second one so that the
  // output compiles.
  std::printf("    {'%s%c'", character == '\\' ? "\\" : "", std::toupper(character));
  for (const CvxOcrProfile& profile : {shape.fromFar, shape.fromNear}) {
    const char* separator = ",\n     {";
    for (const int angle : profile)
      std::printf("%s%d", std::exchange(separator, ","), std::clamp(angle + kCvxOcrTemplateBias, 0, 255));
    std::printf("}");
  }
  std::printf("},\n");
}

}  // namespace
}  // namespace kestro

int main(int argc, char** argv) {
  constexpr std::string_view kUsage =
      "Usage: kestro-ocr-templates > src/decoders/corvexa/ocr/glyphs.inc\n"
      "Prints the Corvexa engine's templates of its text typefaces, each character set in a typeface installed\n"
      "under /usr/share/fonts and measured by the engine's own code.\n";
  if (const auto status = kestro::tools::AnswerArguments(argc, argv, "kestro-ocr-templates", kUsage)) return *status;
  constexpr int kTrueLevel = 128;
  constexpr int kHeavyLevel = 224;
  std::printf("// Made by kestro-ocr-templates.\n");
  for (const kestro::Table& table : kestro::kTables) {
    std::printf("\nconstexpr CvxOcrGlyph %s[] = {\n", table.name);
    for (const char character : table.characters) kestro::PrintGlyph(table.typeface, character, kTrueLevel);
    for (const char character : table.alsoHeavy) kestro::PrintGlyph(table.typeface, character, kHeavyLevel);
    std::printf("};\n");
  }
}
