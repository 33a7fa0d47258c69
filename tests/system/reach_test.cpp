// Host commands, menu codes and identifier styles that a user reaches only by asking for them, each through the whole
// firmware: the command is answered, and what it changes shows in the next answer or read.
#include <gmock/gmock.h>

#include "app/trigger.h"
#include "devices/scan_mode.h"
#include "support/scanner_fixture.h"

namespace kestro {
namespace {

const std::string kAck = "\x06";
const std::string kNak = "\x15";

// What a command that sets something is answered with: RAWCMD without its code, a field's command as it was sent.
std::string Acknowledged(const std::string& command) {
  return (command.starts_with("RAWCMD") ? "RAWCMD" : command) + kAck;
}

struct Exchange {
  std::string command;
  std::string answer;  // all that the host receives
};

class Reach : public ScannerTest {
 protected:
  void ExpectAnswers(std::initializer_list<Exchange> exchanges) {
    for (const auto& [command, answer] : exchanges) EXPECT_EQ(Command(command), answer) << command;
  }

  // Whether a frame of the symbol is read within four frames; what the host got is dropped.
  bool Reads(const ZintSymbol& symbol, double moduleSize) {
    const bool read = !StaysUnread(Photograph(Encode(symbol), {.moduleSize = moduleSize}), 4);
    Receive();
    return read;
  }
  bool ReadsCode128() { return Reads({BARCODE_CODE128, "ABC123"}, 2); }
  bool ReadsQrCode() { return Reads({BARCODE_QRCODE, "QR"}, 5); }
  bool ReadsDataMatrix() { return Reads({BARCODE_DATAMATRIX, "DM"}, 5); }
};

TEST_F(Reach, SensorLightingAndPortCommandsAreAnswered) {
  Boot({"IF 1"});
  ExpectAnswers({
      {"CAM_W 123450001", "CAM_W" + kAck},
      {"CAM_R 12345", "CAM_R1" + kAck},  // the register just written
      {"CAMOFF", "CAMOFF" + kAck},
      {"CAMON", "CAMON" + kAck},
      {"CMDGAI", "CMDGAI4" + kAck},
      {"CMDEXP", "CMDEXP1000" + kAck},
      {"BTOFF", "BTOFF" + kAck},
      {"T_AI 1", "T_AI 1" + kAck},
      {"UPTIME 500", "UPTIME 500" + kAck},
      {"DGAIN 0;DGAIN ?", "DGAIN 0" + kAck + ";DGAIN 0" + kAck},
      {"TPH 1", "TPH" + kAck},
      {"VN_RE23 ", "VN_RE23" + kAck},
      {"VN_RS", "VN_RS" + kAck + "640  480\r"},  // the frame size, also as a packet
      // Binary only: as text, refused.
      {"CUT 1", "CUT" + kNak},
      {"APC 1", "APC" + kNak},
  });
  ASSERT_TRUE(Scan({BARCODE_CODE128, "AFTER"}, {.moduleSize = 2}));
  EXPECT_EQ(Receive(), "AFTER\r");
}

TEST_F(Reach, BatchesSwitchWholeGroupsOfSymbologies) {
  Boot({"IF 1"});
  EXPECT_EQ(Command("SYB1 0"), "SYB1 0" + kAck);
  EXPECT_FALSE(ReadsCode128());
  EXPECT_TRUE(ReadsQrCode());
  EXPECT_EQ(Command("SYB2 0"), "SYB2 0" + kAck);
  EXPECT_FALSE(ReadsQrCode());
  EXPECT_EQ(Command("SYB3 1"), "SYB3 1" + kAck);
  EXPECT_TRUE(ReadsCode128());
  EXPECT_TRUE(ReadsQrCode());
  EXPECT_EQ(Command("MARKET 1"), "MARKET 1" + kAck);  // the retail symbologies only
  EXPECT_TRUE(ReadsQrCode());
  EXPECT_FALSE(ReadsDataMatrix());
  EXPECT_EQ(Command("MARKET 0"), "MARKET 0" + kAck);  // and back
  EXPECT_TRUE(ReadsDataMatrix());
  EXPECT_EQ(Command("SYB3 0"), "SYB3 0" + kAck);
  EXPECT_FALSE(ReadsCode128());
}

TEST_F(Reach, MenuCodesFromTheHostDoWhatTheirRowSays) {
  Boot({"IF 1"});
  EXPECT_EQ(Command("RAWCMD 999899"), "RAWCMD" + kAck);                                // save now
  EXPECT_EQ(Command("RAWCMD 999969"), "RAWCMD" + kAck + std::string(14, '0') + "\r");  // no identity yet
  EXPECT_EQ(Command("RAWCMD 999985;RAWCMD 999984"), "RAWCMD" + kAck + ";RAWCMD" + kAck);
  EXPECT_EQ(Command("RAWCMD 999941"), "RAWCMD" + kNak);  // a USB keyboard reset, on RS-232
  EXPECT_EQ(Command("RAWCMD 998083;WM ?"), "RAWCMD" + kAck + ";WM 2" + kAck);
  EXPECT_EQ(Command("RAWCMD 998998"), "RAWCMD" + kAck);  // the test window, in presence mode
  EXPECT_EQ(Command("WM 0;RAWCMD 999920;C8ON ?;QRON ?"),
            "WM 0" + kAck + ";RAWCMD" + kAck + ";C8ON 0" + kAck + ";QRON 0" + kAck);
  EXPECT_EQ(Command("RAWCMD 999002"), "RAWCMD" + kNak);  // resets, and says so
  ASSERT_TRUE(ScanSettingBarcode("IF 1"));
  EXPECT_EQ(Command("RAWCMD 999997"), "RAWCMD" + kAck);
  EXPECT_THAT(Journal(), testing::HasSubstr("FIRMWARE UPGRADE NOW!"));
}

TEST_F(Reach, ResetsForAPortLeaveTheScannerOnIt) {
  Boot({"IF 1"});
  for (const char* reset : {"999971", "999978", "999994", "998013", "999006"}) {
    EXPECT_EQ(Command(std::string("RAWCMD ") + reset), "RAWCMD" + kAck) << reset;
    ASSERT_TRUE(ScanSettingBarcode("IF 1")) << reset;
    ASSERT_TRUE(Scan({BARCODE_CODE128, "ABC123"}, {.moduleSize = 2})) << reset;
    EXPECT_THAT(Receive(), testing::EndsWith("ABC123\r")) << reset;
  }
}

// Each setting as a raw profile bit (width 1, byte, value 1, bit): a Code 128 and an EAN-13 with each style.
TEST_F(Reach, EveryIdentifierStyleGoesBeforeTheData) {
  struct Style {
    const char* on;
    const char* off;
    std::string code128;
    std::string ean13;
  };
  const Style kStyles[] = {
      {"RAWCMD 107916", "RAWCMD 107906", "K06", "A"},  // letter and length, UPC and EAN a letter
      {"RAWCMD 107917", "RAWCMD 107907", "j", "h"},    // lower case
      {"RAWCMD 108010", "RAWCMD 108000", "#", "F"},    // punctuation
      {"RAWCMD 116113", "RAWCMD 116103", "K", "F"},    // upper case
      {"RAWCMD 124716", "RAWCMD 124706", "K", "F"},    // counted
      {"RAWCMD 107911", "RAWCMD 107901", "B3", "F"},   // numbered
      {"RAWCMD 124610", "RAWCMD 124600", "I", "F"},    // counted, the second table
      {"AIM 1", "AIM 0", "]C0", "]E0"},
  };
  Boot({"IF 1"});
  for (const auto& [on, off, code128, ean13] : kStyles) {
    ASSERT_EQ(Command(on), Acknowledged(on));
    ASSERT_TRUE(Scan({BARCODE_CODE128, "ABC123"}, {.moduleSize = 2}));
    EXPECT_EQ(Receive(), code128 + "ABC123\r") << on;
    ASSERT_TRUE(Scan({BARCODE_EANX, "590123412345"}));
    EXPECT_EQ(Receive(), ean13 + "5901234123457\r") << on;
    ASSERT_EQ(Command(off), Acknowledged(off));
  }
}

// A binary frame: its length, the code, a byte the reply repeats, 08 to save, the value, and the complement of the sum.
std::string Frame(const std::string& code, const std::string& value) {
  std::string frame =
      std::string{static_cast<char>(2 + code.size() + value.size()), code[0], 0, 8} + code.substr(1) + value;
  char sum = 0;
  for (const char byte : frame) sum += byte;
  return frame + static_cast<char>(~sum);
}

// Commands that only a binary frame carries, each seen in what the host receives next.
TEST_F(Reach, BinaryOnlyCommandsSetTheAffixesAndTheReplacements) {
  Boot({"IF 1"});
  const auto read = [&] {
    EXPECT_TRUE(Scan({BARCODE_CODE128, "ABC123"}, {.moduleSize = 2}));
    return Receive();
  };
  const auto send = [&](const std::string& frame) {
    Send(frame);
    bench.Pause(std::chrono::milliseconds(300));  // a frame ends with a pause of 50 ms
    bench.Settle();
  };
  send(Frame("R", "<>"));  // both prefix characters
  EXPECT_EQ(read(), "<>ABC123\r");
  send(Frame("E", "\n"));  // the suffix LF CR, in place of CR
  EXPECT_EQ(read(), "<>ABC123\n\r");
  send(Frame("R", "  "));  // no prefix
  EXPECT_EQ(read(), "ABC123\n\r");
  send(Frame("u", "\x02\x04"));  // only the second to the fourth character
  EXPECT_EQ(read(), "BC1\n\r");
  send(Frame("u", "\x00\x00"));
  EXPECT_EQ(read(), "ABC123\n\r");
  send(Frame("\x76\x0A", "\x01"));  // dashes and at signs become tabs
  ASSERT_TRUE(Scan({BARCODE_CODE128, "A-B@C"}, {.moduleSize = 2}));
  EXPECT_EQ(Receive(), "A\tB\tC\n\r");
}

// Byte 248 bit 7 forces a line format and packet check on the port, whatever the other settings say.
TEST_F(Reach, TheInterfaceOverridesFixTheLineFormat) {
  Boot({"IF 1"});
  EXPECT_EQ(Command("RAWCMD 124817"), "RAWCMD" + kAck);
  EXPECT_EQ(Command("23BD 115200"), "23BD 115200" + kAck);
  EXPECT_EQ(Command("23BD ?"), "23BD 38400" + kAck);  // as saved
}

// After RC 1 a Data Matrix for reader programming holds a block of records: profile bytes, setting codes, custom data.
TEST_F(Reach, ASettingsBlockInADataMatrixAppliesEachRecord) {
  using namespace std::string_literals;
  Boot({"IF 1", "RC 1"});
  const std::string profileBytes = "\x01\x00\x01\x02\x12\x07"s;  // one byte at 530: RI 7
  const std::string settingCode = "\x02\x06"s + "100602";        // QRON 0
  const std::string customData = "\x03\x00\x02"s + "hi";
  const std::string block = "KESTRO" + profileBytes + settingCode + customData;
  ASSERT_TRUE(Scan({.symbology = BARCODE_DATAMATRIX, .data = block, .outputOptions = READER_INIT}, {.moduleSize = 5}));
  EXPECT_EQ(Command("RI ?;QRON ?"), "RI 7" + kAck + ";QRON 0" + kAck);
}

// RB 1: the engines look at the negative of the frame, each polarity switch standing for its twin.
TEST_F(Reach, LightOnDarkSymbolsAreReadFromTheNegative) {
  Boot({"IF 1", "RB 1"});
  ASSERT_TRUE(Scan({BARCODE_CODE128, "NEGATIVE"}, {.moduleSize = 2, .inverted = true}));
  EXPECT_EQ(Receive(), "NEGATIVE\r");
  ASSERT_TRUE(Scan({BARCODE_DATAMATRIX, "INVERSE"}, {.moduleSize = 5, .inverted = true}));
  EXPECT_EQ(Receive(), "INVERSE\r");
}

// A keyboard host gets control bytes spelled out, and the separators of a GS1 Data Matrix as "#29F", when asked.
TEST_F(Reach, KeyboardHostsGetControlBytesSpelled) {
  Boot({"KBDNPE 1"});
  ASSERT_TRUE(Scan({BARCODE_CODE128,
                    "A\tB\x10"
                    "C"},
                   {.moduleSize = 2}));
  EXPECT_EQ(Receive(), "A[HT]B[DLE]C\n");
  ASSERT_TRUE(bench.Set("KBDNPE 0;KBDDMR 1"));
  const ZintSymbol gs1{
      .symbology = BARCODE_DATAMATRIX, .data = "[01]09501101530003[10]AB1[21]7", .inputMode = GS1_MODE};
  ASSERT_TRUE(Scan(gs1, {.moduleSize = 5}));
  EXPECT_EQ(Receive(), "010950110153000310AB1#29F217\n");
}

// Edits of the data that one setting switches on, each on a symbol that it changes.
TEST_F(Reach, EachOutputEditChangesTheDataAsItsSettingSays) {
  struct Edit {
    const char* on;
    const char* off;
    ZintSymbol symbol;
    std::string arrives;
  };
  const ZintSymbol code128{BARCODE_CODE128, "AbC123"};
  const ZintSymbol upcA{BARCODE_UPCA, "03600029145"};
  const ZintSymbol ean13{BARCODE_EANX, "590123412345"};
  const ZintSymbol controls{BARCODE_CODE128,
                            "A\tB\x10"
                            "C"};
  const Edit kEdits[] = {
      {"TU 1", "TU 0", code128, "aBc123\r"},                              // case inverted
      {"RAWCMD 107514", "RAWCMD 107504", upcA, "0036000291452\r"},        // UPC-A as EAN-13
      {"RAWCMD 107510", "RAWCMD 107500", upcA, "00036000291452\r"},       // as GTIN-14
      {"RAWCMD 125916", "RAWCMD 125906", code128, "083,0006,AbC123\r"},   // identifier and length
      {"RAWCMD 105512", "RAWCMD 105502", code128, "KALDERWICKAbC123\r"},  // the name prefix
      {"RAWCMD 105510", "RAWCMD 105500", ean13, "$5901234123457\r"},      // UPC/EAN only
      {"RAWCMD 116617", "RAWCMD 116607", ean13, "F5901234123457\r"},      // UPC/EAN letters in front
      {"RAWCMD 116616", "RAWCMD 116606", ean13, "5901234123457F\r"},      // and behind
      {"ISON 1", "ISON 0", {BARCODE_EANX, "977123456700"}, "1234567\r"},  // ISSN, without its check
      {"RAWCMD 105511", "RAWCMD 105501", code128,
       "\x02"
       "AbC123\r\x03"},                                          // STX and ETX around
      {"RAWCMD 116111", "RAWCMD 116101", code128, "KAbC123\r"},  // the symbology's letter
      {"RAWCMD 116111", "RAWCMD 116101", ean13, "A5901234123457\r"},
      {"RAWCMD 147910", "RAWCMD 147900", controls, "A[HT]B[DLE]C\r"},  // control bytes by name
      {"RAWCMD 120115", "RAWCMD 120105", controls,
       "A\x10\tB\x10\x10"
       "C\r"},                                                          // each after a DLE
      {"RAWCMD 120116", "RAWCMD 120106", code128, "AbC123\r\x8F\x66"},  // CRC-16/ARC of all, high byte first
      {"RSS2UE 1", "RSS2UE 0", {BARCODE_DBAR_OMN, "0950110153000"}, "9501101530003\r"},  // DataBar as EAN-13
  };
  Boot({"IF 1"});
  for (const auto& [on, off, symbol, arrives] : kEdits) {
    ASSERT_EQ(Command(on), Acknowledged(on));
    ASSERT_TRUE(Scan(symbol, {.moduleSize = 2.5}));
    EXPECT_EQ(Receive(), arrives) << on;
    ASSERT_EQ(Command(off), Acknowledged(off));
  }
}

// Raw profile bytes, as RAWCMD writes them: width 8 or 4, the byte, the value, bit 0.
TEST_F(Reach, TheTimersOfAScanEndWhatTheyMeasure) {
  Boot({"IF 1", "RI 5", "RAWCMD 819610"});  // a press scans 0.5 s, a host press holds 1 s
  const Image code = Photograph(Encode({BARCODE_CODE128, "LATE"}), {.moduleSize = 2});

  // A held key scans for RI x 100 ms, and then no more until the next press.
  board.camera.Show(Image(kFrameWidth, kFrameHeight, 200));
  bench.Press();
  bench.Pause(std::chrono::seconds(2));
  board.camera.Show(code);
  const auto frames = board.camera.GetStatus().frames;
  bench.Pause(std::chrono::milliseconds(500));
  EXPECT_EQ(board.camera.GetStatus().frames, frames);
  EXPECT_EQ(Receive(), "");
  bench.Release();
  ASSERT_TRUE(Scan(code));
  EXPECT_EQ(Receive(), "LATE\r");

  // A host's press lets go by itself after its hold time.
  board.camera.Show(Image(kFrameWidth, kFrameHeight, 200));
  EXPECT_EQ(Command("VN_TON"), "VN_TON" + kAck);
  EXPECT_TRUE(WaitUntil([] { return !TriggerIsPressed(); }));
}

}  // namespace
}  // namespace kestro
