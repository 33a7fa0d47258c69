// Printed lines through the engine's instance interface: travel-document zones and ISBN lines drawn from the installed
// OCR-A and OCR-B typefaces, photographed upright, upside down and slightly turned.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decoders/integrated/linear/engine_reads.h"
#include "tools/ocr_cells/glyphs.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;

// The built-in templates by their enable bits.
constexpr int32_t kMrzTemplate = 2;
// The values are single bits, so several templates can be switched on together, as the ISBN and
// price test does with an OR.
constexpr int32_t kIsbnTemplate = 4;
constexpr int32_t kUserTemplate = 1;
constexpr int32_t kPriceTemplate = 8;
constexpr int32_t kMicrTemplate = 16;
// The polarity is a pair of bits as well, given to OcrEnable, while the template bits go to
// OcrBuiltInTemplates.
constexpr int32_t kDarkOnLight = 1;
constexpr int32_t kLightOnDark = 2;
constexpr double kDrawnHeight = 40;  // pixels of a digit as drawn; the shot scales it

// Each test runs the same chain: Enable sets polarity and templates, Read draws the lines,
// photographs them and decodes the frame, and Texts strips the reads down to their strings.
// Templates and other properties stay set for the later reads of a test, so a test that needs
// another choice calls Enable again before it reads.
class OcrEngine : public EngineReads {
 protected:
  void Enable(int32_t templates, int32_t polarity = kDarkOnLight) {
    Set(Id::OcrEnable, polarity);
    Set(Id::OcrBuiltInTemplates, templates);
  }
  // What is read from lines printed with digits `height` pixels high.
  std::vector<testing_linear::Read> Read(IntgOcrFontIndex font, const std::vector<std::string>& lines, double height,
                                         double angle, bool inverted = false) {
    // One drawn pixel is one module, so the module size of the photograph is simply a scale: a
    // height of 13 gives 13 / 40 = 0.325.
    const Artwork artwork{.image = DrawOcrText(font, lines, kDrawnHeight), .pixelsPerModule = 1};
    Image frame =
        Photograph(artwork, {.moduleSize = height / kDrawnHeight, .angle = angle, .blur = 0.6, .inverted = inverted});
    return Decode(frame);
  }
  static std::vector<std::string> Texts(const std::vector<testing_linear::Read>& reads) {
    std::vector<std::string> texts;
    for (const auto& read : reads) texts.push_back(read.data);
    return texts;
  }
};

// Both lines hold 44 characters, the length of a passport line, padded with "<". In the second
// line a check digit follows the document number, the birth date and the expiry date, and its last
// two characters are check digits too, so changing a character usually means working out its
// digits again.
constexpr const char* kNamesLine = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
constexpr const char* kNumbersLine = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";

TEST_F(OcrEngine, ReadsBothLinesOfAPassportZone) {
  Enable(kMrzTemplate);
  // Upright, upside down and slightly slanted, in degrees.
  for (const double angle : {0.0, 180.0, 8.0}) {
    const auto reads = Read(IntgOcrFontIndex::OcrB, {kNamesLine, kNumbersLine}, 13, angle);
    const auto texts = Texts(reads);
    // Without single-line reading, each printed line still comes back as its own read.
    ASSERT_EQ(texts.size(), 2U) << angle;
    // The lines are looked up rather than compared by position, because the order of the reads
    // isn't part of what is tested.
    EXPECT_NE(std::find(texts.begin(), texts.end(), kNamesLine), texts.end()) << angle;
    EXPECT_NE(std::find(texts.begin(), texts.end(), kNumbersLine), texts.end()) << angle;
    // The modifier names the font that matched: '0' OCR-A, '1' OCR-B, '2' MICR and '3' SEMI
    // throughout these tests.
    EXPECT_EQ(reads[0].modifier, '1');
  }
}

TEST_F(OcrEngine, APassportsLastTwoCharactersAreItsCheckDigits) {
  Enable(kMrzTemplate);
  Set(Id::OcrSingleLines, 1);  // as the front end asks: it checks the zone's digits itself
  // The optional field is empty and both final check digits are zero, the shape most easily taken
  // for the letter "O". The last zero is genuine: the weighted sum over the fields it covers is
  // 470, which leaves 0 modulo ten.
  constexpr const char* kZeroChecks = "L898902C25UTO7408122F1204159<<<<<<<<<<<<<<00";
  for (const double angle : {0.0, 180.0}) {
    const auto texts = Texts(Read(IntgOcrFontIndex::OcrB, {kNamesLine, kZeroChecks}, 13, angle));
    EXPECT_NE(std::find(texts.begin(), texts.end(), kZeroChecks), texts.end()) << angle;
  }
}

