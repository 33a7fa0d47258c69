// The linear symbologies other than Code 128, UPC/EAN and DataBar.
#include <random>

#include "decoders/corvexa/linear/code39/characters.h"
#include "decoders/corvexa/linear/line_rig.h"
#include "decoders/symbology/linear/code39.h"
#include "decoders/symbology/linear/code93.h"

namespace kestro {
namespace {

using enum MenuTag;
using namespace line_rig;

using Modules = std::vector<bool>;
using Settings = std::vector<std::pair<MenuTag, int>>;

// One more than the 11 lines that a six-digit Interleaved 2 of 5 symbol needs below. Scanning
// stops at the first read, so the limit is used up only when nothing is delivered.
constexpr int kMostLines = 12;

// Each width takes the colour opposite to the last module, and an empty list starts with a bar.
// Parts can therefore be drawn one after another: widths 2, 1, 1 give two dark modules, a light
// one and a dark one. A zero width would draw nothing and leave the colour to the next.
void Draw(Modules& modules, const auto& widths) {
  for (const int width : widths) modules.insert(modules.end(), width, modules.empty() || !modules.back());
}

// One digit is one element, so widths go up to 9, and the first element is a bar.
Modules FromWidths(std::string_view digits) {
  Modules modules;
  for (const char digit : digits) Draw(modules, std::array{digit - '0'});
  return modules;
}

// Code 39 characters, start and stop included.
Modules Code39Of(std::string_view text) {
  std::string widths;
  for (const char character : text) {
    // The result of find is used as an index unchecked, so the text must consist of characters in
    // the alphabet.
    const unsigned pattern = code39::kPatterns[code39::kAlphabet.find(character)];
    // Nine elements, highest bit first, with a wide one three times a narrow one.
    for (int bit = 8; bit >= 0; --bit) widths += pattern >> bit & 1 ? '3' : '1';
    // The narrow gap makes ten elements a character, so the next one starts with a bar again.
    // Behind the last character it merges with the quiet zone.
    widths += '1';
  }
  return FromWidths(widths);
}

// What both directions give.
std::string Read(const std::vector<Modules>& symbols, const Settings& settings, int lines = kMostLines) {
  std::array<std::string, 2> reads;
  for (const bool reversed : {false, true}) {
    // A fresh rig for each direction keeps votes and held parts of the first from helping the
    // second. Code 128 is off so that it cannot answer instead.
    LineRig rig({{Code128On, 0}});
    for (const auto& setting : settings) rig.Set({setting});
    reads[reversed] = rig.Scan(EdgesOf(symbols, reversed), lines);
  }
  // A difference is reported here, and the forward read is still returned for the caller's own
  // comparison.
  EXPECT_EQ(reads[0], reads[1]);
  return reads[0];
}

struct Case {
  ZintSymbol symbol;
  Settings settings;
  std::string expected;  // letter, AIM identifier and data; empty for no read
};

void ExpectReads(std::initializer_list<Case> cases) {
  for (const auto& [symbol, settings, expected] : cases) {
    // The expectations sit in shared helpers, so a failure could not be told from those of other
    // rows without the symbol's data.
    SCOPED_TRACE(symbol.data);
    EXPECT_EQ(Read({Bars(symbol)}, settings), expected);
  }
}

TEST(Code39, ReadsEveryCharacterWithEachOption) {
  // The last argument adds a check character. The values 12, 24, 13, 14, 38, 3 and 9 sum to 113,
  // which is 27 modulo 43, the letter R. The refused row below ends in Q instead.
  const ZintSymbol checked{BARCODE_CODE39, "CODE 39", -1, 1};
  // Check setting 1 verifies and drops the character, 2 verifies and sends it. Full ASCII writes
  // "ab" as "+A+B", which is what remains with that option off. A symbol that is no Code 32 falls
  // back to plain Code 39 even with Code 32 on.
  ExpectReads({
      {{BARCODE_CODE39, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"},
       {{Code39On, 1}},
       "b]A00123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"},
      {checked, {{Code39On, 1}, {Code39Check, 1}}, "b]A3CODE 39"},
      {checked, {{Code39On, 1}, {Code39Check, 2}, {Code39SendStartStop, 1}}, "b]A1*CODE 39R*"},
      {{BARCODE_CODE39, "CODE 39Q"}, {{Code39On, 1}, {Code39Check, 1}}, ""},
      {{BARCODE_EXCODE39, "ab@\t!"}, {{Code39On, 1}}, "b]A4ab@\t!"},
      {{BARCODE_EXCODE39, "ab"}, {{Code39On, 1}, {Code39FullAscii, 0}}, "b]A0+A+B"},
      {{BARCODE_CODE39, "ABC"}, {{Code39On, 1}, {Code39Min, 4}}, ""},
      {{BARCODE_CODE32, "14352312"}, {{Code39On, 1}, {Code32On, 1}}, "<]X0143523126"},
      {{BARCODE_CODE39, "ABCDEF"}, {{Code39On, 1}, {Code32On, 1}}, "b]A0ABCDEF"},
  });
}

TEST(Code39, ALeadingSpaceWaitsForTheNextSymbol) {
  LineRig rig({{Code39On, 1}, {Code39Append, 1}});
  // The leading space marks a part to be held and is not itself sent. The second scan has to use
  // the same rig to find what was kept.
  EXPECT_EQ(rig.Scan(EdgesOf({Code39Of("* FIRST*")}), 2), "");
  EXPECT_EQ(rig.Scan(EdgesOf({Code39Of("*SECOND*")})), "b]A0FIRSTSECOND");
}

TEST(Code39, SixDigitsBeforeALinkageFlagAwaitTheirStackedComponent) {
  const Settings tlc39{{Code39On, 1}, {Tlc39On, 1}};
  const auto followedBy = [](std::string_view flag) {
    Modules modules(40);
    // The flag is a lone character without start or stop, set apart by 40 light modules. T makes
    // the six digits wait for the stacked component; with U they are an ordinary symbol.
    for (const Modules& part : {Code39Of("*123456*"), Modules(40), Code39Of(flag), Modules(40)}) {
      modules.insert(modules.end(), part.begin(), part.end());
    }
    return modules;
  };
  EXPECT_EQ(Read({followedBy("T")}, tlc39), "");
  EXPECT_EQ(Read({followedBy("U")}, tlc39), "b]A0123456");
}

TEST(Code39, RankingRescuesACharacterAtTheCostOfAVote) {
  EdgeList edges{{0}};
  // The two wide bars have shrunk to 28, much nearer to the narrow 20 than to the wide space of
  // 60. By rank the pattern survives: the 28s are still the widest bars and 60 the widest space.
  for (const int width : {20, 20, 20, 60, 28, 20, 28, 20, 20}) edges.Add(edges.Length() + width);  // a starved '0'
  // Level 2 refuses such a character. Level 3 accepts it as value 0 and reports one vote as the
  // price.
  EXPECT_EQ(CvxCode39Characters(2).CvxCode39Char({edges, 0}), kNoValue);
  CvxCode39Characters thorough(3);
  EXPECT_EQ(thorough.CvxCode39Char({edges, 0}), 0);
  EXPECT_EQ(thorough.RescuePenalty(), 1);
}

TEST(Trioptic, SwapsItsHalves) {
  // A dollar sign at both ends marks the swapped form. With asterisks the halves stay in place,
  // and a symbol with one of each is refused.
  EXPECT_EQ(Read({Code39Of("$123ABC$")}, {{TriopticOn, 1}}), "=]X0ABC123");
  EXPECT_EQ(Read({Code39Of("*123ABC*")}, {{TriopticOn, 1}}), "=]X0123ABC");
  EXPECT_EQ(Read({Code39Of("$123ABC*")}, {{TriopticOn, 1}}), "");
}

// EdgesOf leaves 12 light modules before a symbol and 9 behind it; these five on either side make
// that 17 and 14, enough for the quiet zones that Interleaved 2 of 5 insists on.
Modules WithMargins(Modules modules) {
  modules.insert(modules.begin(), 5, false);
  modules.insert(modules.end(), 5, false);
  return modules;
}

TEST(TwoOfFive, InterleavedChecksAndEmulation) {
  // The settings are taken by value because the symbology's own switch is added to them for each
  // call.
  const auto read = [](const ZintSymbol& symbol, Settings settings, int lines = kMostLines) {
    settings.emplace_back(InterleavedOn, 1);
    return Read({WithMargins(Bars(symbol))}, settings, lines);
  };
  const ZintSymbol itf14{BARCODE_ITF14, "1540014128876"};
  const ZintSymbol leitcode{BARCODE_DPLEIT, "2134807501640"};
  const ZintSymbol sixDigits{BARCODE_C25INTER, "123456"};
  EXPECT_EQ(read({BARCODE_C25INTER, "01234567899876543210"}, {}), "e]I001234567899876543210");
  EXPECT_EQ(read(itf14, {{InterleavedCheck, 1}}), "e]I31540014128876");
  EXPECT_EQ(read(itf14, {{InterleavedCheck, 2}}), "e]I115400141288763");
  // The emulation writes the 14 digits as a GS1 item number, with 01 in front and the check digit
  // kept.
  EXPECT_EQ(read(itf14, {{InterleavedCheck, 3}, {Gs1Emulation, 1}}), "e]C10115400141288763");
  // This check digit uses weights 4 and 9: the sum is 239, so the digit is 1. Weights 3 and 1
  // would ask for 7, so setting 3 has to know both schemes.
  EXPECT_EQ(read(leitcode, {{InterleavedCheck, 3}}), "e]I32134807501640");
  // The first five digits give 3 + 2 + 9 + 4 + 15 = 33 and call for a check digit of 7, but the
  // sixth is 6.
  EXPECT_EQ(read(sixDigits, {{InterleavedCheck, 1}}), "");
  // A short symbol must be seen on 11 lines, and ten are not enough. Fixing the length at exactly
  // six digits brings that down to two.
  EXPECT_EQ(read(sixDigits, {}, 10), "");
  EXPECT_EQ(read(sixDigits, {}, 11), "e]I0123456");
  EXPECT_EQ(read(sixDigits, {{InterleavedMin, 6}, {InterleavedMax, 6}}, 2), "e]I0123456");
}

TEST(TwoOfFive, InterleavedNeedsItsQuietZones) {
  const Modules symbol = Bars({BARCODE_C25INTER, "1234567890"});
  EXPECT_EQ(Read({symbol}, {{InterleavedOn, 1}}), "");  // the line ends nine modules behind it
}

TEST(TwoOfFive, TheOtherMembersAreToldApart) {
  // The rivals are enabled together, so the letter in the answer shows which reader took the
  // symbol.
  const Settings all{{InterleavedOn, 1}, {IataOn, 1}, {IndustrialOn, 1}, {Matrix2of5On, 1}, {Code11On, 1}};
  ExpectReads({{{BARCODE_C25IATA, "0123456789"}, all, "f]R00123456789"},
               {{BARCODE_C25IND, "0123456789"}, all, "f]S00123456789"},
               {{BARCODE_C25STANDARD, "0123456789"}, all, "m]X00123456789"},
               {{BARCODE_C25IATA, "123"}, all, ""}});
}

TEST(Codabar, ReadsEveryCharacterWithEachOption) {
  // Start and stop count in the check: 16 + 3 + 7 + 8 + 5 + 9 + 17 = 65, and the plus sign, worth
  // 15, brings it to 80, a multiple of 16. A zero in its place leaves 65 and is refused below.
  const ZintSymbol checked{BARCODE_CODABAR, "A37859B", -1, 1};
  ExpectReads({
      {{BARCODE_CODABAR, "A0123456789-$:/.+B"}, {{CodabarOn, 1}}, "a]F00123456789-$:/.+"},
      {{BARCODE_CODABAR, "C1234D"}, {{CodabarOn, 1}, {CodabarSendStartStop, 1}}, "a]F0C1234D"},
      {{BARCODE_CODABAR, "D1234A"}, {{CodabarOn, 1}}, "a]F01234"},
      {{BARCODE_CODABAR, "D1234A"}, {{CodabarOn, 1}, {CodabarConcatenate, 2}}, ""},
      {checked, {{CodabarOn, 1}, {CodabarCheck, 1}}, "a]F437859"},
      {checked, {{CodabarOn, 1}, {CodabarCheck, 2}}, "a]F237859+"},
      {{BARCODE_CODABAR, "A378590B"}, {{CodabarOn, 1}, {CodabarCheck, 1}}, ""},
  });
}

TEST(Codabar, JoinsNeighboursAndBridgesAWideGap) {
  const Settings settings{{CodabarOn, 1}, {CodabarSendStartStop, 1}, {CodabarConcatenate, 1}};
  // The D that ends the first symbol and the D that begins the second are dropped where the two
  // are joined, and modifier 1 reports the joining.
  EXPECT_EQ(Read({Bars({BARCODE_CODABAR, "A123D"}), Bars({BARCODE_CODABAR, "D456B"})}, settings), "a]F1A123456B");

  Modules torn = Bars({BARCODE_CODABAR, "A123456B"});
  // The gap grows from one module to nine, as wide as the space EdgesOf leaves between two
  // symbols, yet this must be read as one symbol with modifier 0.
  torn.insert(torn.begin() + 40, 8, false);  // behind the '3'
  EXPECT_EQ(Read({torn}, settings), "a]F0A123456B");
}

// The stop is stored as seen from the far end, so it is turned round here. The single bar before
// it is the first of the seven elements that stop and closing bar make together; without it the
// bars and spaces of the stop would change places.
Modules Code93Of(int start, const std::vector<int>& values, int reversedStop) {
  Modules modules;
  Draw(modules, code93::kPatterns[start]);
  for (const int value : values) Draw(modules, code93::kPatterns[value]);
  Draw(modules, std::array{1});
  Draw(modules, Reversed(code93::kPatterns[reversedStop]));
  return modules;
}

// Weights count up from the right and start again after 20 or 15; the second check covers the
// first. For 10, 11, 12 modulo 47 the sums are 12 + 22 + 30 = 64, giving 17, and then 17 + 24 + 33
// + 40 = 114, giving 20.
std::vector<int> WithChecks(std::vector<int> values, int modulus) {
  for (const int maxWeight : {20, 15}) {
    int sum = 0;
    for (int i = 0; i < std::ssize(values); ++i) sum += values.rbegin()[i] * (1 + i % maxWeight);
    values.push_back(sum % modulus);
  }
  return values;
}

TEST(Code93, StandardAndModulo53) {
  using namespace code93;
  const Settings on{{Code93On, 1}};
  ExpectReads({{{BARCODE_CODE93, "Code 93: @\t~ 0123456789-.$/+%"}, on, "i]G0Code 93: @\t~ 0123456789-.$/+%"},
               {{BARCODE_CODE93, " leads with a blank"}, on, "i]G0 leads with a blank"}});
  std::vector<int> values = WithChecks({10, 11, 12}, 47);
  EXPECT_EQ(Read({Code93Of(kStart, values, kReversedStop)}, on), "i]G0ABC");
  ++values.back();
  EXPECT_EQ(Read({Code93Of(kStart, values, kReversedStop)}, on), "");
  // The second stop goes with checks modulo 53. Value 48 introduces a packed number, in which 0, 0
  // and 7 stand for the five digits 00007.
  EXPECT_EQ(Read({Code93Of(kStart, WithChecks({10, 48, 0, 0, 7}, 53), kReversedSecondStop)}, on), "i]G0A00007");
}

TEST(Code93, ALeadingSpaceWaitsForTheNextSymbolOnlyWhenAsked) {
  LineRig rig({{Code93On, 1}, {Code93Append, 1}});
  EXPECT_EQ(rig.Scan(EdgesOf({Bars({BARCODE_CODE93, " FIRST"})}), 2), "");
  EXPECT_EQ(rig.Scan(EdgesOf({Bars({BARCODE_CODE93, "SECOND"})})), "i]G0FIRSTSECOND");
}

TEST(Code93, ErrorCorrectingFormSurvivesAWrongCharacter) {
  using namespace code93;
  // "ABCD" around the marker and the length, last value first, divided by the generator polynomial.
  std::vector<int> block{13, 12, 4, 52, 11, 10};
  std::vector<int> generator{1};
  for (int root = 1; root <= kCorrectionValues; ++root) {
    generator.push_back(0);
    // Multiplies by one more factor, x minus a power of the root. Going downwards keeps
    // generator[i - 1] at its old value until it has been used.
    for (size_t i = generator.size() - 1; i > 0; --i) {
      generator[i] = kGf53.Subtract(generator[i], kGf53.Multiply(generator[i - 1], kGf53.Power(root)));
    }
  }
  std::vector<int> rest = block;
  rest.resize(block.size() + kCorrectionValues);
  for (size_t i = 0; i < block.size(); ++i) {
    // Long division: the leading value is the factor for the whole row, so j runs down and clears
    // rest[i] last.
    for (size_t j = generator.size(); j-- > 0;) {
      rest[i + j] = kGf53.Subtract(rest[i + j], kGf53.Multiply(rest[i], generator[j]));
    }
  }
  // The negated remainder makes the complete block divisible by the generator.
  const auto check = [&](int index) { return kGf53.Negate(rest[6 + index]); };
  // In reading order the block is reversed, with three check values on each side. The 30 stands
  // where B, value 11, belongs, and the reader has to restore it.
  const std::vector<int> values{check(5), check(4), check(3), 10, 30, 52, 4, 12, 13, check(2), check(1), check(0)};
  EXPECT_EQ(Read({Code93Of(kSecondStart, values, kReversedStop)}, {{Code93On, 1}}), "i]G0ABCD");
}

TEST(Code11, VerifiesTheChosenCheckDigits) {
  const ZintSymbol one{BARCODE_CODE11, "0123456789-", -1, 1};
  // The check digits are 5 and 2: 71 modulo 11 and, with the first one included, 101 modulo 11.
  // Setting 4 sends them and setting 2 drops them.
  const ZintSymbol two{BARCODE_CODE11, "123-45"};
  ExpectReads({{one, {{Code11On, 1}, {Code11TwoChecks, 3}}, "h]H30123456789-"},
               {one, {{Code11On, 1}, {Code11TwoChecks, 2}}, ""},
               {two, {{Code11On, 1}, {Code11TwoChecks, 2}}, "h]H3123-45"},
               {two, {{Code11On, 1}, {Code11TwoChecks, 4}}, "h]H3123-4552"}});
}

TEST(Msi, NeedsItsCheckDigit) {
  // The check digit of 1234567890 is 3, so the last row, which ends in 4, is refused.
  const ZintSymbol checked{BARCODE_MSI_PLESSEY, "1234567890", -1, 1};
  ExpectReads({{checked, {{MsiOn, 1}, {MsiSendCheck, 0}}, "g]M11234567890"},
               {checked, {{MsiOn, 1}, {MsiSendCheck, 1}}, "g]M012345678903"},
               {{BARCODE_MSI_PLESSEY, "12345678904"}, {{MsiOn, 1}}, ""}});
}

TEST(Plessey, OneWrongBitFailsTheCheck) {
  const Settings on{{PlesseyOn, 1}, {PlesseySendCheck, 0}};
  Modules symbol = Bars({BARCODE_PLESSEY, "0123456789ABCDEF"});
  EXPECT_EQ(Read({symbol}, on), "n]P00123456789ABCDEF");
  // Widens the first bar after the start from one module to three. The bit keeps its four modules
  // but turns from 0 into 1.
  symbol[17] = symbol[18] = true;
  EXPECT_EQ(Read({symbol}, on), "");
}

TEST(Telepen, AsciiAndNumeric) {
  ExpectReads({{{BARCODE_TELEPEN, "Telepen \x01\x10~_z"}, {{TelepenOn, 1}}, "t]B0Telepen \x01\x10~_z"},
               {{BARCODE_TELEPEN_NUM, "125X0099"}, {{TelepenOn, 1}, {TelepenNumeric, 1}}, "t]B1125X0099"},
               {{BARCODE_TELEPEN, "'\x10xy"}, {{TelepenOn, 1}, {TelepenNumeric, 1}}, "t]B212xy"}});
}

TEST(Telepen, StartAndStopAnnounceTheMode) {
  const Modules plain = Bars({BARCODE_TELEPEN, "'\x10'"});
  const auto between = [&](std::string_view start, std::string_view stop) {
    Modules modules = FromWidths(start);
    // Takes the three data characters and the check, 16 modules each, and leaves out the original
    // start and stop.
    modules.insert(modules.end(), plain.begin() + 16, plain.begin() + 5 * 16);
    // The stop is drawn onto the existing modules so that its colours carry on from the last
    // character. FromWidths would begin afresh with a bar.
    for (const char digit : stop) Draw(modules, std::array{digit - '0'});
    return Read({modules}, {{TelepenOn, 1}});
  };
  // The apostrophe, 39, is the pair 12 in numeric mode, as 39 - 27 = 12. The first start means
  // numbers before text, the second text before numbers, and a start with the other's stop is
  // refused.
  EXPECT_EQ(between("111111113113", "31131111111"), "t]B212'");
  EXPECT_EQ(between("111111311113", "31111311111"), "t]B4'12");
  EXPECT_EQ(between("111111311113", "31131111111"), "");
}

TEST(LinearSymbologies, PlesseyCode32AndTriopticReadFrames) {
  const std::tuple<Artwork, std::string> cases[] = {{Encode({BARCODE_PLESSEY, "12345BCD"}), "12345BCD"},
                                                    {Encode({BARCODE_CODE32, "14352312"}), "143523126"},
                                                    {DrawModules({Code39Of("$123ABC$")}, 40), "ABC123"}};
  for (const auto& [artwork, expected] : cases) {
    for (const double angle : {0, 35, 100, 180, 250}) {
      CvxRig rig({{PlesseyOn, 1}, {PlesseySendCheck, 0}, {Code39On, 1}, {Code32On, 1}});
      // Trioptic is on for its own symbol alone, as plain Code 39 is enabled for the other cases.
      rig.Set({{TriopticOn, expected == "ABC123"}});
      EXPECT_EQ(rig.Text(Photograph(artwork, {.moduleSize = 2, .angle = angle})), expected) << angle;
    }
  }
}

// Meant for the sanitizers, and no line may give other data than its symbol's, whatever check characters are added.
TEST(LinearSymbologies, DamagedLinesStayWithinBounds) {
  // One rig serves all trials, so whatever a damaged line leaves behind meets the next line too.
  LineRig rig;
  for (const MenuTag tag : {Code39On, Code32On, TriopticOn, Tlc39On, InterleavedOn, IataOn, IndustrialOn, Matrix2of5On,
                            CodabarOn, Code93On, Code11On, MsiOn, PlesseyOn, TelepenOn, DataBarOn, DataBarLimitedOn}) {
    rig.Set({{tag, 1}});
  }
  std::mt19937 random(1);
  for (const int symbology : {BARCODE_CODE39, BARCODE_C25INTER, BARCODE_C25IATA, BARCODE_C25IND, BARCODE_CODABAR,
                              BARCODE_CODE93, BARCODE_CODE11, BARCODE_MSI_PLESSEY, BARCODE_PLESSEY, BARCODE_TELEPEN}) {
    const Modules symbol = Bars({symbology, symbology == BARCODE_CODABAR ? "D123456D" : "123456"});
    for (int trial = 0; trial < 200; ++trial) {
      Modules damaged = symbol;
      damaged[random() % damaged.size()].flip();
      EdgeList edges = EdgesOf({symbol, damaged}, trial % 2 != 0);
      // Two trials in four lose up to two edges, the others up to all but one. Direction changes
      // every trial, so both kinds of cut occur both ways.
      edges.positions.resize(edges.Count() - random() % (trial % 4 < 2 ? 3 : edges.Count()));
      const std::string read = rig.Scan(edges, 1);
      // Skips the letter and the three characters of the AIM identifier. Additional check
      // characters may follow the data, so only its beginning is compared.
      EXPECT_TRUE(read.empty() || read.substr(std::string_view("j]C0").size()).starts_with("123456"))
          << symbology << ": " << read;
    }
  }
}

}  // namespace
}  // namespace kestro
