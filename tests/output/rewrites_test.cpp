/*
 * Runs records through the rewrites that change decoded data before it is put into a packet, and
 * compares the resulting texts. The two Rewritten helpers wrap RewriteResults: one takes a profile
 * and several records, the other a list of settings and a single record. Data that does not fit a
 * form exactly has to come through unchanged, so many cases expect their own input back. The last
 * test checks this with random settings and data.
 */
#include "output/rewrites/rewrites.h"

#include <gmock/gmock.h>

#include <random>

#include "output/rewrites/isbt.h"
#include "records.h"
#include "settings/fields/keyboard.h"
#include "settings/fields/linear.h"
#include "settings/fields/output_format.h"

namespace kestro {
namespace {

using namespace std::string_literals;
using enum SymbologyCode;
using testing::ElementsAre;

// The records are taken by value because the rewrites get to work on them directly; DataOf copies
// the texts out before they go.
std::vector<std::string> Rewritten(const SettingsProfile& profile, std::vector<DecodeResult> results) {
  const auto isControl = [](const DecodeResult& result) { return result.isSettingCode; };
  return DataOf(RewriteResults({profile, true, isControl}, results));
}

std::string Rewritten(const Choices& settings, const DecodeResult& result) {
  // Takes the first text, so this suits settings that leave one record as one record.
  return Rewritten(FactoryProfileWith(settings), std::vector{result}).front();
}

// "|" stands for GS.
std::string WithGs(std::string text) {
  // Keeps GS readable in the tables and avoids hex escapes, which would take in the digits that
  // often follow.
  std::ranges::replace(text, '|', '\x1D');
  return text;
}

// Data is rewritten as a whole or not at all: a letter in the GTIN, a repeated 17 or an empty
// value leaves everything as it was. A GS decides where a value ends: "10AB2134" followed by one
// is a single lot, while without it the data is split at 21.
TEST(Rewrites, Gs1Layouts) {
  const std::string gtin = "0109501101530003";
  const std::string serial = "ABCDEFGHIJKLMNOPQR17";
  // \036 is octal because "\x1E06" would be read as a single escape. The labelled form wants the
  // full 20 characters of a serial, so "ABC" is left unchanged.
  const struct {
    Field setting;
    std::string data;
    std::string text;  // empty: unchanged
  } cases[] = {
      {kGs1Parenthesised, gtin + "10AB2134|17251210", "(01)09501101530003\r(10)AB2134\r(17)251210"},
      {kGs1Parenthesised, "10AB2134", "(10)AB\r(21)34"},
      {kGs1Parenthesised, "10" + serial + "X", "(10)" + serial + "X"},
      {kGs1Parenthesised, "240X|15251210|", "(240)X\r(15)251210"},
      {kGs1Parenthesised, "010950110153000X", ""},
      {kGs1Parenthesised, "1725121017251210", ""},
      {kGs1Parenthesised, gtin + "10", ""},
      {kGs1Parenthesised, gtin + "3012", ""},
      {kGs1ParenthesisedVariant, gtin + "3012", "(01)09501101530003(30)12"},
      {kGs1ParenthesisedVariant, "3012", ""},
      {kGs1Parenthesised, "[)>\03606|1PX|SY\x1E", "[)>\03606]1PX]SY\x1E"},
      {kGs1Parenthesised, "[)>\03606|9N1103752|1TX\x1E\x04", "9N1103752|1TX"},
      {kUdiLabelledFields, gtin + "21" + serial + "|1725121010L1",
       "GTIN:09501101530003\rUID:" + serial + "|\rLOT:L1\rEXP:251210"},
      {kUdiLabelledFields, gtin + "21ABC|1725121010L1", ""},
      {kUdiDeviceIdentifierVariant, gtin + "21" + serial + "17251210", "UID:" + serial},
      {kGs1GtinOnly, gtin + "17251210", gtin},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Rewritten({c.setting}, Symbol(DataMatrix, WithGs(c.data))), WithGs(c.text.empty() ? c.data : c.text));
  }
  // The leading 0x81 is dropped before the data is read as GS1.
  EXPECT_EQ(Rewritten({kGs1Parenthesised}, WithLetter('I', Symbol(Code128, "\x81" + gtin))), "(01)09501101530003");
  // The same digits in a QR code stay as they are.
  EXPECT_EQ(Rewritten({kGs1Parenthesised}, Symbol(QrCode, gtin)), gtin);
}

// A payment slip of 44 digits becomes 47, with its parts reordered and three check digits added. A
// barcode starting with 8 becomes four blocks of 11 digits, each with a check digit. The third
// digit picks the method: 6 means modulo 10, where 84670000001 sums to 23 and gets 7; 8 means
// modulo 11, where 85890000460 sums to 178, leaves 2 and gets 9. With a 5 there the data stays at
// 44 digits.
TEST(Rewrites, BankForms) {
  const auto line = [](const char* barcode) { return Rewritten({kBankTypeableLine}, Symbol(Interleaved25, barcode)); };
  EXPECT_EQ(line("00193373700000001000500940144816060680935031"), "00190500954014481606906809350314337370000000100");
  EXPECT_EQ(line("84670000001435900240200240500024384221010811"), "846700000017435900240209024050002435842210108119");
  EXPECT_EQ(line("85890000460524601791606075930508683148300001"), "858900004609524601791605607593050865831483000010");
  EXPECT_EQ(line("84570000001435900240200240500024384221010811").size(), 44U);
}

TEST(Rewrites, IdentityDocuments) {
  std::string record(531, '\0');
  // Overwrites as many bytes as it writes, so the record keeps its length of 531 and later fields
  // keep their places.
  const auto put = [&record](size_t at, std::string_view text) { record.replace(at, text.size(), text); };
  put(24, "PubDSK_1");
  put(48, "0012345678ROJAS");
  put(104, "ANA");
  put(151, "F19840229");
  put(166, "O+");
  // The number is the first ten characters, with the name directly behind it. Missing names still
  // get their tab, and the date is turned from year first to day first.
  EXPECT_EQ(Rewritten({}, Symbol(Pdf417, record)), "0012345678\tROJAS\t\tANA\t\tF\t29021984\tO+");
  EXPECT_EQ(Rewritten({kIdentityDocumentsUnchanged}, Symbol(Pdf417, record)), record);

  // Thirty characters, a full first line of the card's three; the next two follow without a line
  // break.
  const std::string firstLine = "ICCOL000000012305001<<<<<<<<<<";
  // A zero read in place of the O in "C0L" is accepted.
  EXPECT_EQ(Rewritten({}, Symbol(Ocr, firstLine + "8402291F3202296C0L1234567890<7ROJAS<<ANA<<<")),
            "1234567890\tROJAS\tANA\t \t840229\tF");
  // The number has no "<" to end it and runs to the end of the data, so nothing is rewritten.
  const std::string endless = firstLine + "8402291F3202296COL1234567890";
  EXPECT_EQ(Rewritten({}, Symbol(Ocr, endless)), endless);
}

TEST(Rewrites, SpelledCharacters) {
  EXPECT_EQ(Rewritten({kKeyboardSpellControlBytes}, Symbol(Code128, "A\r\n\x16\x7F\xE9")), "A[CR][LF][SYNC][DEL]\xE9");
  // Spelling makes each NUL longer, and the text is cut at the capacity of a result.
  EXPECT_EQ(Rewritten({kKeyboardSpellControlBytes}, Symbol(QrCode, std::string(1000, '\0'))).size(), kMaxResultData);
  EXPECT_EQ(Rewritten({kKeyboardSpellDataMatrixGs}, Symbol(DataMatrix, WithGs("1|2"))), "1#29F2");
  // A line break goes in before each further FMP, replacing one that is already there, but not
  // before an FMP at the very end.
  EXPECT_EQ(Rewritten({kQrFmpFormat}, Symbol(QrCode, "FMPxFMPy\nFMPzFMP")), "FMPx\r\nFMPy\r\nFMPzFMP");

  DecodeResult setting = Symbol(Code128, "\r");
  // Setting codes must keep their bytes: the same CR in ordinary data would become "[CR]".
  setting.isSettingCode = true;
  EXPECT_EQ(Rewritten({kKeyboardSpellControlBytes}, setting), "\r");
}

TEST(Rewrites, SingleResults) {
  // Octal again, since "\x02A" would be the single byte 0x2A. The "x" in the second text is
  // dropped with the frame.
  for (const char* framed : {"\002A\x03", "\x02xA\x03"}) {
    DecodeResult result = Symbol(Code128, framed);
    UnwrapFramedCharacter(result);
    EXPECT_EQ(DataOf(result), "A");
  }
  // Each shift character forms a pair with the letter after it, so "+A" is "a" and "%U" is NUL.
  // "$1" is no pair, and the last "+" has no partner, so both stay.
  DecodeResult pairs = Symbol(Code39, "+A$I/Z%J%U%W%Z$1+");
  ApplyCode39FullAscii(FactoryProfileWith({kCode39FullAsciiInOutput}), pairs);
  EXPECT_EQ(DataOf(pairs), "a\t:?\0`\x7F$1+"s);
}

DecodeResult Label(std::string_view data, Point topLeft) {
  DecodeResult result = Symbol(Code128, data);
  // A label 200 wide and 60 high, with corners listed clockwise from the top left.
  result.corners = {topLeft, topLeft + Point{200, 0}, topLeft + Point{200, 60}, topLeft + Point{0, 60}};
  return result;
}

// The donation label ends at x = 220 and the group starts at 260, just 4 lower, so they count as
// side by side. The label at y = 180 lies below and is not joined. The joined text follows the
// pair's own order, whichever label was read first.
TEST(Isbt, JoinsOnlyAPairSideBySide) {
  const DecodeResult donation = Label("=A99991712345664", {20, 100});
  const DecodeResult group = Label("=%5100", {260, 104});
  const DecodeResult groupBelow = Label("=%5100", {20, 180});
  const SettingsProfile pairs = FactoryProfileWith({kIsbtStandardPairEnabled});
  EXPECT_THAT(Rewritten(pairs, {group, donation}), ElementsAre("=A99991712345664=%5100"));
  EXPECT_EQ(Rewritten(pairs, {donation, groupBelow}).size(), 2U);
  EXPECT_EQ(Rewritten(FactoryProfileWith({}), {donation, group}).size(), 2U);

  // The user's pair names the group first. Stripping takes "=%" from one label but just "=" from
  // the other, and the flags 64 at the end shrink to the check character 4.
  const SettingsProfile userPair = FactoryProfileWith(
      {kIsbtUserPairEnabled, {kIsbtUserPair, "=%=A"}, kIsbtStripIdentifier, kIsbtFlagsAsCheckCharacter});
  EXPECT_THAT(Rewritten(userPair, {donation, group}), ElementsAre("5100A9999171234564"));
}

// 096 is the Code 128 check symbol: (104 + 1 x 29 + 2 x 33) mod 103 = 199 - 103 = 96. The tab gets
// no line. A list too long for a result is given up, and the data stays as it was.
TEST(Isbt, ListsCodeWords) {
  EXPECT_EQ(Rewritten({kIsbtListCodeWords}, Symbol(Code128, "=A\t")), "104\r\n029 =\r\n033 A\r\n096\r\n106\r\n");
  const std::string tooLong = "=" + std::string(1000, 'A');
  EXPECT_EQ(Rewritten({kIsbtListCodeWords}, Symbol(Code128, tooLong)), tooLong);
}

// Meant for the sanitizers: data is made of the pieces that the rewrites look for. Whatever the settings, a pair stays
// a pair or becomes one result, and what no rewrite looks at comes through unchanged: a symbology that no rewrite knows
// carrying no control bytes, and a setting code unless the ISBT 128 rewrite takes it for one of its own.
TEST(Rewrites, SurviveAnySettingsAndData) {
  const std::string pieces[] = {"01",  "10", "17",         "21",  "8", "\x1D", "[)>\x1E", "9N",
                                "FMP", "=",  "<<<<<<<<<<", "COL", "F", "\0"s,  "\xFF"};
  const SymbologyCode codes[] = {Code128, Interleaved25, DataMatrix, QrCode, Pdf417, Ocr};
  // Includes the lengths that rewrites look for, such as 44 for bank barcodes and 531 for the
  // identity record; purely random lengths would seldom reach that code.
  const size_t lengths[] = {0, 2, 16, 44, 60, 531, kMaxResultData};
  std::mt19937 random(1);
  for (int round = 0; round < 5000; ++round) {
    ProfileImage image;
    std::ranges::generate(image, std::ref(random));
    const size_t length = lengths[random() % std::size(lengths)];
    std::string data;
    while (data.size() < length) data += pieces[random() % std::size(pieces)];
    // The last piece may overshoot, so the data is cut to the exact length.
    data.resize(length);
    const DecodeResult result = WithLetter('I', Symbol(codes[random() % std::size(codes)], data));
    SettingsProfile profile(image);
    const size_t count = Rewritten(profile, {result, result}).size();
    EXPECT_TRUE(count == 1 || count == 2) << count;

    DecodeResult setting = result;
    setting.isSettingCode = true;
    // With random settings the ISBT 128 rewrite could be on, and it may claim a setting code.
    profile.Set(kIsbtEnabled, 0);
    EXPECT_EQ(Rewritten(profile, {setting}).front(), data);
    // The cast matters where char is signed: 0xFF would be negative, count as less than 0x20 and
    // be erased too.
    std::erase_if(data, [](char c) { return static_cast<uint8_t>(c) < 0x20; });
    EXPECT_EQ(Rewritten(profile, {Symbol(Aztec, data)}).front(), data);
  }
}

}  // namespace
}  // namespace kestro