// Where a letter or a digit may stand, only the glyph's height tells a capital "O" from a "0": against a digit beside
// it, or against a capital, which stands lower.
TEST_F(OcrEngine, TellsARoundLetterFromAZeroByItsHeight) {
  Enable(kMrzTemplate);
  Set(Id::OcrSingleLines, 1);
  struct Case {
    const char* line;
    // Digit heights in pixels at which this line is photographed, each of them upright and upside
    // down.
    std::vector<double> heights;
  };
  const std::vector<Case> cases = {
      {"L8OE50K2O8UTO7408122F12041593OX80A2OW<<<<<04", {12, 13, 14, 15}},  // a digit within reach of each
      {"OBCD0EFGH8UTO7408122F1204159<<<<<<<<<<<<<<04", {13, 14}},          // only capitals within four places
      {"7O3A5O7B38UTO7408122F12041593O70507<<<<<<<42", {12, 13, 14, 15}},  // beside a "3", "5" or "7"
  };
  for (const Case& c : cases) {
    for (const double height : c.heights) {
      for (const double angle : {0.0, 180.0}) {
        const auto texts = Texts(Read(IntgOcrFontIndex::OcrB, {kNamesLine, c.line}, height, angle));
        // The whole line has to match, so a single "O" read as "0", or the reverse, fails the
        // case.
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.line), texts.end())
            << c.line << " " << height << " " << angle;
      }
    }
  }
}

TEST_F(OcrEngine, ReadsTheLinesOfIdentityCardsOfThirtyAndThirtySixCharacters) {
  Enable(kMrzTemplate);
  // Three lines of 30 characters, then two lines of 36.
  const std::vector<std::vector<std::string>> zones = {
      {"I<UTOD231458907<<<<<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6", "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"},
      {"I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<", "D231458907UTO7408122F1204159<<<<<<<6"},
  };
  for (const auto& zone : zones) {
    auto texts = Texts(Read(IntgOcrFontIndex::OcrB, zone, 13, 0));
    // Both sides are sorted because the order of the reads is left open. Comparing the full lists
    // also fails on an extra or repeated read, which a search for each line would let through.
    std::ranges::sort(texts);
    auto expected = zone;
    std::ranges::sort(expected);
    EXPECT_EQ(texts, expected);
  }
}

TEST_F(OcrEngine, RefusesANumbersLineWhoseDateFailsItsCheck) {
  Enable(kMrzTemplate);
  std::string changed = kNumbersLine;
  // The date 740812 becomes 749812. With the weights 7, 3, 1 the original sums to 122 and matches
  // its check digit 2; the changed one sums to 131 and would need a 1.
  changed[15] = '9';  // a digit of the birth date
  EXPECT_TRUE(Read(IntgOcrFontIndex::OcrB, {changed}, 13, 0).empty());
}

TEST_F(OcrEngine, ReadsAnIsbnLineWithItsHyphensInEitherFont) {
  Enable(kIsbnTemplate);
  struct Case {
    IntgOcrFontIndex font;
    const char* line;
    int32_t modifier;  // the font
    double height;     // at 13 pixels a hyphen holds fewer than 20 pixels of ink
  };
  for (const Case& c : {Case{IntgOcrFontIndex::OcrB, "ISBN 978-0-306-40615-7", '1', 13},
                        Case{IntgOcrFontIndex::OcrB, "ISBN 0-306-40615-2", '1', 13},
                        Case{IntgOcrFontIndex::OcrA, "ISBN 978-0-306-40615-7", '0', 16}}) {
    for (const double angle : {0.0, 180.0}) {
      const auto reads = Read(c.font, {c.line}, c.height, angle);
      ASSERT_EQ(reads.size(), 1U) << c.line << " at " << angle;
      // The read keeps the prefix, the space and the hyphens as printed; it isn't reduced to the
      // bare number.
      EXPECT_EQ(reads[0].data, c.line);
      EXPECT_EQ(reads[0].modifier, c.modifier);
    }
  }
}

