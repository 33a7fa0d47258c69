/*
 * Takes linear symbologies from an encoder through drawing to the decoded string, together with
 * the properties that change that string. WidthsOf gives the element widths, which a test may
 * alter before DrawBars turns them into artwork; ExpectBothWays or Read then compares the result,
 * where an empty string means that nothing was reported. Expect does this for whole tables of
 * cases. Properties set for the last case of a table stay in force until the next Configure, and
 * several checks that follow a table rely on it.
 */
#include "decoders/fastlinear/engine_fixture.h"

namespace kestro {
namespace {

using enum FldProperty;

// One symbol to draw and the string it must give, empty when it has to be withheld or refused. The
// properties come on top of the common ones of its table, and option2 goes to the encoder, not to
// the reader.
struct Case {
  int symbology;
  std::string data;
  std::string expected;
  Properties properties = {};
  int option2 = 0;
};

class Symbols : public FastLinear {
 protected:
  void Expect(const std::vector<Case>& cases, const Properties& common = {}, double moduleSize = 2.6) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.data);
      // Configuring afresh for each case keeps one case's properties out of the next. The case's
      // own follow, so they win over a common value for the same property.
      Configure(common);
      for (const auto& [id, value] : c.properties) FldSetProperty(id, value);
      ExpectBothWays(DrawBars(WidthsOf({c.symbology, c.data, -1, c.option2})), c.expected, moduleSize);
    }
  }
};

TEST_F(Symbols, Code128) {
  // An octal escape takes at most three digits, so "\36110" is the byte \361 followed by "10", and
  // "\361217" is \361 and "217". That byte stands for the function character before the first
  // field and between the two.
  Expect({{BARCODE_CODE128, "A\tB\rc\n123456x", "j]C0 A\tB\rc\n123456x"},
          {BARCODE_CODE128, "ab\tcd", "j]C0 ab\tcd"},
          {BARCODE_CODE128, "x", "j]C0 x"},
          {BARCODE_GS1_128, "[10]AB1[21]7", "j]C0 \36110AB1\361217"},
          {BARCODE_CODE128, "ABCD", "", {{Code128MaxLength, 3}}},
          {BARCODE_CODE128, "ABCD", "", {{Code128Enable, 0}}},
          {BARCODE_CODE128, "=A123", "j]C0 =A123"},
          {BARCODE_CODE128, "=A123", "", {{Code128WithholdIsbt, 1}}}});
}

// Every symbol character as the independent encoder draws it: all of code set B, code set A's control characters,
// every digit pair of code set C, and the code changes and shifts between them.
TEST_F(Symbols, Code128HasEveryCharacterOfEachSet) {
  constexpr size_t kPerSymbol = 12;
  std::string all;
  for (int character = ' '; character <= 0x7F; ++character) all += static_cast<char>(character);
  for (int character = 0; character < ' '; ++character) all += static_cast<char>(character);
  // Adding 100 and dropping the first digit keeps the leading zero: 7 becomes 107 and then "07".
  for (int pair = 0; pair < 100; ++pair) all += std::to_string(100 + pair).substr(1);
  // The 96 + 32 + 200 characters make 28 symbols; the last holds only four.
  for (size_t first = 0; first < all.size(); first += kPerSymbol) {
    const std::string data = all.substr(first, kPerSymbol);
    SCOPED_TRACE(testing::PrintToString(data));
    ExpectBothWays(DrawBars(WidthsOf({BARCODE_CODE128, data})), "j]C0 " + data);
  }
  for (const std::string data : {"a\x01b\x02"
                                 "c",
                                 "1234a5678",
                                 "\x01\x02"
                                 "ab\x03"}) {
    SCOPED_TRACE(testing::PrintToString(data));
    ExpectBothWays(DrawBars(WidthsOf({BARCODE_CODE128, data})), "j]C0 " + data);
  }
}

