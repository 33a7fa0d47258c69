/*
 * Scan lines are drawn as perfect bar patterns, either by the encoder or from raw character
 * values, and fed to a rig that answers with letter, AIM identifier and data, or with an empty
 * string when nothing is delivered. A rig keeps state between scans, so tests about joined symbols
 * scan one rig several times, while independent cases build a fresh one. The last two tests read
 * photographed rows and frames instead.
 */
#include <gmock/gmock.h>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/requests.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/code128/characters.h"
#include "decoders/corvexa/linear/code128/data.h"
#include "decoders/corvexa/linear/line_rig.h"

namespace kestro {
namespace {

using enum MenuTag;
using namespace line_rig;
using namespace std::string_literals;

// The caller passes the start character and the data; the check value is worked out before the
// stop is added, as the stop takes no part in it. Each character is 11 modules wide, so a start,
// three data values, check and stop give 6 * 11 + 2 = 68 modules.
std::vector<bool> BarsOfValues(std::vector<int> values) {
  values.push_back(code128::CheckValue(values));
  values.push_back(code128::kStop);
  std::vector<bool> modules;
  for (const int value : values) {
    for (int at = 0; at < 6; ++at) modules.insert(modules.end(), code128::kPatterns[value][at], at % 2 == 0);
  }
  // The stop ends in a seventh element, a bar of two modules, which the six widths in the table
  // leave out.
  modules.insert(modules.end(), 2, true);
  return modules;
}

TEST(Code128, BothMethodsKnowEveryCharacterThroughInkSpread) {
  for (int value = 0; value <= code128::kReversedStop; ++value) {
    EdgeList edges{{0}};
    for (int at = 0; at < 6; ++at) {
      // Bars grow by 10 and spaces shrink by 10, so single modules of 32 become 42 and 22. With
      // three of each the changes cancel, and the character keeps its full width of 11 * 32 = 352.
      edges.Add(edges.Length() + kModule * code128::kPatterns[value][at] + (at % 2 == 0 ? 10 : -10));
    }
    EXPECT_EQ(CvxCode128CharBest({edges, 0}), value);
    EXPECT_EQ(CvxCode128CharTable({edges, 0}), value);
  }
}

TEST(Code128, ReadsEachMemberOfTheFamilyBothWays) {
  struct Case {
    ZintSymbol symbol;
    std::string expected;
  };
  const Case cases[] = {
      {{BARCODE_CODE128, "Hello, world"}, "j]C0Hello, world"},
      {{BARCODE_CODE128, "A\tb\nC\r"}, "j]C0A\tb\nC\r"},
      {{BARCODE_CODE128, "12345678x0099"}, "j]C012345678x0099"},
      {{BARCODE_CODE128, "7"}, "j]C07"},
      {{BARCODE_CODE128, "a\xE9z\xC0\xC1\xC2\xC3\xC4\xC5x"}, "j]C0a\xE9z\xC0\xC1\xC2\xC3\xC4\xC5x"},
      {{BARCODE_GS1_128, "[10]AB1[21]77"}, "I]C110AB1\x1D"s + "2177"},
      {{.data = "SET", .outputOptions = READER_INIT}, "j]C0menu:SET"},
  };
  // GS1 reading is on for the whole table, so the plain rows also show that it does not claim
  // symbols without a leading FNC1.
  for (const Case& test : cases) {
    for (const bool reversed : {false, true}) {
      EXPECT_EQ(LineRig({{Gs1Code128On, 1}}).Scan(EdgesOf({Bars(test.symbol)}, reversed)), test.expected);
    }
  }
}

TEST(Code128, ObeysItsSettings) {
  const EdgeList plain = EdgesOf({Bars({BARCODE_CODE128, "ABCDE"})});
  const EdgeList gs1 = EdgesOf({Bars({BARCODE_GS1_128, "[21]5"})});
  const EdgeList menu = EdgesOf({Bars({.data = "SET", .outputOptions = READER_INIT})});
  EXPECT_EQ(LineRig({{Code128On, 0}}).Scan(plain), "");
  EXPECT_EQ(LineRig({{Code128Max, 4}}).Scan(plain), "");
  // The symbol lies outside this narrow aim window, so it is refused although it is readable.
  EXPECT_EQ(LineRig({{AimWindow, 1}, {AimLeft, 96}, {AimRight, 99}}).Scan(plain), "");
  // With its own setting off, a GS1 symbol is not passed on as plain Code 128 either.
  EXPECT_EQ(LineRig().Scan(gs1), "");
  EXPECT_EQ(LineRig({{Gs1Code128On, 1}, {Gs1Emulation, 2}}).Scan(gs1), "j]e0215");
  // A sent FNC1 is the byte 0x81. The literal is split because a hex escape takes in following hex
  // digits, and the 2 would otherwise belong to it.
  EXPECT_EQ(LineRig({{Gs1Code128On, 1}, {Code128SendFunctions, 1}}).Scan(gs1), "I]C1\x81"s + "215");
  // Menu symbols are still read with Code 128 switched off; FNC3 appears as 0x83 when functions
  // are sent.
  EXPECT_EQ(LineRig({{Code128On, 0}, {Code128SendFunctions, 1}}).Scan(menu), "j]C0menu:\x83SET");
}

TEST(Code128, RefusesAWrongCheckCharacterAndDisorderedEdges) {
  std::vector<bool> bars = BarsOfValues({code128::kStartB, 33, 34, 35});
  EXPECT_EQ(LineRig().Scan(EdgesOf({bars})), "j]C0ABC");
  EdgeList disordered = EdgesOf({bars});
  // An edge at 0 behind the last one breaks the rising order of positions.
  disordered.Add(0);
  EXPECT_EQ(LineRig().Scan(disordered), "");
  // Exchanges the first two data characters and leaves the check character alone. The weighted sum
  // falls from 104 + 33 + 2 * 34 + 3 * 35 = 310 to 309, so the check value should go from 1 to 0,
  // and the old one no longer fits.
  std::swap_ranges(bars.begin() + 11, bars.begin() + 22, bars.begin() + 22);
  EXPECT_EQ(LineRig().Scan(EdgesOf({bars})), "");
}

TEST(Code128, Fnc2JoinsTheNextSymbol) {
  LineRig rig;
  // The symbol is scanned twice, yet ABC appears once in the joined message below: repeated reads
  // of a held part must not add it again.
  EXPECT_EQ(rig.Scan(EdgesOf({BarsOfValues({code128::kStartB, code128::kFnc2, 33, 34, 35})}), 2), "");
  EXPECT_EQ(rig.Scan(EdgesOf({Bars({BARCODE_CODE128, "DEF"})})), "j]C0ABCDEF");
}

TEST(Code128, ARefusedSymbolLeavesNoFlagsToTheNext) {
  // One data character is below the minimum of three. If the FNC2 of this refused symbol stayed
  // set, DEF beside it would be held back instead of delivered.
  const std::vector<bool> tooShort = BarsOfValues({code128::kStartB, code128::kFnc2, 33});
  EXPECT_EQ(LineRig({{Code128Min, 3}}).Scan(EdgesOf({tooShort, Bars({BARCODE_CODE128, "DEF"})})), "j]C0DEF");
}

TEST(Code128, IsbtPairIsOneMessageAndASingleOneWaits) {
  const std::vector<bool> donation = Bars({BARCODE_CODE128, "=A99991712345600"});
  const std::vector<bool> group = Bars({BARCODE_CODE128, "=%5100"});
  for (const bool reversed : {false, true}) {
    EXPECT_EQ(LineRig({{IsbtOn, 1}}).Scan(EdgesOf({donation, group}, reversed)), "j]C4=A99991712345600=%5100");
  }
  LineRig rig({{IsbtOn, 1}});
  const EdgeList besidePlain = EdgesOf({group, Bars({BARCODE_CODE128, "other"})});
  EXPECT_EQ(rig.Scan(besidePlain), "");
  // The same rig gives up waiting after enough further scans and sends the single symbol with
  // modifier 0, not the 4 of a pair. The neighbour "other" is never joined to it.
  EXPECT_EQ(rig.Scan(besidePlain, 30), "j]C0=%5100");
}

TEST(Code128, CodablockRowsAreJoined) {
  const std::string text = "Codablock F in three rows";
  const ModuleRows rows = EncodeModules({BARCODE_CODABLOCKF, text, 3});
  LineRig rig({{CodablockOn, 1}});
  // Rows arrive as third, first (reversed) and second, one scan each. Nothing is delivered until
  // the set is complete, and the text then follows row order, not the order of arrival.
  EXPECT_EQ(rig.Scan(EdgesOf({rows[2]}), 1), "");
  EXPECT_EQ(rig.Scan(EdgesOf({rows[0]}, true), 1), "");
  EXPECT_EQ(rig.Scan(EdgesOf({rows[1]}), 1), "q]O4" + text);
}

// A row has at least four columns besides its code set and indicator; a shorter symbol is plain Code 128.
TEST(Code128, CodablockRowsHaveFourColumns) {
  // After the start come the code set, the row indicator 33 and three columns. Read as plain Code
  // 128 in set B the indicator is simply the letter A, hence ABCD below.
  const std::vector<int> threeColumns{code128::kStartA, code128::kCodeB, 33, 34, 35, 36};
  std::vector<int> fourColumns = threeColumns;
  fourColumns.push_back(37);
  EXPECT_EQ(LineRig({{CodablockOn, 1}}).Scan(EdgesOf({BarsOfValues(threeColumns)})), "j]C0ABCD");
  EXPECT_EQ(LineRig({{CodablockOn, 1}}).Scan(EdgesOf({BarsOfValues(fourColumns)})), "");
  EXPECT_EQ(LineRig().Scan(EdgesOf({BarsOfValues(fourColumns)})), "j]C0ABCDE");
}

TEST(Code128, CouponAndLinkageAskForTheirOtherHalf) {
  LineRig rig({{Gs1Code128On, 1}, {Coupon, 1}, {CompositeOn, 1}, {Code128SendFunctions, 1}});
  // In set C the values spell 8100123456, and the coupon prefix 8100 asks for the other half. The
  // return value is ignored because the request is found in the result.
  rig.Scan(EdgesOf({BarsOfValues({code128::kStartC, code128::kFnc1, 81, 0, 12, 34, 56})}), 1);
  EXPECT_EQ(rig.ctx.result.append, CvxAppend::CouponCode128);
  // The code set character just before the check has no data behind it; it is the linkage flag
  // that announces a composite component.
  rig.Scan(EdgesOf({BarsOfValues({code128::kStartC, code128::kFnc1, 20, 1, 10, 42, code128::kCodeB})}), 1);
  EXPECT_EQ(rig.ctx.result.append, CvxAppend::CompositeLinear);
  EXPECT_EQ(rig.ctx.result.message.Text(), "\x81"s + "20011042\x1D");
}

TEST(Code128, StartSetsWithImpliedCharacters) {
  using enum CvxCode128Start;
  for (const auto& [start, text] : {std::pair{Fnc1ThenB, "ABC"}, {OneInBThenC, "A3435"}, {TwoInBThenC, "AB35"}}) {
    LineRig rig;
    // Data values go straight to the data stage, without start, check or stop. OneInBThenC reads
    // 33 as A and then 34 and 35 as digit pairs; TwoInBThenC takes two letters before the pair 35.
    CvxCode128Data(rig.ctx, std::array{33, 34, 35}, start);
    EXPECT_EQ(rig.ctx.result.message.Text(), text);
  }
}

TEST(Code128, StoresTheCodeSetInForceAtTheEnd) {
  using code128::CodeSet;
  constexpr int kCodeB = 100;
  constexpr int kCodeC = 99;
  // A shift covers one character: in the last case 65 is read in set B, 34 is back in set A, and A
  // must be the set stored.
  constexpr int kShift = 98;
  const std::pair<std::vector<int>, CodeSet> cases[] = {
      {{code128::kStartB, 33, kCodeC, 12}, CodeSet::C},
      {{code128::kStartC, 12, kCodeB, 33}, CodeSet::B},
      {{code128::kStartA, 33, kShift, 65, 34}, CodeSet::A},
  };
  for (const auto& [values, set] : cases) {
    for (const bool reversed : {false, true}) {
      LineRig rig;
      // Makes sure the symbol was read, so that the code set compared next comes from this scan.
      EXPECT_NE(rig.Scan(EdgesOf({BarsOfValues(values)}, reversed)), "");
      EXPECT_EQ(rig.ctx.codewords.code128SetAtEnd, set) << testing::PrintToString(values);
    }
  }
}

// An empty menu symbol has a known pattern, whose places a line-only engine learns as well as an imaging one. Read
// either way, the same elements of the symbol are taken.
TEST(Code128, AnEmptyMenuSymbolGivesCalibrationPointsOnAScanLine) {
  constexpr int kFnc3 = 96;
  std::array<std::array<int, 8>, 2> offsets;
  for (const bool reversed : {false, true}) {
    LineRig rig;
    // Lays the scan line across the full frame width, so that places on it turn into pixel
    // columns.
    rig.ctx.line.end = {kFrameWidth - 1, 0};
    rig.Scan(EdgesOf({BarsOfValues({code128::kStartB, kFnc3})}, reversed), 1);
    offsets[reversed] = rig.ctx.linear.calibrationOffsets;
  }
  for (size_t i = 0; i < offsets[0].size(); ++i) {
    EXPECT_GT(offsets[0][i], 0);
    // Reversal mirrors the line: a point at x moves to kFrameWidth - 1 - x, so the two add up to a
    // constant when the same element was picked both times.
    EXPECT_EQ(offsets[0][i] + offsets[1][i], kFrameWidth - 1) << i;
  }
}

TEST(LinearChecks, UnevenCharactersCostVotesOrFail) {
  LineRig rig;
  // Two elements at a time, the widths are 100, 200 and 401. The first two pass with a penalty of
  // 5 although one is double the other; the second call reaches as far as 701 and must fail.
  rig.ctx.line.edges = {{0, 50, 100, 200, 300, 500, 701}};
  EXPECT_TRUE(CvxCharWidthsAgree(rig.ctx, 0, 2, 2));
  EXPECT_EQ(rig.ctx.linear.widthPenalty, 5);
  EXPECT_FALSE(CvxCharWidthsAgree(rig.ctx, 0, 2, 3));
}

TEST(Code128, LineOnlyEngineReadsGreyRowsOfEitherPolarity) {
  for (const bool inverted : {false, true}) {
    for (const double noise : {1.0, 10.0}) {
      const Shot shot{.moduleSize = 6, .blur = 1.2, .noise = noise, .inverted = inverted};
      const Image frame = Photograph(Encode({BARCODE_CODE128, "Row 1"}), shot);
      // The second argument has to follow the polarity of the shot, and the one row is offered up
      // to eight times to gather its votes under noise.
      EXPECT_EQ(LineRig().Scan(CvxLineSamples::Of(frame.View().Row(240), !inverted), 8), "j]C0Row 1") << noise;
    }
  }
}

TEST(Code128, StripsReadAFrame) {
  for (const Shot& shot : {Shot{.moduleSize = 1.7}, {.angle = 180}, {.angle = 5, .blur = 1.2, .noise = 6}}) {
    CvxRig rig({{DecodeMode, kCvxHorizontalStrips}, {AimWindow, 0}});
    EXPECT_EQ(rig.Text(Photograph(Encode({BARCODE_CODE128, "Kestro 128"}), shot)), "Kestro 128") << shot.angle;
  }
}

}  // namespace
}  // namespace kestro