TEST_F(OcrEngine, ReadsLightPrintOnADarkGroundOnlyWhenAsked) {
  Enable(kIsbnTemplate);
  EXPECT_TRUE(Read(IntgOcrFontIndex::OcrB, {"ISBN 978-0-306-40615-7"}, 16, 0, true).empty());
  // Only the polarity differs from the first attempt, so the empty result above is due to the
  // polarity setting and not to the print.
  Enable(kIsbnTemplate, kLightOnDark);
  const auto reads = Read(IntgOcrFontIndex::OcrB, {"ISBN 978-0-306-40615-7"}, 16, 0, true);
  ASSERT_EQ(reads.size(), 1U);
  EXPECT_EQ(reads[0].data, "ISBN 978-0-306-40615-7");
}

TEST_F(OcrEngine, ReadsAMicrLineInItsOwnPasses) {
  Enable(kMicrTemplate);
  for (const double angle : {0.0, 180.0}) {
    // The letters A and C stand for MICR symbols in this font, and they come back as those letters
    // in the data.
    const auto reads = Read(IntgOcrFontIndex::Micr, {"A123456789A 1234C"}, 16, angle);
    ASSERT_EQ(reads.size(), 1U) << angle;
    EXPECT_EQ(reads[0].data, "A123456789A 1234C") << angle;
    EXPECT_EQ(reads[0].modifier, '2');
  }
}

TEST_F(OcrEngine, ReadsTheDefaultTemplateInEitherFont) {
  Enable(kUserTemplate);
  for (const auto& [font, modifier] :
       {std::pair{IntgOcrFontIndex::OcrA, '0'}, std::pair{IntgOcrFontIndex::OcrB, '1'}}) {
    for (const double angle : {0.0, 180.0}) {
      // No template is set here, so this relies on the default one: eight alphanumeric positions
      // in either font.
      const auto reads = Read(font, {"AB12CD34"}, 16, angle);
      ASSERT_EQ(reads.size(), 1U) << modifier << " at " << angle;
      EXPECT_EQ(reads[0].data, "AB12CD34");
      EXPECT_EQ(reads[0].modifier, modifier);
    }
  }
}

TEST_F(OcrEngine, AUserFormatOfTwoRowsAcceptsOnlyItsCheckCharacter) {
  // Six digits; then four digits and a check digit whose row sums to a multiple of ten.
  constexpr uint8_t kDigits = kIntgOcrFontSet0;
  // The modulus is stored as an offset from a base, so ten has to be written as ten minus that
  // base.
  constexpr uint8_t kModulusTen = 10 - kIntgOcrCheckModulusBase;
  // A repeat applies to the item before it: the digit set followed by a repeat of 6 makes six
  // positions. The new-row code then starts the second row within the same format.
  const std::vector<uint8_t> format = {kIntgOcrStartFormat,
                                       static_cast<uint8_t>(IntgOcrFontCode::OcrB),
                                       kDigits,
                                       kIntgOcrRepeat,
                                       6,
                                       kIntgOcrNewRow,
                                       kDigits,
                                       kIntgOcrRepeat,
                                       4,
                                       kIntgOcrCheckChar,
                                       kModulusTen,
                                       kIntgOcrEndTemplate};
  Set(Id::OcrTemplate, PropertyValue(ByteView(format)));
  Enable(kUserTemplate);
  // The second row adds up to 1 + 2 + 3 + 4 + 0 = 10 and is accepted. With a final 1 the sum is
  // 11, and the whole format is refused, the correct first row included.
  const auto reads = Read(IntgOcrFontIndex::OcrB, {"123456", "12340"}, 16, 0);
  ASSERT_EQ(reads.size(), 1U);
  // The two rows form one read, joined by a line feed.
  EXPECT_EQ(reads[0].data, "123456\n12340");
  EXPECT_TRUE(Read(IntgOcrFontIndex::OcrB, {"123456", "12341"}, 16, 0).empty());
}