TEST_F(Symbols, Code128NeedsItsCheckCharacterButToleratesInkSpread) {
  auto widths = WidthsOf({BARCODE_CODE128, "Kestro"});
  // Even elements are bars and odd ones spaces. What a bar gains its neighbouring space loses, so
  // the distance from one bar's start to the next is unchanged, and a reader that goes by such
  // distances still recognises the characters.
  for (size_t i = 0; i < widths.size(); ++i) widths[i] += i % 2 == 0 ? 0.3 : -0.3;
  ExpectBothWays(DrawBars(widths), "j]C0 Kestro", 3.5);
  // A character has six elements, so this swaps 'K' and 'e' behind the start character. Both
  // remain valid, but the checksum weights them by position: 43 * 1 + 69 * 2 = 181 becomes 69 * 1
  // + 43 * 2 = 155, and the check character no longer fits.
  std::swap_ranges(widths.begin() + 6, widths.begin() + 12, widths.begin() + 12);
  ExpectBothWays(DrawBars(widths), "", 3.5);
}

TEST_F(Symbols, CodablockRowsAreWithheldOnRequest) {
  const auto row = DrawBars(WidthsOf({BARCODE_CODABLOCKF, "ABCDEFGHIJKLMNOPQRST", -1, 11}));
  // This read shows that a row is reported by default, so the empty result below comes from the
  // property and not from an unreadable drawing.
  EXPECT_NE(Read(Photograph(row)), "");
  Configure({{CodablockFRows, 1}});
  ExpectBothWays(row, "");
}

TEST_F(Symbols, Ean13WithEveryDigitInEverySet) {
  for (int leading = 0; leading < 10; ++leading) {
    std::string digits;
    for (int i = 0; i < 12; ++i) digits += '0' + (leading + i) % 10;
    // The leading digit has no bars of its own; it selects the character sets of the next six
    // digits, so ten values cover the ten arrangements. With a leading 0 the symbol is also a
    // UPC-A, and UpcAAsEan13 keeps it under the EAN-13 identifier.
    Expect({{BARCODE_EANX, digits, "d]E0 " + digits, {{UpcAAsEan13, 1}}}});
  }
}

TEST_F(Symbols, UpcAndEan) {
  // UpcAEnable governs EAN-13 too. CouponEnable withholds the EAN prefix 99 and the UPC number
  // system 5. For UPC-E the last of the six digits tells where the zeros go: 123450 expands to
  // 12000 00345, 123453 to 12300 00045 and 123454 to 12340 00005, each between the number system
  // and the check digit.
  Expect({{BARCODE_EANX, "590123412345", "d]E0 5901234123457", {{Ean13SendCheckDigit, 1}, {EffortLevel, 3}}},
          {BARCODE_EANX, "590123412345", "", {{UpcAEnable, 0}}},
          {BARCODE_EANX, "990123412345", "", {{CouponEnable, 1}}},
          {BARCODE_EANX, "590123412345", "", {{CompositeEnable, 1}, {UpcEanComposite, 1}}},
          {BARCODE_EANX, "9638507", "D]E4 96385074"},
          {BARCODE_UPCA, "03600029145", "c]E0 036000291452"},
          {BARCODE_UPCA, "03600029145", "c]E0 3600029145", {{UpcASendCheckDigit, 0}, {UpcASendNumberSystem, 0}}},
          {BARCODE_UPCA, "53600029145", "", {{CouponEnable, 1}, {UpcASendNumberSystem, 0}}},
          {BARCODE_UPCE, "0123456", "E]E0 01234565"},
          {BARCODE_UPCE, "0123450", "E]E0 012000003455", {{UpcEExpand, 1}}},
          {BARCODE_UPCE, "0123453", "E]E0 012300000451", {{UpcEExpand, 1}}},
          {BARCODE_UPCE, "0123454", "E]E0 012340000053", {{UpcEExpand, 1}}},
          {BARCODE_UPCE, "1123456", "E]X0 11234562"},
          {BARCODE_UPCE, "1123456", "", {{UpcE1Enable, 0}}}});
}

