/*
 * Checks MaxiCode reading on symbols drawn by zint, and on ones repainted here for a mode that
 * zint does not offer. For those the codewords are filled in, completed with check words over
 * GF(64) and painted module by module over a finished symbol, so its bull's-eye is kept. Each read
 * has a rig of its own, and a symbol that belongs to a set is expected to give its text at once.
 */
#include <gmock/gmock.h>

#include <string>

#include "decoders/corvexa/support.h"
#include "decoders/symbology/galois_field.h"
#include "decoders/symbology/maxicode/layout.h"

namespace kestro {
namespace {

using enum MenuTag;
using testing::HasSubstr;

// The primary message, with postcode, country and service, is given only for modes 2 and 3.
ZintSymbol MaxiCode(int mode, std::string data, std::string primary = "") {
  return {.symbology = BARCODE_MAXICODE, .data = std::move(data), .option1 = mode, .primary = std::move(primary)};
}

std::optional<CvxRead> Read(const Artwork& symbol) {
  return CvxRig({{MaxiCodeOn, 1}}).Read(Photograph(symbol, {.moduleSize = 7, .angle = 20}));
}

TEST(MaxiCode, ReadsAtAnyAngleWithEitherWalk) {
  const Artwork symbol = Encode(MaxiCode(4, "MaxiCode at any angle"));
  for (const double angle : {0, 31, 100, 177, 244, 330}) {
    const Image frame = Photograph(symbol, {.moduleSize = 6, .angle = angle, .tilt = angle / 15});
    for (const int vigour : {1, 2}) {
      EXPECT_EQ(CvxRig({{MaxiCodeOn, 1}, {Vigour, vigour}}).Text(frame), "MaxiCode at any angle")
          << angle << ", " << vigour;
    }
  }
}

TEST(MaxiCode, GivesTheExactDataAndIdentifierOfEachMode) {
  ZintSymbol withEci = MaxiCode(4, "text");
  withEci.eci = 1100;
  // The data look like an ECI escape themselves; the doubled backslash is what tells them from the
  // real one in front.
  ZintSymbol backslashWithEci = MaxiCode(4, "A\\123456B");
  backslashWithEci.eci = 7;
  ZintSymbol part = MaxiCode(4, "second");
  part.structuredAppend = {.index = 2, .count = 3};
  const struct {
    ZintSymbol symbol;
    std::string data;
    std::string aim;
  } cases[] = {
      {MaxiCode(2,
                "[)>\036"
                "01\035"
                "96parcel",
                "012345678840001"),
       "[)>\036"
       "01\035"
       "96012345678\035"
       "840\035"
       "001\035"
       "parcel",
       "]U1"},
      {MaxiCode(3, "parcel", "B1050056999"),
       "B1050\035"
       "056\035"
       "999\035"
       "parcel",
       "]U1"},
      {MaxiCode(4, "a1234567890123bABcDEFg"), "a1234567890123bABcDEFg", "]U0"},
      {MaxiCode(5, "enhanced"), "enhanced", "]U0"},
      {MaxiCode(6, "WM 1"), "WM 1", "]UG"},
      {withEci, "\\001100text", "]U2"},
      {backslashWithEci, "\\000007A\\\\123456B", "]U2"},  // a data backslash is doubled after an ECI
      {part, "second", "]U0"},
  };
  for (const auto& [symbol, data, aim] : cases) {
    const auto read = Read(Encode(symbol));
    ASSERT_TRUE(read) << data;
    EXPECT_EQ(read->data, data);
    EXPECT_EQ(read->aim, aim);
  }
}

TEST(MaxiCode, KnowsEveryByte) {
  // A symbol has room for 93 characters at most, so the 256 values are shared out over eight of
  // them.
  for (int first = 0; first < 256; first += 32) {
    std::string data;
    for (int byte = first; byte < first + 32; ++byte) data += static_cast<char>(byte);
    EXPECT_EQ(Read(Encode(MaxiCode(4, data))).value().data, data);
  }
}

// Fills the last checkWords places of the block with the remainder of a division by the generator
// polynomial. Those places must be zero on entry, as the remainder is added to what they hold.
void AppendCheckWords(std::span<int> block, int checkWords) {
  std::vector<int> generator{1};
  for (int root = 1; root <= checkWords; ++root) {
    generator.push_back(0);
    // Multiplies the generator by one more root. It runs downwards so that generator[i - 1] still
    // has its old value when it is used.
    for (int i = root; i > 0; --i) generator[i] ^= kGf64.Multiply(generator[i - 1], kGf64.Power(root));
  }
  std::vector<int> rest(block.begin(), block.end());
  for (size_t i = 0; i + checkWords < rest.size(); ++i) {
    // Also downwards: the step for k = 0 clears rest[i], which the other steps need as their
    // factor.
    for (int k = checkWords; k >= 0; --k) rest[i + k] ^= kGf64.Multiply(rest[i], generator[k]);
  }
  std::ranges::copy(std::span(rest).last(checkWords), block.end() - checkWords);
}

// No encoder makes the old modes, so this repaints the data modules of one of zint's symbols.
Artwork OldSymbol(std::array<int, maxicode::kCodewords> words) {
  // The array is a copy, so the caller's words keep their zero check places and can be changed and
  // drawn again. The first block has 10 data words, the other four 21 each, and all have 10 check
  // words: 20 + 4 * 31 = 144.
  AppendCheckWords(std::span(words).first(20), 10);
  for (int first = 20; first < maxicode::kCodewords; first += 31)
    AppendCheckWords(std::span(words).subspan(first, 31), 10);
  Artwork symbol = Encode(MaxiCode(4, "x"));
  const double pitch = symbol.pixelsPerModule;
  for (int bit = 0; bit < 6 * maxicode::kCodewords; ++bit) {
    // Alternate rows are shifted by half a module, so x counts half modules; y counts rows from
    // the middle, 0.86 of a pitch apart as hexagons pack.
    const auto [x, y] = maxicode::kOldPlacement[bit / 6][bit % 6];
    const Point centre{static_cast<int>((x + 29) * pitch / 2),
                       static_cast<int>(symbol.image.Height() / 2.0 + y * pitch * 0.86)};
    for (int row = centre.y - 8; row <= centre.y + 8; ++row) {
      for (int column = centre.x - 9; column <= centre.x + 9; ++column) {
        // Modules at the rim reach beyond the image. Light modules are painted too, or zint's own
        // data would show through.
        if (symbol.image.View().Contains(column, row))
          symbol.image.At(column, row) = words[bit / 6] >> bit % 6 & 1 ? 0 : 255;
      }
    }
  }
  return symbol;
}

TEST(MaxiCode, ReadsAnOldModeBackwards) {
  std::array<int, maxicode::kCodewords> words{1};
  std::string expected;
  // The runs are listed in reading order and each is filled from its last word to its first, so
  // the expected text grows as the reader should give it.
  for (const auto& [first, count] : {std::pair(1, 9), {113, 21}, {82, 21}, {51, 21}, {20, 21}}) {
    for (int i = first + count - 1; i >= first; --i) {
      // Values stay within 1 to 26, the letters A to Z: the first is 1 (A), the second 8 (H).
      words[i] = 1 + static_cast<int>(expected.size() * 7 % 26);
      expected += static_cast<char>('@' + words[i]);
    }
  }
  EXPECT_EQ(Read(OldSymbol(words)).value().data, expected);
  // The check words are worked out afresh for this symbol, so the mode in the first word is the
  // only reason to refuse it.
  words.front() = 7;
  EXPECT_FALSE(Read(OldSymbol(words)));
}

TEST(MaxiCode, CorrectsABlotAndReportsIt) {
  Image frame = BlankFrame();
  Paint(frame, Encode(MaxiCode(4, "Still the right data")), {.moduleSize = 9});
  Paint(frame, DrawModules({{true}}), {.moduleSize = 50, .centre = {410, 160}});
  Develop(frame, {});
  const auto read = CvxRig({{MaxiCodeOn, 1}, {QualityReport, 1}}).Read(frame);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->data, "Still the right data");
  EXPECT_THAT(read->report, HasSubstr("MAXICODE: Mode 4"));
  // Matches 10% to 90% but not 100%: the blot must use up some of the error correction and leave
  // some over.
  EXPECT_THAT(read->report, testing::ContainsRegex("Safety Margin = [1-9]0%"));
  EXPECT_THAT(read->report, HasSubstr("[A] < Vertical Print Growth"));
}

}  // namespace
}  // namespace kestro
