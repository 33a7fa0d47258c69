// Output settings that a user reaches only by asking for them, each through the whole firmware: the setting is
// acknowledged, and what it changes shows in the bytes that the host receives for a read.
#include <gmock/gmock.h>

#include <ranges>

#include "support/scanner_fixture.h"

namespace kestro {
namespace {

const std::string kAck = "\x06";

// What a setting command is acknowledged with: RAWCMD without its code, any other as it was sent.
std::string Acknowledged(const std::string& command) {
  return (command.starts_with("RAWCMD") ? "RAWCMD" : command) + kAck;
}

// The same setting switched off: a named one with 0, a raw profile bit (width, byte, value, bit) with the value 0.
std::string Undone(std::string setting) {
  constexpr size_t kRawValue = std::string_view("RAWCMD 1078").size();
  setting[setting.starts_with("RAWCMD") ? kRawValue : setting.size() - 1] = '0';
  return setting;
}

struct Case {
  std::vector<std::string> settings;  // each on; switched off again after the case
  ZintSymbol symbol;
  std::string arrives;
};

class ReachOutput : public ScannerTest {
 protected:
  void ExpectEachCaseArrives(std::span<const Case> cases, double moduleSize) {
    Boot({"IF 1"});
    for (const auto& [settings, symbol, arrives] : cases) {
      for (const std::string& setting : settings) ASSERT_EQ(Command(setting), Acknowledged(setting));
      ASSERT_TRUE(Scan(symbol, {.moduleSize = moduleSize})) << settings.back();
      EXPECT_EQ(Receive(), arrives) << settings.back();
      for (const std::string& setting : settings | std::views::reverse) {
        ASSERT_EQ(Command(Undone(setting)), Acknowledged(Undone(setting)));
      }
    }
  }
};

// The modifier of an AIM identifier says whether a check character was verified, and whether it was sent.
TEST_F(ReachOutput, TheAimModifierSaysWhatBecameOfTheCheckCharacter) {
  const ZintSymbol interleaved{BARCODE_C25INTER, "123456"};
  const ZintSymbol interleavedWithCheck{.symbology = BARCODE_C25INTER, .data = "1234567", .option2 = 1};
  const ZintSymbol msi{.symbology = BARCODE_MSI_PLESSEY, .data = "123456", .option2 = 1};  // modulo 10
  const Case kCases[] = {
      {{"AIM 1"}, interleaved, "]I0123456\r"},
      {{"AIM 1", "I5CC 1"}, interleavedWithCheck, "]I21234567\r"},             // verified, dropped
      {{"AIM 1", "I5CC 1", "I5TC 1"}, interleavedWithCheck, "]I112345670\r"},  // verified, sent
      {{"AIM 1", "MPON 1"}, msi, "]M4123456\r"},                               // the check mode left as it is
  };
  ExpectEachCaseArrives(kCases, 2);
}

// A Brazilian payment form's 44 barcode digits become the 47 or 48 digits that a person would type: the fields in
// their typed order, each with its check digit.
TEST_F(ReachOutput, PaymentFormsArriveAsTheirTypeableLine) {
  const Case kCases[] = {
      // A bank slip: three fields with a modulo-10 digit, the slip's own check digit, due date and amount.
      {{"FEBRA 1"},
       {BARCODE_C25INTER, "00193373700000001000500940144816060680935031"},
       "00190500954014481606906809350314337370000000100\r"},
      // A utility bill, value kind 6: four groups of eleven, each followed by its modulo-10 digit.
      {{"FEBRA 1"},
       {BARCODE_C25INTER, "83630000000123450001002030040506070809101112"},
       "836300000004123450001003203004050605708091011120\r"},
  };
  ExpectEachCaseArrives(kCases, 1.2);
}

// Check characters that the host asks for: the ISSN's own, and a block check behind the packet.
TEST_F(ReachOutput, RequestedCheckCharactersArriveWithTheData) {
  const Case kCases[] = {
      {{"ISON 1", "ISTS 1"}, {BARCODE_EANX, "977123456700"}, "12345679\r"},  // ISSN 1234-5679
      // Byte 78 bit 1: the XOR of every byte of the packet, after its CR.
      {{"RAWCMD 107811"}, {BARCODE_CODE128, "ABC123"}, "ABC123\r}"},
  };
  ExpectEachCaseArrives(kCases, 2.5);
}

// The layouts of GS1 data: element strings in parentheses, and the parts of a medical device's identifier.
TEST_F(ReachOutput, GS1DataIsLaidOutAsItsSettingSays) {
  using namespace std::string_literals;
  const ZintSymbol udi{.symbology = BARCODE_DATAMATRIX,
                       .data = "[01]09501101530003[21]SN000000000000000042[17]261231[10]LOT1",
                       .inputMode = GS1_MODE};
  const ZintSymbol gs1{
      .symbology = BARCODE_DATAMATRIX, .data = "[01]09501101530003[17]261231[10]AB1[21]7", .inputMode = GS1_MODE};
  // An ISO/IEC 15434 envelope: its GS separators are shown, or a pharmacy record is taken out of it.
  const ZintSymbol envelope{BARCODE_DATAMATRIX,
                            "[)>\x1E"
                            "06\x1D"
                            "9N123456789012\x1D"
                            "1TLOT\x1E\x04"};
  const Case kCases[] = {
      // The serial is taken as 20 bytes, up to the expiry date: the GS that ends it comes along.
      {{"UDI1 1"}, udi, "SN000000000000000042\x1D\r"},
      {{"UDI3 1"}, udi, "UID:SN000000000000000042\x1D\r"},
      {{"UDI2 1"}, udi, "GTIN:09501101530003\rUID:SN000000000000000042\x1D\rLOT:LOT1\rEXP:261231\r"},
      {{"UDI 1"},
       envelope,
       "9N123456789012\x1D"
       "1TLOT\r"},
      // Byte 477 bit 3: the compact form, parentheses without line breaks.
      {{"RAWCMD 147713"}, gs1, "(01)09501101530003(17)261231(10)AB1(21)7\r"},
      {{"RAWCMD 147713"},
       envelope,
       "[)>\x1E"
       "06]9N123456789012]1TLOT\x1E\x04\r"},
  };
  ExpectEachCaseArrives(kCases, 5);
}

// Edits that keep the useful part of a symbol's data, or lay it out in lines.
TEST_F(ReachOutput, SymbologyEditsKeepTheUsefulPartOfTheData) {
  using namespace std::string_literals;
  // A product label with data identifiers: the serial ("S") and the part number ("1P" up to "P2M").
  const ZintSymbol productLabel{BARCODE_PDF417,
                                "[)>\x1E"
                                "06\x1D"
                                "1P1234567890ABP2M\x1D"
                                "S0123456789\x1E\x04"s};
  const Case kCases[] = {
      {{"RAWCMD 115417"}, {BARCODE_DATAMATRIX, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, "ABCDEFGHIJK\r"},  // 22 to 34: eleven
      {{"RAWCMD 125310"}, productLabel, "0123456789\t1234567890AB\r"},
      {{"QRFMT 1"}, {BARCODE_QRCODE, "FMPone FMPtwo"}, "FMPone \r\nFMPtwo\r"},  // a line for each record
  };
  ExpectEachCaseArrives(kCases, 4);
}

// Blood bag labels: the product code ("=<") and its expiry ("=>") side by side arrive as one read, first symbol
// first; a donation number can have its flag digits turned into its check character and lose its identifier, and
// any ISBT 128 symbol can arrive as the listing of its symbol characters.
TEST_F(ReachOutput, IsbtLabelsArriveAsTheirSettingsSay) {
  Image pair = BlankFrame();
  Paint(pair, Encode({BARCODE_CODE128, "=>0123452359"}), {.moduleSize = 1.5, .centre = {470, 240}});
  Paint(pair, Encode({BARCODE_CODE128, "=<E0001000"}), {.moduleSize = 1.5, .centre = {170, 240}});
  Develop(pair, {});
  // Profile byte 384: bits 0-2 select a standard pair and bit 3 uses it, bit 5 drops the data identifiers;
  // byte 385 bit 0 turns the flags into the check character.
  Boot({"IF 1", "ISBT 1", "RAWCMD 338430", "RAWCMD 138413"});
  ASSERT_TRUE(Scan(pair));
  EXPECT_EQ(Receive(), "=<E0001000=>0123452359\r");
  ASSERT_EQ(Command("RAWCMD 138510;RAWCMD 138415"), "RAWCMD" + kAck + ";RAWCMD" + kAck);
  ASSERT_TRUE(Scan({BARCODE_CODE128, "=G12341712345672"}, {.moduleSize = 2}));
  EXPECT_EQ(Receive(), "G123417123456C\r");  // flags 72: the thirteenth check character
  // Bit 6: the Code 128 symbol characters in code set B, one a line, from the start to the stop and its check.
  ASSERT_EQ(Command("RAWCMD 138416"), "RAWCMD" + kAck);
  ASSERT_TRUE(Scan({BARCODE_CODE128, "=AB1"}, {.moduleSize = 2}));
  EXPECT_EQ(Receive(), "104\r\n029 =\r\n033 A\r\n034 B\r\n017 1\r\n060\r\n106\r\n\r");  // 369 mod 103
}

}  // namespace
}  // namespace kestro