// The parity of the six digits carries the check digit, and the number system by its complement. The check digits
// are those printed by the encoder.
TEST_F(Symbols, UpcEWithEveryCheckDigitInBothNumberSystems) {
  // Ordered by the check digit at the end, 0 to 9, first for number system 0 and then for 1, so a
  // gap in the list would show at once.
  const std::array<const char*, 20> printed = {"02468000", "01234531", "01234572", "01234523", "01234514",
                                               "01234505", "01234596", "06543217", "01234558", "01234589",
                                               "11234520", "11234511", "11234502", "11234593", "16543214",
                                               "11234555", "11234586", "12468007", "11234538", "11234579"};
  for (const std::string number : printed) {
    // The encoder gets seven digits and works out the eighth. The expected string keeps the
    // printed one, so encoder, parity and table must agree.
    Expect({{BARCODE_UPCE, number.substr(0, 7), (number[0] == '0' ? "E]E0 " : "E]X0 ") + number}});
  }
}

TEST_F(Symbols, AddOnsAndIsbn) {
  const Properties isbn = {{Ean13ToIsbn, 1}, {Ean13AddOn5, 1}};
  // An add-on of a kind that is not enabled is left out and the main symbol still read, unless an
  // add-on is required. For ISBN the 978 goes and a modulo 11 check digit replaces the old one:
  // 080442957 has the weighted sum 199, and 10, written X, brings it to 209 = 19 * 11. The add-on
  // 54495 is sent as 04495, while 90000, 59999 and a two-digit one are dropped.
  Expect({{BARCODE_EANX, "590123412345+12", "d]E3 590123412345 12", {{Ean13AddOn2, 1}, {Ean13AddOnSeparator, 1}}},
          {BARCODE_EANX, "590123412345+54495", "d]E0 590123412345", {{Ean13AddOn2, 1}}},
          {BARCODE_EANX, "590123412345", "", {{Ean13AddOn2, 1}, {Ean13AddOnRequired, 1}}},
          {BARCODE_EANX, "9638507+07", "D]E3 9638507407", {{Ean8AddOn2, 1}}},
          {BARCODE_UPCA, "03600029145+86104", "c]E3 03600029145286104", {{UpcAAddOn5, 1}}},
          {BARCODE_UPCE, "0123456+54495", "E]E3 0123456554495", {{UpcEAddOn5, 1}}},
          {BARCODE_EANX, "978030640615", "d]X0 0306406152", {{Ean13ToIsbn, 1}, {Ean13SendCheckDigit, 1}}},
          {BARCODE_EANX, "978080442957+54495", "d]X0 080442957X04495", isbn},
          {BARCODE_EANX, "978030640615+90000", "d]X0 0306406152", isbn},
          {BARCODE_EANX, "978030640615+59999", "d]X0 0306406152", isbn},
          {BARCODE_EANX, "978030640615+12", "d]X0 0306406152", {{Ean13ToIsbn, 1}, {Ean13AddOn2, 1}}}});
}

