/*
 * Checks Grid Matrix at three depths: whole frames through the rig, the corner map grown from a
 * few given sides, and the data decoder fed with hand-made bit fields. The fixture's rig serves
 * all the reads of one test and is new for the next, which the structured append relies on, since
 * its first piece must still be known when the second arrives. Tests that damage a symbol change
 * its modules before they are drawn.
 */
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/matrix/gridmatrix/corner_map.h"
#include "decoders/corvexa/matrix/gridmatrix/message.h"
#include "decoders/corvexa/support.h"

namespace kestro {
namespace {

// Version 0 and level -1 leave both choices to zint.
ZintSymbol Symbol(const std::string& data, int version = 0, int level = -1) {
  return {.symbology = BARCODE_GRIDMATRIX, .data = data, .option1 = level, .option2 = version};
}

class GridMatrix : public testing::Test {
 protected:
  // A failed read comes back as an empty CvxRead, so the comparison that follows fails with both
  // values shown, and a piece still waiting for its set reads as "".
  CvxRead Read(const Artwork& artwork, const Shot& shot = {.moduleSize = 5}) {
    return rig.Read(Photograph(artwork, shot)).value_or(CvxRead{});
  }

  CvxRig rig{{{MenuTag::GridMatrixOn, 1}, {MenuTag::MaxRounds, 0}}};
};

// A named predicate lets EXPECT_PRED2 print the report and the part it lacks.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(GridMatrix, ReadsEveryLevelInEveryRotationAndPolarity) {
  // The shot counter runs on through both loops, so each symbol is a further quarter turn round,
  // plus 7 degrees a level, and each third one is inverted. Version 1 at level 5 is shot 3: 270 +
  // 35 = 305 degrees, inverted.
  for (int shots = 0; const int version : {1, 3, 6}) {
    for (int level = version == 1 ? 2 : 1; level <= 5; ++level, ++shots) {
      const Shot shot{.moduleSize = 4, .angle = 90.0 * shots + 7 * level, .inverted = shots % 3 == 0};
      const CvxRead read = Read(Encode(Symbol("GRID", version, level)), shot);
      EXPECT_EQ(read.aim + read.data, "]g0GRID") << "version " << version << " level " << level;
    }
  }
}

// As a screen shows it: whole pixels a module, no blur, at each right angle and in both polarities. Light on dark, the
// smallest version shows the search no outline of a whole macromodule below 6 pixels a module, only the insides of its
// frames: those frames read on the negative of the frame, with the inverse setting.
TEST_F(GridMatrix, ReadsASharpSymbolAtEveryRightAngle) {
  for (const int version : {1, 3}) {
    const ModuleRows modules = EncodeModules(Symbol("GRID", version));
    for (const int moduleSize : {3, 4, 6, 8}) {
      for (int turns = 0; turns < 8; ++turns) {
        const SharpShot shot{.moduleSize = moduleSize, .quarterTurns = turns % 4, .inverted = turns >= 4};
        if (shot.inverted && version == 1 && moduleSize < 6) continue;
        const auto read = rig.Read(SharpFrame(modules, shot)).value_or(CvxRead{});
        EXPECT_EQ(read.aim + read.data, "]g0GRID")
            << "version " << version << ", " << moduleSize << " pixels a module, " << 90 * shot.quarterTurns
            << " degrees" << (shot.inverted ? ", inverted" : "");
      }
    }
  }
}

TEST_F(GridMatrix, GathersTheDataOfSeveralBlocks) {
  std::string digits;
  // For i = 5 this is 25 / 7 = 3, then 3 % 10, so '3'.
  for (int i = 0; i < 400; ++i) digits += static_cast<char>('0' + i * i / 7 % 10);
  EXPECT_EQ(Read(Encode(Symbol(digits, 6, 2))).data, digits);
}

TEST_F(GridMatrix, ReadsAllModes) {
  for (const char* text : {"1234567", "12.345-678+9012,345 678", "UPPER CASE!lower case\001", "Mixed1a2B3c4D:e5F6",
                           "LETTERS THEN BYTES \x81\x82\x83\x84\x85 and on"}) {
    EXPECT_EQ(Read(Encode(Symbol(text))).data, text);
  }
  ZintSymbol chinese = Symbol("网格12矩阵\r\n码，");
  chinese.inputMode = UNICODE_MODE;
  // The text goes in as UTF-8 and comes out as GB 2312, two bytes a character, with digits and
  // line ends as single bytes. The literal is split before 12 because a hex escape would take
  // those digits as its own.
  EXPECT_EQ(Read(Encode(chinese)).data,
            "\xCD\xF8\xB8\xF1"
            "12\xBE\xD8\xD5\xF3\r\n\xC2\xEB\xA3\xAC");

  // An ECI changes the modifier to 1, goes in front as a backslash and six digits, and doubles the
  // data's one backslash.
  ZintSymbol withEci = Symbol("BACK\\SLASH");
  withEci.eci = 3;
  const CvxRead read = Read(Encode(withEci));
  EXPECT_EQ(read.aim + read.data, "]g1\\000003BACK\\\\SLASH");
}

// Data that begin in the byte mode, the mode the encoder picks for punctuation among digits.
TEST_F(GridMatrix, ReadsDataThatOpenWithAByteRun) {
  for (const char* text : {"1#", "D-::.-/::/&,&-#", "Fhjo/::#:-/,.&.G", "V.##-..#..WJWOAHECCSJPF067552762"}) {
    EXPECT_EQ(Read(Encode(Symbol(text))).data, text);
  }
}

TEST_F(GridMatrix, GrowsTheWholeMapFromAFrameOfEitherColour) {
  const Image frame = Photograph(Encode(Symbol("GRID", 3)), {.moduleSize = 5});
  ASSERT_TRUE(rig.Read(frame));  // leaves the engine with the frame
  // The corner tracer is called directly here, so the fraction bits are set by hand first.
  rig.ctx.frame.fractionBits = kCvxGmFractionBits;
  // A version 3 symbol has 7 x 7 macromodules of 6 modules, 30 pixels each here. Centred on (320,
  // 240) it starts at column 215, so 305 is the left edge of the middle macromodule and 335 that
  // of its neighbour, which has the other colour.
  for (const int left : {305, 335}) {
    CvxSides sides;
    // Top, right and bottom, each starting where the last one ended. The left side is not given:
    // three are enough to start from.
    sides.Push({30, 10, {left, 225}, {left + 30, 225}});
    sides.Push({30, 20, {left + 30, 225}, {left + 30, 255}});
    sides.Push({30, 31, {left + 30, 255}, {left, 255}});
    const auto map = CvxGmTraceCorners(rig.ctx, sides);
    ASSERT_TRUE(map);
    int cells = 0;
    // Counted from the map's own top left cell, so the result does not depend on which macromodule
    // the tracing began with.
    for (int i = 0; i < 49; ++i) cells += map->Cell({map->Cells().left + i % 7, map->Cells().top + i / 7}).has_value();
    EXPECT_EQ(cells, 49);
    // An angle of 31 was accepted for the last side and 32 is refused, which pins the limit
    // between them.
    sides.back().angle = 32;
    EXPECT_FALSE(CvxGmTraceCorners(rig.ctx, sides));
  }
}

TEST_F(GridMatrix, ReadsWithACornerTornOffAndStillOutlinesIt) {
  ModuleRows modules = EncodeModules(Symbol("TORN", 3, 3));
  // Clears one whole macromodule, frame and layer ID included.
  for (int y = 0; y < 6; ++y) std::fill_n(modules[y].begin(), 6, false);
  const CvxRead read = Read(DrawModules(modules));
  EXPECT_EQ(read.data, "TORN");
  // 42 modules of 5 pixels reach 105 from the centre, which puts the torn corner at (320 - 105,
  // 240 - 105). It must be worked out from the rest of the symbol.
  EXPECT_LE(CvxDistL1(read.corners[0], {215, 135}), 4);
}

TEST_F(GridMatrix, JoinsAStructuredAppend) {
  const auto piece = [](int index, const std::string& data) {
    ZintSymbol symbol = Symbol(data);
    symbol.structuredAppend = {index, 2, "92"};
    return Encode(symbol);
  };
  // The later piece comes first and gives nothing yet; the text is then joined by index and not by
  // order of arrival.
  EXPECT_EQ(Read(piece(2, "SECOND")).data, "");
  EXPECT_EQ(Read(piece(1, "FIRST ")).data, "FIRST SECOND");
}

TEST_F(GridMatrix, ReportsPrintQuality) {
  rig.Set({{MenuTag::QualityReport, 1}});
  ModuleRows modules = EncodeModules(Symbol("GRID", 2, 3));
  // Module 13 is 2 * 6 + 1, just inside the frame of the middle macromodule, while row 9, column 6
  // lies on the left edge of another. Each flip thus spoils one of 25, and 24 / 25 is the 96%
  // expected below.
  modules[13][13].flip();  // a layer ID
  modules[9][6].flip();    // a frame
  const std::string report = Read(DrawModules(modules), {.moduleSize = 6, .angle = 110}).report;
  for (const char* line : {"GRID MATRIX: Version 2 => 5x5 macromodules, 30x30 modules\r\n",
                           " Data Field: 35 data & 15 checks (Level 3) in 1 block(s) of GF(128)\r\n",
                           "[A] < Layer IDs: 96% correct (1 bad)", "[A] < Macromodule Frames: 96% correct (1 bad)",
                           "[A] < Quiet Zone \"Frames\": 100% correct (0 bad)", "[A] < Horizontal Print Growth",
                           "[A] < Vertical Print Growth"}) {
    EXPECT_PRED2(Has, report, line);
  }
}

// The modifier and the message of a stream of (value, width) fields.
std::string Decoded(std::initializer_list<std::pair<int, int>> fields) {
  std::vector<int> words;
  for (int count = 0; const auto& [value, width] : fields) {
    // Packs the fields without gaps into words of 7 bits, highest bit first; a last word that is
    // not full ends in zeros. The fields (7, 4) and (0, 9) begin with 0111 and 000, so the first
    // word is 56.
    for (int bit = width - 1; bit >= 0; --bit, ++count) {
      // Adds a zero word at each seventh bit and changes nothing in between.
      words.resize(count / 7 + 1);
      words.back() |= (value >> bit & 1) << (6 - count % 7);
    }
  }
  MxResult result;
  if (!CvxGmDecodeData(words, result)) return "error";
  return static_cast<char>(result.aim.modifier) + std::string(result.message.Text());
}

TEST(GridMatrixData, RareValuesAndErrors) {
  // The first character of the result is the modifier, so the text is just x: a byte count of 0
  // stands for one byte.
  EXPECT_EQ(Decoded({{7, 4}, {0, 9}, {'x', 8}, {0, 4}}), "0x");
  // 1004 puts a plus sign after the first digit of the group that follows, so 123 becomes 1+23,
  // and 1018 ends the digits.
  EXPECT_EQ(Decoded({{8, 4}, {2, 4}, {0, 2}, {1004, 10}, {123, 10}, {1018, 10}}), "21+23");
  EXPECT_EQ(Decoded({{6, 4}, {0, 9}, {'x', 8}, {0, 4}}), "0x");
  EXPECT_EQ(Decoded({{6, 4}, {0, 9}, {'x', 8}, {6, 4}}), "error") << "a byte run goes on with 7, not 6";
  EXPECT_EQ(Decoded({{5, 4}, {63, 6}, {5, 4}}), "error");
  EXPECT_EQ(Decoded({{1, 4}, {8133, 13}, {8160, 13}}), "error");
  EXPECT_EQ(Decoded({{4, 4}, {0, 5}, {29, 5}, {1, 2}, {1018, 10}}), "error") << "a filler where no digit is";
  EXPECT_EQ(Decoded({{4, 4}, {0, 5}, {1, 5}}), "error") << "no end code";
}

}  // namespace
}  // namespace kestro
