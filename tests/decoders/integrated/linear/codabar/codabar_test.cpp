// Codabar through the engine's instance interface, on frames of the independent encoder's symbols and of a few of
// our own, and the element-width reader on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoders/integrated/linear/codabar/codabar.h"
#include "decoders/integrated/linear/engine_reads.h"
#include "decoders/symbology/linear/codabar.h"
#include "sim/picture.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;
using testing_linear::kEveryTurn;

constexpr int32_t kCodabarCode = 0x40;

class Codabar : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::CodabarEnable, 1);
  }
};

// Element widths of a symbol of our own: narrow 1, wide 3, a narrow gap between characters.
std::vector<double> Bars(const std::string& text) {
  std::vector<double> widths;
  for (const char c : text) {
    const uint8_t pattern = codabar::kPatterns[codabar::kAlphabet.find(c)];
    if (!widths.empty()) widths.push_back(1);
    for (int k = codabar::kCharacterElements - 1; k >= 0; --k) widths.push_back(((pattern >> k) & 1) != 0 ? 3 : 1);
  }
  return widths;
}

TEST_F(Codabar, ReadsTheEncoderSymbolsAtAnyTurnWithTheirLetters) {
  for (const std::string text : {"A0123456789B", "C-$:/.+D"}) {
    const Artwork artwork = Encode({.symbology = BARCODE_CODABAR, .data = text, .height = 20});
    ExpectEverywhere(artwork, kEveryTurn, kCodabarCode, '0', text);
  }
}

TEST_F(Codabar, ChecksTheModulo16CharacterAndRemovesItWhenAsked) {
  // 16 + 1 + 2 + 3 + 4 + 5 + 17 = 48.
  const Artwork right = DrawBars(Bars("A12345B"), 60);
  const Artwork wrong = DrawBars(Bars("A12346B"), 60);
  ExpectEverywhere(right, {{3, 0}}, kCodabarCode, '0', "A12345B");
  ExpectEverywhere(wrong, {{3, 0}}, kCodabarCode, '0', "A12346B");

  Set(Id::CodabarCheck, 1);
  ExpectEverywhere(right, {{3, 0}, {3, 180}}, kCodabarCode, '2', "A12345B");
  Image frame = Photograph(wrong, {.moduleSize = 3});
  EXPECT_TRUE(Decode(frame).empty());

  Set(Id::CodabarCheck, 2);  // removed: the modifier says it was checked too
  ExpectEverywhere(right, {{3, 0}, {3, 180}}, kCodabarCode, '6', "A1234B");
  frame = Photograph(wrong, {.moduleSize = 3});
  EXPECT_TRUE(Decode(frame).empty());
}

TEST_F(Codabar, NeedsBothQuietZonesAndADataCharacter) {
  // A bar two modules beside the stop letter.
  std::vector<double> crowded = Bars("A123B");
  crowded.insert(crowded.end(), {2, 2});
  Image frame = Photograph(DrawBars(crowded, 60), {.moduleSize = 3});
  EXPECT_TRUE(Decode(frame).empty());
  frame = Photograph(DrawBars(Bars("AB"), 60), {.moduleSize = 3});
  EXPECT_TRUE(Decode(frame).empty());
  frame = Photograph(DrawBars(Bars("A1B"), 60), {.moduleSize = 3});
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, "A1B");
}

// Two patches of printed stripes among text, photographed: the tracker follows seven runs of stripes of nearly one
// width across a patch, and only the element-width reader could make characters of them.
TEST_F(Codabar, ReadsNoSymbolFromPrintedStripes) {
  Set(Id::CodabarShortMargin, 1);  // as the scanner's factory settings have it
  Image frame = LoadPicture(KESTRO_PICTURES "/stripes-no-symbol-2.png");
  EXPECT_TRUE(Decode(frame).empty());
}

TEST_F(Codabar, GivesNothingWhileOff) {
  Set(Id::CodabarEnable, 0);
  Image frame = Photograph(Encode({.symbology = BARCODE_CODABAR, .data = "A0123456789B", .height = 20}));
  EXPECT_TRUE(Decode(frame).empty());
}

// The element-width reader judges bars and spaces apart, from the ten edges that the first level kept.
TEST(CodabarWidthReader, ReadsTheSavedEdgesOnceTheLevelsRunOut) {
  struct Case {
    char character;
    double wide;  // a ratio the span reader could not split
  };
  // Wide elements a fifth of a module wider than the narrow ones are no character: five samples a module, the
  // reader's leads are whole samples.
  for (const Case c : {Case{'0', 2.2}, Case{'5', 3.0}, Case{'.', 2.5}, Case{'A', 2.4}, Case{'D', 2.8}, Case{'A', 1.15},
                       Case{'5', 1.15}, Case{'D', 1.1}}) {
    static IntgCodabarState s;
    s = IntgCodabarState{};
    std::vector<int32_t> edges(64, 0);
    std::vector<int32_t> widths(8, 0);
    s.tracker.edges = edges;
    s.tracker.widthsOut = widths;
    s.tracker.user = &s;
    s.tracker.levelIndex = s.tracker.levelCount = 3;
    s.tracker.retryFlag = 2;
    const uint8_t pattern = codabar::kPatterns[codabar::kAlphabet.find(c.character)];
    int32_t x = 0;
    s.savedEdges[0] = x;
    x += 5 * 64;  // the light before the character
    s.savedEdges[1] = x;
    for (int k = 0; k < codabar::kCharacterElements; ++k) {
      x += static_cast<int32_t>((((pattern >> (6 - k)) & 1) != 0 ? c.wide : 1.0) * 5 * 64);
      s.savedEdges[static_cast<size_t>(k + 2)] = x;
    }
    s.savedEdges[9] = x + 5 * 64;
    const int expected = c.wide > 1.2 ? static_cast<int>(codabar::kAlphabet.find(c.character)) : -1;
    EXPECT_EQ(IntgCodabarReadCharacter(s.tracker), expected) << c.character << " " << c.wide;
    EXPECT_EQ(s.tracker.retryFlag, 0);
    // Before the levels run out, nothing is read from widths.
    s.tracker.levelIndex = 2;
    s.tracker.retryFlag = 1;
    s.tracker.edgeCount = 0;
    EXPECT_EQ(IntgCodabarReadCharacter(s.tracker), -1);
  }
}

}  // namespace
}  // namespace kestro