// As a screen shows them: no blur, whole pixels a module, each way up. The add-ons and the guards of UPC and EAN, the
// wide and narrow elements of Code 39 and the pieces of a DataBar Expanded row meet edges that fall between pixels.
TEST_F(Symbols, ReadsSharpSymbolsAtEveryRightAngle) {
  const Properties expanded = {{DataBarExpandedEnable, 1}, {DataBarExpandedMaxLength, 74}};
  const Case cases[] = {
      {BARCODE_UPCA, "01234567890+12", "c]E3 01234567890512", {{UpcAAddOn2, 1}}},
      {BARCODE_EANX, "590123412345+54495", "d]E3 59012341234554495", {{Ean13AddOn5, 1}}},
      {BARCODE_EANX, "5901234+12", "D]E3 5901234412", {{Ean8AddOn2, 1}}},
      {BARCODE_UPCE, "0654321", "E]E0 06543217"},
      {BARCODE_UPCE, "1123456", "E]X0 11234562"},
      {BARCODE_CODE39, "KESTRO42", "b]A0 KESTRO42"},
      {BARCODE_CODE32, "12345678", "<]X0 123456788", {{Code32Enable, 1}}},
      {BARCODE_DBAR_EXP, "[01]90614141000015[3202]000150", "}]e0 01906141410000153202000150", expanded},
  };
  for (const Case& c : cases) {
    const ModuleRows rows = EncodeModules({c.symbology, c.data});
    for (const int moduleSize : {1, 2, 3}) {
      for (const int turns : {0, 1, 2, 3}) {
        Configure(c.properties);
        EXPECT_EQ(Read(SharpFrame(rows, {.moduleSize = moduleSize, .quarterTurns = turns})), c.expected)
            << c.data << ", " << moduleSize << " px, " << turns << " turns";
      }
    }
  }
}

TEST_F(Symbols, AnUnreadableAddOnHoldsItsSymbolBack) {
  auto widths = WidthsOf({BARCODE_EANX, "590123412345+12"});
  // The last four elements are the add-on's digit 2, and reversing them moves it to the other set.
  // The sets of a two-digit add-on encode its value modulo 4: 12 calls for 0, but the changed pair
  // says 1. The main symbol is intact and must still not be reported without its add-on.
  std::reverse(widths.end() - 4, widths.end());  // the other character set
  Configure({{Ean13AddOn2, 1}});
  ExpectBothWays(DrawBars(widths), "");
}

// Stripes whose widths happen to read as digits with a valid check digit are no symbol unless the guards are there.
TEST_F(Symbols, UpcAndEanOnlyBetweenTheirGuards) {
  // EAN-8 has 3 + 16 + 5 + 16 + 3 = 43 elements and EAN-13 has 59, so 42 and 58 are the last guard
  // bars. The centre guard starts at 19 or 27 with a space, which puts its first two spaces at 19
  // and 21, or 27 and 29.
  const struct {
    const char* data;
    std::vector<size_t> widened;  // elements, by two modules each
    const char* expected;
  } cases[] = {
      {"9638507", {}, "D]E4 96385074"},
      {"9638507", {0}, ""},
      {"9638507", {42}, ""},
      {"9638507", {19, 21}, ""},  // the centre guard's spaces
      {"590123412345", {}, "d]E0 5901234123457"},
      {"590123412345", {0}, ""},
      {"590123412345", {58}, ""},
      {"590123412345", {27, 29}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.data << " widened at " << (c.widened.empty() ? -1 : int(c.widened[0])));
    auto widths = WidthsOf({BARCODE_EANX, c.data});
    for (const size_t element : c.widened) widths[element] += 2;
    Configure({{Ean13SendCheckDigit, 1}, {Ean8SendCheckDigit, 1}});
    ExpectBothWays(DrawBars(widths), c.expected);
  }
}

TEST_F(Symbols, Code39HasAllItsCharactersAtBothRatios) {
  // Together these hold the 43 characters of Code 39, eleven to a symbol and ten in the last.
  for (const std::string text : {"0123456789A", "BCDEFGHIJKL", "MNOPQRSTUVW", "XYZ-. $/+%"}) {
    auto widths = WidthsOf({BARCODE_CODE39, text});
    ExpectBothWays(DrawBars(widths), "b]A0 " + text);
    // The encoder draws wide elements two modules wide; making them three gives the other ratio
    // with the same characters.
    std::ranges::replace(widths, 2, 3);
    ExpectBothWays(DrawBars(widths), "b]A0 " + text);
  }
}