TEST_F(OcrEngine, ReadsAPriceLineAndAnIsbnWithAPriceOnOneLine) {
  Enable(kPriceTemplate);
  auto reads = Read(IntgOcrFontIndex::OcrB, {"C0095 $1200E"}, 16, 0);
  ASSERT_EQ(reads.size(), 1U);
  EXPECT_EQ(reads[0].data, "C0095 $1200E");

  Enable(kIsbnTemplate | kPriceTemplate);
  reads = Read(IntgOcrFontIndex::OcrB, {"ISBN 978-0-306-40615-7 C0095 $1200E"}, 13, 0);
  // One printed line gives two reads here, and the order is checked: the ISBN first, then the
  // price.
  ASSERT_EQ(reads.size(), 2U);
  EXPECT_EQ(reads[0].data, "ISBN 978-0-306-40615-7");
  EXPECT_EQ(reads[1].data, "C0095 $1200E");
}

TEST_F(OcrEngine, FindsAnIsbnInsideALongerLine) {
  Enable(kIsbnTemplate);
  // The tail "C12" doesn't fit a price, and it must neither join the ISBN nor stop it from being
  // found.
  const auto reads = Read(IntgOcrFontIndex::OcrB, {"ISBN 978-0-306-40615-7 C12"}, 13, 0);
  ASSERT_EQ(reads.size(), 1U);
  EXPECT_EQ(reads[0].data, "ISBN 978-0-306-40615-7");
}

TEST_F(OcrEngine, ReadsAWaferLineWithASemiTemplate) {
  // Font sets are coded as a base plus the number of the set, so the digit set in the two-row test
  // is the base itself.
  constexpr uint8_t kAlphanumeric = kIntgOcrFontSet0 + static_cast<uint8_t>(IntgOcrFontSet::Alphanumeric);
  const std::vector<uint8_t> format = {
      kIntgOcrStartFormat, static_cast<uint8_t>(IntgOcrFontCode::Semi), kAlphanumeric, kIntgOcrRepeat, 8,
      kIntgOcrEndTemplate};
  Set(Id::OcrTemplate, PropertyValue(ByteView(format)));
  Enable(kUserTemplate);
  const auto reads = Read(IntgOcrFontIndex::Semi, {"AB12CD34"}, 16, 0);
  ASSERT_EQ(reads.size(), 1U);
  EXPECT_EQ(reads[0].data, "AB12CD34");
  EXPECT_EQ(reads[0].modifier, '3');
}

TEST_F(OcrEngine, AFaintHyphenIsNoSpace) {
  // The digits in full ink, the hyphens a third as dark: lighter print ends the row instead of reading as a gap.
  const std::string line = "ISBN 978-0-306-40615-7";
  std::string digits = line;
  // Both strings keep the full length, with blanks where the other has print. That way the two
  // drawings line up character by character when they are merged.
  std::string hyphens(line.size(), ' ');
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '-') continue;
    digits[i] = ' ';
    hyphens[i] = '-';
  }
  Image print = DrawOcrText(IntgOcrFontIndex::OcrB, {digits}, kDrawnHeight);
  const Image faint = DrawOcrText(IntgOcrFontIndex::OcrB, {hyphens}, kDrawnHeight);
  for (int y = 0; y < print.Height(); ++y) {
    for (int x = 0; x < print.Width(); ++x) {
      // A third of the ink is kept: black 0 becomes 255 - 85 = 170, while white stays at 255.
      const int light = 255 - (255 - faint.At(x, y)) / 3;
      // Taking the darker of the two pixels lays the faint hyphens over the digits without
      // lightening either.
      print.At(x, y) = static_cast<uint8_t>(std::min<int>(print.At(x, y), light));
    }
  }
  Enable(kIsbnTemplate);
  Image frame = Photograph({.image = print, .pixelsPerModule = 1}, {.moduleSize = 16 / kDrawnHeight, .blur = 0.6});
  // Reading nothing is acceptable; what must not happen is a read with a space in the place of a
  // hyphen, or one cut short.
  for (const auto& read : Decode(frame)) EXPECT_EQ(read.data, line);
}

TEST_F(OcrEngine, RefusesAnIsbnWhoseCheckDigitIsWrong) {
  Enable(kIsbnTemplate);
  // The first twelve digits, weighted 1 and 3 in turn, sum to 93, so the only valid check digit is
  // 7.
  EXPECT_TRUE(Read(IntgOcrFontIndex::OcrB, {"ISBN 978-0-306-40615-8"}, 16, 0).empty());
}

}  // namespace
}  // namespace kestro
