/*
 * Draws text in one of five typefaces into a frame and expects the reader to return the same
 * characters. Page paints the lines one below another, and Read gives the frame to a fresh rig
 * along with a template of character classes and an optional check scheme. Text that fails its
 * template or its check must come back as (no read). The last test needs no image and calls
 * CvxOcrVerifyChecks on strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoders/corvexa/ocr/field.h"
#include "decoders/corvexa/support.h"
#include "tools/ocr_templates/typesetter.h"

namespace kestro {
namespace {

using enum CvxTypeface;

// The module size of a shot is the height of a digit; it is never the one that the templates were made at.
Image Page(CvxTypeface typeface, const std::vector<std::string>& lines, Shot shot) {
  constexpr int kHeight = 72;
  Image frame = BlankFrame(shot);
  for (const std::string& line : lines) {
    Paint(frame, {Typeset(typeface, line, kHeight), kHeight}, shot);
    shot.centre.y += static_cast<int>(1.7 * shot.moduleSize);
  }
  Develop(frame, shot);
  return frame;
}

std::string Read(CvxTypeface typeface, const Image& frame, const std::string& classes, const char* check = "") {
  CvxRig rig({{MenuTag::OcrFont, static_cast<int>(typeface)}, {MenuTag::MaxRounds, 0}});
  CvxSetMenuString(rig.ctx, MenuTag::OcrTemplate, classes);
  CvxSetMenuString(rig.ctx, MenuTag::OcrCheck, check);
  return rig.Text(frame);
}

TEST(Ocr, ReadsEachTypefaceUprightTurnedAndUpsideDown) {
  for (const CvxTypeface typeface : {OcrA, OcrB, Banknote, Micr, Wafer}) {
    for (const Shot& shot :
         {Shot{.moduleSize = 20}, {.moduleSize = 31, .angle = 12}, {.moduleSize = 27, .angle = 180}}) {
      EXPECT_EQ(Read(typeface, Page(typeface, {"1234567890"}, shot), "dddddddddd"), "1234567890")
          << "typeface " << static_cast<int>(typeface) << " at " << shot.angle;
    }
  }
}

// As a screen shows it: black on white with no blur or noise, at each right angle.
TEST(Ocr, ReadsASharpLineAtEveryRightAngle) {
  for (const CvxTypeface typeface : {OcrA, OcrB}) {
    for (const int height : {16, 24, 40}) {  // below that, OCR-B's strokes break apart when rasterised
      const Image line = Typeset(typeface, "1234567890", height);
      // Each pixel of the typeset line becomes one module, and the module size of 1 below keeps it
      // one pixel, so the strokes are not resampled.
      ModuleRows pixels(line.Height(), std::vector<bool>(line.Width()));
      for (int y = 0; y < line.Height(); ++y) {
        for (int x = 0; x < line.Width(); ++x) pixels[y][x] = line.At(x, y) < 128;
      }
      for (int turns = 0; turns < 4; ++turns) {
        EXPECT_EQ(Read(typeface, SharpFrame(pixels, {.moduleSize = 1, .quarterTurns = turns}), "dddddddddd"),
                  "1234567890")
            << "typeface " << static_cast<int>(typeface) << ", " << height << " pixels high, " << 90 * turns
            << " degrees";
      }
    }
  }
}

TEST(Ocr, KnowsTheLetters) {
  for (const CvxTypeface typeface : {OcrA, OcrB}) {
    for (const std::string text : {"ABCDEFGHIJKLM", "NOPQRSTUVWXYZ"}) {
      EXPECT_EQ(Read(typeface, Page(typeface, {text}, {.moduleSize = 29, .angle = 3}), std::string(13, 'l')), text);
    }
  }
}

TEST(Ocr, FindsNoFieldInsideALongerNumber) {
  EXPECT_EQ(Read(OcrB, Page(OcrB, {"123456789"}, {.moduleSize = 28}), "dddddddd"), "(no read)");
  // The t separates two alternatives. No four letters are present, and 1234 is part of the longer
  // 12345, so dddd matches the 6789 that a space sets apart.
  EXPECT_EQ(Read(OcrB, Page(OcrB, {"12345 6789"}, {.moduleSize = 28}), "lllltdddd"), "6789");
}

TEST(Ocr, JoinsTheRowsOfAGroup) {
  const std::vector<std::string> lines = {"KESTRO", "20261226"};
  EXPECT_EQ(Read(OcrB, Page(OcrB, lines, {.moduleSize = 28}), "llllllrdddddddd"), "KESTRO,20261226");
  // A step of 1.7 * 28 is cut to 47, so the second row lies at y = 239, near the middle of the
  // frame, and the first row has to be found above it.
  EXPECT_EQ(Read(OcrB, Page(OcrB, lines, {.moduleSize = 28, .centre = {320, 192}}), "llllllrdddddddd"),
            "KESTRO,20261226");
  EXPECT_EQ(Read(OcrB, Page(OcrB, {"KESTRO"}, {.moduleSize = 28}), "llllllrdddddddd"), "(no read)");
}

TEST(Ocr, ChecksAPassportLine) {
  const std::string classes = "eeeeeeeeeklllddddddklddddddkeeeeeeeeeeeeeekk";
  std::string line = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";
  const auto read = [&] {
    return Read(OcrB, Page(OcrB, {line}, {.moduleSize = 14, .blur = 0.4}), classes, "0123456789x731");
  };
  EXPECT_EQ(read(), line);
  // This turns the date 740812 into 750812. With the weights 7, 3, 1 the old digits sum to 122 and
  // the new ones to 125, so the check digit 2 that follows no longer fits.
  line[14] = '5';
  EXPECT_EQ(read(), "(no read)");
}

TEST(Ocr, FoldsTheSymbolsOfAChequeAndChecksItsRoutingNumber) {
  // With the weights 3, 7, 1 the nine digits sum to 20, a multiple of ten. The last digit 6 in the
  // next case makes it 21.
  EXPECT_EQ(Read(Micr, Page(Micr, {"T011000015T"}, {.moduleSize = 36}), "TdddddddddT"), "T011000015T");
  EXPECT_EQ(Read(Micr, Page(Micr, {"T011000016T"}, {.moduleSize = 36}), "TdddddddddT"), "(no read)");
  EXPECT_EQ(Read(Micr, Page(Micr, {"A1234567D8901234O"}, {.moduleSize = 30}), "AdddddddDdddddddO"),
            "A1234567D8901234O");
}

TEST(Ocr, VerifiesEachCheckScheme) {
  // The first ISBN sums to 132 = 12 * 11 with weights from 10 down to 1, and an X counts as 10. A
  // c drops its digit from the output, as in 1234 to 123, but the cc of mod97 stays.
  const struct {
    const char* scheme;
    const char* classes;
    std::string text;
    std::string output;
  } cases[] = {
      {"0123456789X", "ISBNd-ddd-ddddd-k", "ISBN0-306-40615-2", "ISBN0-306-40615-2"},
      {"0123456789X", "ISBNd-dddd-dddd-k", "ISBN0-8044-2957-X", "ISBN0-8044-2957-X"},
      {"0123456789x3x1", "ddddddddddddc", "4006381333931", "400638133393"},
      {"0123456789x2x1", "ddddddddddk", "79927398713", "79927398713"},
      {"0123456789mod11a", "ddddk", "12343", "12343"},
      {"0123456789mod11", "ddddk", "12351", "12351"},
      {"0123456789mod97", "d+ddddcc", "5+123470", "5+123470"},
      {"0123456789", "dddc", "1234", "123"},
  };
  // The bindings name a copy of the case, because the call shortens text in place and the result
  // is compared afterwards.
  for (auto [scheme, classes, text, output] : cases) {
    std::string wrong = text;
    // The third character from the end is a data digit in every case, and flipping its lowest bit
    // gives another digit, such as 5 to 4.
    wrong[wrong.size() - 3] ^= 1;
    EXPECT_FALSE(CvxOcrVerifyChecks(wrong, classes, scheme)) << scheme;
    EXPECT_TRUE(CvxOcrVerifyChecks(text, classes, scheme)) << scheme;
    EXPECT_EQ(text, output);
  }
}

}  // namespace
}  // namespace kestro