TEST_F(Symbols, Code39Options) {
  // In "A+1" the plus is followed by a digit, which is no full ASCII pair, so the text stays as it
  // is under ]A0. The values of CODE39 add up to 75, and 75 - 43 = 32 is W: check 1 sends it,
  // check 2 removes it. Without an added W the 9 would have to be the check character of CODE3,
  // which is N.
  Expect({{BARCODE_EXCODE39, "Abc!;", "b]A4 Abc!;", {{Code39FullAscii, 1}}},
          {BARCODE_CODE39, "A+1", "b]A0 *A+1*", {{Code39FullAscii, 1}, {Code39SendStartStop, 1}}},
          {BARCODE_CODE39, "CODE39", "b]A1 CODE39W", {{Code39Check, 1}}, 1},
          {BARCODE_CODE39, "CODE39", "b]A3 CODE39", {{Code39Check, 2}}, 1},
          {BARCODE_CODE39, "CODE39", "", {{Code39Check, 2}}},
          {BARCODE_CODE32, "01234567", "<]X0 012345676", {{Code32Enable, 1}}},
          {BARCODE_CODE39, " MORE", "", {{Code39Append, 1}}},
          {BARCODE_CODE39, "MOREM", "", {{CodablockARows, 1}}},
          {BARCODE_CODE39, "123456", "b]A0 123456", {{Tlc39Enable, 1}}}});
  // Tlc39Enable is still on from the last case. The same six digits that were read alone are held
  // back once more elements follow ten modules to the right.
  const auto flagged = SideBySide(WidthsOf({BARCODE_CODE39, "123456"}), 10, {1, 1, 1, 1, 2, 1, 2, 2, 1});
  ExpectBothWays(flagged, "");
}

TEST_F(Symbols, Interleaved2Of5) {
  // The final 1 is the valid check digit: the weighted sum of the other thirteen is 109. ItfCheck
  // 2 removes it, and changing it to 2 makes the symbol fail. Eight digits give nothing under the
  // default settings.
  Expect({{BARCODE_C25INTER, "12345678901231", "e]I0 12345678901231", {{EffortLevel, 2}}},
          {BARCODE_C25INTER, "12345678901231", "e]I3 1234567890123", {{ItfCheck, 2}}},
          {BARCODE_C25INTER, "12345678901232", "", {{ItfCheck, 1}}},
          {BARCODE_DPLEIT, "2134807501640", "e]I1 21348075016401", {{ItfCheck, 4}}},
          {BARCODE_C25INTER, "12345678", ""}});
}

TEST_F(Symbols, Codabar) {
  // The values of A12346B, start and stop included, add up to 16 + 16 + 17 = 49, which is no
  // multiple of 16, so the check refuses it.
  Expect({{BARCODE_CODABAR, "A0123456789B", "a]F0 A0123456789B"},
          {BARCODE_CODABAR, "C-$:/.+D", "a]F0 C-$:/.+D", {{EffortLevel, 2}}},
          {BARCODE_CODABAR, "A12345B", "a]F0 12345", {{CodabarSendStartStop, 0}}},
          {BARCODE_CODABAR, "A12345B", "a]F4 A12345B", {{CodabarCheck, 2}}, 2},
          {BARCODE_CODABAR, "A12346B", "", {{CodabarCheck, 1}}},
          {BARCODE_CODABAR, "A123B", ""},
          {BARCODE_CODABAR, "A1234D", "", {{CodabarConcatenation, 1}}}});
  // CodabarConcatenation is still on from the last case, where the first half alone gave nothing.
  // Next to its partner it is joined, and the two D characters where they meet are dropped.
  const auto pair = SideBySide(WidthsOf({BARCODE_CODABAR, "A1234D"}), 10, WidthsOf({BARCODE_CODABAR, "D5678B"}));
  ExpectBothWays(pair, "a]F1 A12345678B");

  auto gapped = WidthsOf({BARCODE_CODABAR, "A12345678B"});
  // A character has seven elements and a gap after it, so 39 = 4 * 8 + 7 is the gap behind the
  // fifth character, between the 4 and the 5. Gaps carry no data, so a wide one must not split the
  // symbol.
  gapped[39] = 7;
  ExpectBothWays(DrawBars(gapped), "a]F0 A12345678B");
}

