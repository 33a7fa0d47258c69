// From a delivered symbol to the caller's records: labels, setting codes, combination and the rules that refuse.
#include "frontend/glue/symbols_aligned.h"
#include "frontend/scripted_engines.h"
#include "frontend/symbology_id_char.h"
#include "settings/fields/linear.h"
#include "settings/fields/symbol_rules.h"
#include "settings/fields/upc_ean.h"

namespace kestro {
namespace {

using enum SdSymbology;
using testing::ElementsAre;
using testing::IsEmpty;

// The two boxes share rows 220 to 260 and lie 30 columns apart, kLeft first. Pairing depends on
// this layout: moving one box to other rows, or swapping the two, would turn the coupon and
// Codabar cases into refusals.
const Quad kLeft = Box(200, 220, 300, 260);
const Quad kRight = Box(330, 220, 430, 260);

// Digits holds the main number and its add-on run together, as in 5901234123457 followed by 12.
// The variant is a character code that differs between rows with no add-on, two digits and five
// digits, so it has to agree with the digits given.
SdResult Retail(std::string_view digits, uint32_t variant) {
  return Symbol(UpcEan, digits, {.variant = variant, .corners = kLeft});
}
// Stands at kRight by default, so that it lines up as the second part of a Retail symbol, which is
// at kLeft. Variant '1' is what tells it from plain Code 128 in these tests.
SdResult Gs1(std::string_view data, const Quad& corners = kRight) {
  return Symbol(Code128, data, {.variant = '1', .corners = corners});
}

TEST(Records, CarryTheApplicationsLabels) {
  const struct {
    SdResult symbol;
    std::string_view name;
    SymbologyCode code;
    uint32_t modifiers;
    int idChar;
  } cases[] = {
      {Retail("96385074", 'D'), "UPC", SymbologyCode::UpcEan, 0x400, 3},
      {Gs1("0112"), "C128", SymbologyCode::Code128, 0x800, 'S'},
      {Symbol(Code128, "menu", {.variant = kVariantFnc3 | '3'}), "C128", SymbologyCode::Code128, 0x3800, 'S'},
      {Symbol(Pdf417, "micro", {.subKind = 1}), "PDF", SymbologyCode::MicroPdf417, 0, 'i'},
      {Symbol(Pdf417, "menu", {.subKind = 2}), "PDF", SymbologyCode::Pdf417, 0x1000, 'h'},
      {Symbol(Iata25, "123456789012345"), "A2O5", SymbologyCode::Iata25, 0, ']'},
      {Symbol(FourState, "1234", {.variant = '7'}), "4STATE", SymbologyCode::Postal, 0x8000, 'p'},
      {Symbol(Postnet, "12345"), "POSTNET", SymbologyCode::Postal, 0x100, 'n'},
      {Symbol(GridMatrix, "grid"), "GRIDMATRIX", SymbologyCode::GridMatrix, 0, 'P'},
      {Symbol(Ocr, "text", {.subKind = 20}), "OCR-USER", SymbologyCode::Ocr, 0, 0xA0},
      {Symbol(Plessey, "1234"), "", SymbologyCode::Unknown, 0, 'P'},
  };
  ScriptedDecoder bench;
  for (const auto& [symbol, name, code, modifiers, idChar] : cases) {
    // The results vector has one slot whether or not a record was delivered, so the count has to
    // be asserted before the slot is read.
    ASSERT_EQ(bench.Feed({symbol}).size(), 1U) << symbol.Text();
    const DecodeResult& record = bench.results[0];
    EXPECT_EQ(record.name, name);
    EXPECT_EQ(record.symbologyCode, code) << name;
    EXPECT_EQ(record.modifiers, modifiers) << name;
    // A missing identifier becomes a default one here, so a row fails on its character instead of
    // reading an empty optional.
    EXPECT_EQ(SymbologyIdChar(record).value_or(SymbologyIdentifier{}).character, idChar) << name;
  }
  // The symbol sets aimModifier and leaves variant alone, yet the record reports the modifier as
  // its variant.
  bench.Feed({Symbol(DataMatrix, "dm", {.aimModifier = '2'})});
  EXPECT_EQ(bench.results[0].variant, uint32_t{'2'});
}

TEST(Records, AreCombinedAndFilteredAsTheProfileSays) {
  const SdResult coupon = Retail("9912345678909", 'E');
  const auto codabar = [](std::string_view data, const Quad& corners = kLeft) {
    return Symbol(Codabar, data, {.corners = corners});
  };
  // Symbols arrive in the order listed, all in one frame. Position decides which Codabar half
  // leads: A5678B comes first but stands on the right, so the record is A1234B|A5678B. The
  // extension in "extension elsewhere" starts at row 270, below the coupon's last row 260, so
  // neither part is delivered.
  const struct {
    const char* name;
    Settings settings;
    // Check digits in the rows are real. For "modulo 7", 1234 = 7 * 176 + 2, so A12342B passes and
    // loses its 2, while A12341B is refused. For "Code 32", 0CSSBD is 12345676 in base 32, whose
    // last digit 6 is the right check digit; 0CSSBF gives 12345677 and is refused.
    std::vector<SdResult> symbols;
    Texts records;
  } cases[] = {
      {"add-on off", {}, {Retail("590123412345712", 'e')}, {"5901234123457"}},
      {"add-on on", {{kEan13AddOn5, 1}}, {Retail("590123412345754321", '4')}, {"5901234123457|54321"}},
      {"separator", {{kEan13AddOn2, 1}}, {Retail("5901234123457 12", 'e')}, {"5901234123457| 12"}},
      {"add-on required", {{kEan13AddOn2, 1}, {kEan13AddOnRequired, 1}}, {Retail("5901234123457", 'E')}, {}},
      {"required but none on", {{kEan13AddOnRequired, 1}}, {Retail("5901234123457", 'E')}, {"5901234123457"}},
      {"type off", {{kEan13Enabled, 0}}, {Retail("5901234123457", 'E')}, {}},
      {"978 needs five digits",
       {{kPrefix978AddOn5, 1}},
       {Retail("9780201379624", 'E'), Retail("978020137962412", 'e'), Retail("978020137962454321", '4')},
       {"9780201379624|54321"}},
      {"378 refuses five digits",
       {{kPrefix378AddOn, 1}, {kPrefixAddOn5Refused, 1}},
       {Retail("378000000000054321", '4'), Retail("378000000000012", 'e')},
       {"3780000000000|12"}},
      {"coupon first", {{kCoupon99, 1}}, {coupon, Gs1("8100")}, {"9912345678909|8100"}},
      {"extension first", {{kCoupon99, 1}}, {Gs1("8100"), coupon}, {"9912345678909|8100"}},
      {"extension elsewhere", {{kCoupon99, 1}}, {coupon, Gs1("8100", Box(330, 270, 430, 285))}, {}},
      {"coupon alone", {{kCoupon99, 1}}, {coupon}, {}},
      {"too long for an extension", {{kCoupon99, 1}}, {Gs1(std::string(129, '1'))}, {std::string(129, '1')}},
      {"no coupon code", {{kCouponMode, 1}}, {Gs1("0109501101530003")}, {"0109501101530003"}},
      {"coupon mode, coupon first", {{kCouponMode, 1}}, {coupon, Gs1("8110106")}, {"9912345678909|8110106"}},
      {"coupon mode, extension first", {{kCouponMode, 1}}, {Gs1("8110106"), coupon}, {"9912345678909|8110106"}},
      {"number system 4 alone",
       {{kCouponMode, 1}, {kNumberSystem4Coupon, 1}},
       {Retail("412345678903", 'A')},
       {"412345678903"}},
      {"Codabar halves", {{kCodabarCombine, 1}}, {codabar("A5678B", kRight), codabar("A1234B")}, {"A1234B|A5678B"}},
      {"half alone", {{kCodabarCombine, 1}, {kCodabarLoneHalf, 0}}, {codabar("A1234B")}, {}},
      {"half gives way",
       {{kCodabarCombine, 1}, {kCodabarLoneHalf, 1}},
       {codabar("A1234B"), Symbol(QrCode, "qr")},
       {"A1234B", "qr"}},
      {"modulo 7",
       {{kCodabarCheckKind, 2}, {kCodabarStripCheck, 1}},
       {codabar("A12341B"), codabar("A12342B")},
       {"A1234B"}},
      {"Code 32",
       {{kCode32Enabled, 1}, {kCode32PassesCode39, 0}},
       {Symbol(Code39, "0CSSBD"), Symbol(Code39, "0CSSBF")},
       {"012345676"}},
      {"Code 128 off",
       {{kCode128Enabled, 0}},
       {Gs1("01"), Symbol(Code128, "+N+S-"), Symbol(Code128, "+N+S-1")},
       {"+N+S-1"}},
      {"leading FNC1",
       {{kCode128StripHighBit, 0}},
       {Gs1("\xF1z"), Symbol(Code128, "\xF1z"), Symbol(QrCode, "\xF1z")},
       {"z", "\xF1z", "\xF1z"}},  // an "ñ" but in GS1-128
      {"listed lengths",
       {{kFixedLengthPairs[0], 3}, {kFixedLengthPairs[1], 'P'}, {kCommonFixedLength, 4}},
       {Symbol(Code39, "FOUR"), Symbol(Code39, "ONE"), Symbol(Code93, "TWO"), Symbol(Code93, "FIVE")},
       {"ONE", "FIVE"}},
      {"short Interleaved 2 of 5", {}, {Symbol(Interleaved25, "1234"), Symbol(Interleaved25, "123456")}, {"123456"}},
  };
  for (const auto& [name, settings, symbols, records] : cases) {
    // Each row gets a new decoder, so a coupon or half still waiting cannot pair with a symbol of
    // the next row. Four slots are more than any row has symbols, so a missing record means a
    // refusal and not a full array.
    EXPECT_EQ(ScriptedDecoder(settings).Feed(symbols, 4), records) << name;
  }
}

// The output finds add-ons, extensions and Codabar pairs by these flags alone.
TEST(Records, SayWhatTheirSecondPartIs) {
  // The first and third rows feed the same symbol. With the add-on allowed, the record has 0x1800
  // and identifier 15; with it cut off, 0x800 and 5, so the flags describe what is delivered, not
  // what was printed.
  const struct {
    const char* name;
    Settings settings;
    std::vector<SdResult> symbols;
    uint32_t modifiers;
    SymbologyIdentifier idChar;
  } cases[] = {
      {"two digits", {{kEan13AddOn2, 1}}, {Retail("590123412345712", 'e')}, 0x1800, {15, true}},
      {"five digits", {{kUpcAAddOn5, 1}}, {Retail("03600029145254321", '0')}, 0x2100, {24, true}},
      {"add-on cut off", {}, {Retail("590123412345712", 'e')}, 0x800, {5, false}},
      {"coupon", {{kCoupon99, 1}}, {Retail("9912345678909", 'E'), Gs1("8110106")}, 0x801, {35, true}},
      {"Codabar pair",
       {{kCodabarCombine, 1}},
       {Symbol(Codabar, "A1234B", {.corners = kLeft}), Symbol(Codabar, "A5678B", {.corners = kRight})},
       0x100,
       {'Q', true}},
  };
  for (const auto& [name, settings, symbols, modifiers, idChar] : cases) {
    ScriptedDecoder bench(settings);
    ASSERT_EQ(bench.Feed(symbols).size(), 1U) << name;
    EXPECT_EQ(bench.results[0].modifiers, modifiers) << name;
    EXPECT_EQ(SymbologyIdChar(bench.results[0]), idChar) << name;
  }
}

TEST(Records, AFullArrayStopsTheEnginesAndTakesNoMore) {
  ScriptedDecoder bench({{kCodabarCombine, 1}, {kCodabarLoneHalf, 1}});
  // Feed leaves room for one record. The Codabar half takes it even though combining is on, and
  // LATE is dropped instead of replacing it.
  EXPECT_THAT(bench.Feed({Symbol(Codabar, "A1234B"), Symbol(Code39, "LATE")}), ElementsAre("A1234B"));
  // Only the Integrated engine ran on this frame, so the stop reaches engines that were not asked
  // to decode.
  EXPECT_TRUE(bench.corvexa.stopped);
}

TEST(Records, OnlyQrCodeSpillsIntoExtraData) {
  ScriptedDecoder bench({{kCommonMinLength, 0}});
  const std::string data(5000, 'x');
  bench.Feed({Symbol(QrCode, data), Symbol(QrCode, "short"), Symbol(DataMatrix, data)}, 3);
  ASSERT_EQ(bench.outcome.count, 3);
  // The 5000 characters are split as 4096 in data and 904 in extraData.
  EXPECT_EQ(bench.results[0].data.size(), 4096U);
  EXPECT_EQ(bench.results[0].extraData.size(), 904U);
  EXPECT_EQ(bench.results[1].TotalLength(), 5U);
  // Data Matrix of the same length is not cut to fit: its record is empty, but still counts among
  // the three.
  EXPECT_EQ(bench.results[2].TotalLength(), 0U);
}

TEST(Records, ARepeatIsTakenBackButSparesTheOtherEngines) {
  ScriptedDecoder bench;
  // This hook calls every symbol a repeat, so AGAIN must leave no record.
  bench.decoder.SetHooks({.isNewRead = [](const DecodeResult&) { return false; }});
  bench.fast.symbols = {Symbol(Code39, "AGAIN")};
  EXPECT_THAT(bench.Decode(), IsEmpty());
  // The empty result alone would not show that the symbol was found. That no letter follows F
  // does: the repeat still ended the search.
  EXPECT_EQ(bench.runs, "F");
}

TEST(Records, EmulationMakesDataOfSettingCodesButNotOfItsOwnSwitch) {
  ScriptedDecoder bench;
  bench.decoder.SetHooks({.emulationMode = [] { return true; }});
  const SdSymbolInfo fnc3{.variant = kVariantFnc3, .readerProgramming = true};
  ASSERT_EQ(bench.Feed({Symbol(Code128, "DF", fnc3), Symbol(Code128, "FPGYFEDZGQ_FQXJ6", fnc3)}, 2).size(), 2U);
  // A setting code is marked both by a modifier bit and by a field of its own, and emulation has
  // to leave both unset.
  EXPECT_FALSE(bench.results[0].Has(modifier::kSettingCode) || bench.results[0].isSettingCode);
  EXPECT_TRUE(bench.results[1].Has(modifier::kSettingCode));
}

TEST(Records, TheIdentificationQueryIsAnswered) {
  // The query sits behind other text, so it is not matched against the whole data. One symbol
  // yields two equal records, and the third slot stays unused.
  const Texts texts = ScriptedDecoder().Feed({Symbol(QrCode, "so IS_VORN_DECODER?")}, 3);
  ASSERT_EQ(texts.size(), 2U);
  EXPECT_EQ(texts[0].size(), 63U);
  EXPECT_EQ(texts[0], texts[1]);
}

TEST(Geometry, OutlinesMeetAnAreaAndOneAnother) {
  const auto meets = [](const Quad& corners) {
    return ResultIntersectsAoi({.corners = corners}, {100, 100, 200, 200});
  };
  // Touching at the single point (100, 100) is enough.
  EXPECT_TRUE(meets(Box(50, 50, 100, 100)));
  EXPECT_TRUE(meets(Box(0, 0, 300, 300)));
  EXPECT_TRUE(meets(Box(0, 150, 300, 150)));
  EXPECT_FALSE(meets(Box(0, 0, 99, 300)));
  // The outline is a slanted line along x + y = 190. Its bounding box overlaps the area, but the
  // area's nearest corner has x + y = 200, so a test of bounds alone would wrongly accept it.
  EXPECT_FALSE(meets({{{0, 190}, {190, 0}, {190, 0}, {0, 190}}}));

  EXPECT_TRUE(SymbolsAligned(Box(0, 9, 50, 9), Box(70, 9, 90, 9)));
  // The order of arguments matters: the same two boxes are on one line, but the left one has to
  // come first.
  EXPECT_FALSE(SymbolsAligned(kRight, kLeft));
}

}  // namespace
}  // namespace kestro