// All of ASCII, so every character of the symbology and all four shifts, as the independent encoder draws them.
TEST_F(Symbols, Code93HasEveryCharacter) {
  constexpr size_t kPerSymbol = 10;
  std::string all;
  for (int character = 0; character <= 0x7F; ++character) all += static_cast<char>(character);
  Configure({{Code93Enable, 1}});
  for (size_t first = 0; first < all.size(); first += kPerSymbol) {
    const std::string data = all.substr(first, kPerSymbol);
    SCOPED_TRACE(testing::PrintToString(data));
    ExpectBothWays(DrawBars(WidthsOf({BARCODE_CODE93, data})), "i]G0 " + data, 2.4);
  }
}

TEST_F(Symbols, Code93) {
  Expect({{BARCODE_CODE93, "Code 93 test", "i]G0 Code 93 test"}, {BARCODE_CODE93, "@\t!", "i]G0 @\t!"}},
         {{Code93Enable, 1}}, 2.4);
  auto widths = WidthsOf({BARCODE_CODE93, "ABCD"});
  // Swaps 'A' and 'B' behind the start character. Code 93 stays enabled from the table above, so
  // the empty result is down to the check characters, which weight by position.
  std::swap_ranges(widths.begin() + 6, widths.begin() + 12, widths.begin() + 12);
  ExpectBothWays(DrawBars(widths), "");
}

TEST_F(Symbols, DataBar) {
  // The thirteen digits come back behind the identifier 01 with their check digit, here 3. In
  // "\035217" the escape ends after three digits: a group separator, then "217". A case that sets
  // the maximum length to 0 overrides the common 74 and switches the expanded form off.
  Expect(
      {{BARCODE_DBAR_OMN, "0950110153000", "y]e0 0109501101530003"},
       {BARCODE_DBAR_OMN, "9999999999999", "y]e\b 0199999999999997", {{DataBarSubtypeInModifier, 1}}},
       {BARCODE_DBAR_LTD, "0950110153000", "{]e0 0109501101530003"},
       {BARCODE_DBAR_EXP, "[01]99501101530006[3103]001234", "}]e0 01995011015300063103001234"},
       {BARCODE_DBAR_EXP, "[10]AB1[21]7", "}]e0 10AB1\035217"},
       {BARCODE_DBAR_EXP, "[10]AB1[21]7", "", {{DataBarExpandedMaxLength, 0}}},
       {BARCODE_DBAR_EXP, "[8110]106141416543213500110000", "", {{CouponEnable, 1}}}},
      {{DataBarOmniEnable, 1}, {DataBarLimitedEnable, 1}, {DataBarExpandedEnable, 1}, {DataBarExpandedMaxLength, 74}});
}

TEST_F(Symbols, ALinkedDataBarIsWithheldWhileCompositesAreRead) {
  for (const int symbology : {BARCODE_DBAR_OMN_CC, BARCODE_DBAR_LTD_CC}) {
    const Image frame =
        Photograph(DrawBars(WidthsOf({.symbology = symbology, .data = "[21]A1", .primary = "0950110153000"})));
    Configure({{DataBarOmniEnable, 1}, {DataBarLimitedEnable, 1}});
    // The same frame is read twice with one property changed between, so the link flag and not the
    // drawing decides. Only the end is compared because the two symbologies have different
    // prefixes.
    EXPECT_TRUE(Read(frame).ends_with(" 0109501101530003"));
    FldSetProperty(CompositeEnable, 1);
    EXPECT_EQ(Read(frame), "");
  }
}

}  // namespace
}  // namespace kestro
