// Settings as a host and a user with a sheet of barcodes change them.
#include <gmock/gmock.h>

#include "devices/host_port.h"
#include "devices/scan_mode.h"
#include "settings/fields/output_format.h"
#include "settings/fields/scan.h"
#include "settings/fields/system.h"
#include "settings/fields/two_dimensional.h"
#include "settings/files.h"
#include "sim/picture.h"
#include "support/scanner_fixture.h"

namespace kestro {
namespace {

using namespace std::string_literals;

const std::string kAck = "\x06";
const std::string kNak = "\x15";

class ConfigurationTest : public ScannerTest {
 protected:
  // As the next start would load it.
  static int Stored(Field field) { return SettingsProfile(SettingsLoad().value())[field]; }

  // The first byte counts what lies between itself and the checksum: code, 0, 8 and the value. The
  // checksum is the inverted low byte of the sum of all before it: 04 42 00 08 01 adds up to 4F,
  // so B0 closes the frame.
  static std::string Frame(char code, const std::string& value) {
    std::string frame = std::string{static_cast<char>(3 + value.size()), code, 0, 8} + value;
    char sum = 0;
    for (const char byte : frame) sum += byte;
    return frame + static_cast<char>(~sum);
  }

  // The setting frames sent through here bring no plain text answer to wait for, so the stored
  // value is polled instead.
  bool SendUntilStored(const std::string& bytes, Field field, int value) {
    Send(bytes);
    const bool stored = WaitUntil([&] { return Stored(field) == value; });
    bench.Settle();
    return stored;
  }

  // Empties the record as it reads it, so a call sees just the tones since the one before. Tests
  // call it for that effect alone after a step whose sounds do not matter.
  std::vector<int> TakePitches() {
    std::vector<int> pitches;
    for (const auto& tone : board.beeper.Tones()) pitches.push_back(tone.hz);
    board.beeper.ForgetTones();
    return pitches;
  }

  bool ScanCode128(const std::string& data) { return Scan({BARCODE_CODE128, data}, {.moduleSize = 2.5}); }
};

const std::vector<int> kConfirmation = {1350, 1800};

TEST_F(ConfigurationTest, TextCommandsAreAnsweredSoundedAndSavedOnce) {
  Boot({"IF 1"});
  // Drops what the start left behind, so that the count below belongs to this one text.
  board.TakeShellCommands();
  EXPECT_EQ(Command("QRON 0;WM ?"), "QRON 0" + kAck + ";WM 0" + kAck);
  EXPECT_EQ(TakePitches(), kConfirmation);
  EXPECT_EQ(board.TakeShellCommands().size(), 1U);
  EXPECT_EQ(Stored(kQrEnabled), 0);

  // A known tag with a bad value is echoed without the value before the NAK; an unknown tag gets
  // the bare NAK.
  EXPECT_EQ(Command("IF 7"), "IF" + kNak);
  EXPECT_EQ(TakePitches(), std::vector{250});
  EXPECT_EQ(Command("XYZ"), kNak);
  EXPECT_EQ(Command("RL_"), "RL_" + kNak);
  // What passes the 64 bytes that a text may hold is answered, and a command cut by the limit does not run.
  std::string tenTimes;
  std::string tenAcks;
  for (int i = 0; i < 10; ++i) {
    tenTimes += "AIM 0;";
    tenAcks += "AIM 0" + kAck + ";";
  }
  // Ten times six bytes are 60, so "IF 1" ends exactly at byte 64 and still runs. "WM 1" lies
  // beyond and gets a NAK without its tag.
  EXPECT_EQ(Command(tenTimes + "IF 1;WM 1"), tenAcks + "IF 1" + kAck + ";" + kNak);
  EXPECT_EQ(TakePitches().back(), 250);
  // Here "WM" still fits and is refused under its own tag. Three pieces follow, one of them empty,
  // and two bare NAKs answer them.
  EXPECT_EQ(Command(tenTimes + "WM;WM 1;;IF 1"), tenAcks + "WM" + kNak + ";" + kNak + ";" + kNak);
  const std::string eightTimes = tenTimes.substr(0, 48);
  // 48 bytes and the eight of "AIM 0  ;" make 56, so the limit falls after "SFIX1 10", which would
  // be a valid command by itself. Nine answers of seven bytes come first; the ninth has lost its
  // trailing spaces.
  EXPECT_EQ(Command(eightTimes + "AIM 0  ;SFIX1 100"), tenAcks.substr(0, 9 * 7) + kNak);  // not SFIX1 10
  EXPECT_EQ(Stored(kSuffix1), 13);
  EXPECT_EQ(Command("WM ?"), "WM 0" + kAck);
}

TEST_F(ConfigurationTest, ASettingBarcodeIsAppliedWholeOrNotAtAll) {
  Boot({"IF 1"});
  ASSERT_TRUE(bench.Set("AIM 0"));
  TakePitches();
  ASSERT_TRUE(ScanSettingBarcode("XYZ"));
  // The tones of a plain refusal serve as the pattern for the partly bad barcodes below.
  const std::vector<int> refusal = TakePitches();
  ASSERT_FALSE(refusal.empty());
  EXPECT_EQ(refusal.back(), 250);
  const std::string before = ReadFile("/data/nvram");
  // Each text opens with a valid "AIM 1", which would show in the query and in the file if
  // commands were applied one by one. The bad part stands in the middle or at the end.
  for (const char* partlyBad :
       {"AIM 1;XYZ;WM 1", "AIM 1;WM 7", "AIM 1;DUMP -5;WM 1", "AIM 1;VN_WPN 1234567890123456"}) {
    ASSERT_TRUE(Scan({.data = partlyBad, .outputOptions = READER_INIT}, {.moduleSize = 2})) << partlyBad;
    EXPECT_EQ(TakePitches(), refusal) << partlyBad;
    EXPECT_EQ(Command("AIM ?;WM ?"), "AIM 0" + kAck + ";WM 0" + kAck) << partlyBad;
    EXPECT_EQ(ReadFile("/data/nvram"), before) << partlyBad;
    // The query above sounds as well, and its tones would otherwise be compared with the refusal
    // in the next round.
    TakePitches();
  }
  ASSERT_TRUE(ScanSettingBarcode("AIM 1;WM 1"));
  EXPECT_EQ(TakePitches(), kConfirmation);
  EXPECT_EQ(Command("AIM ?;WM ?"), "AIM 1" + kAck + ";WM 1" + kAck);
}

TEST_F(ConfigurationTest, FramesSetAndReply) {
  Boot({"IF 2"});
  // The s suffix keeps the zero bytes; a plain literal would end at the first of them.
  Send("\x03\xD5\x00\x08\x1F"s);
  // The leading zero stands outside the count: 04 covers D5 00 08 00, and 04+D5+08 is E1, inverted
  // 1E.
  EXPECT_EQ(Receive(7), "\x00\x04\xD5\x00\x08\x00\x1E"s);
  // A ']' frame holds several settings, each led by the count of its bytes: three for the first,
  // then two, 'Y' and 5. The first one is what turns QR off, as the next check shows.
  EXPECT_TRUE(SendUntilStored(Frame(']', "\3@( \2Y\5\0"s), kRemoveLeadingCount, 5));
  EXPECT_EQ(Stored(kQrEnabled), 0);
  EXPECT_TRUE(SendUntilStored("\x04\x42\x00\x08\x01\xB0"s, kScanMode, 1));
  EXPECT_EQ(CurrentScanMode(), ScanMode::Continuous);
  EXPECT_EQ(Receive(), "");
}

TEST_F(ConfigurationTest, PointOfSaleReportsCarryBothForms) {
  Boot({"IF 3"});
  // On this port the answer comes inside a report with other bytes around it, so it is searched
  // for and not compared whole.
  EXPECT_NE(Command("SFIX1 9").find("SFIX1 9" + kAck), std::string::npos);
  EXPECT_TRUE(SendUntilStored(Frame('Y', "\5"), kRemoveLeadingCount, 5));
}

TEST_F(ConfigurationTest, BadInputChangesNothingAndTheNextCommandIsAnswered) {
  Boot({"IF 1"});
  const std::string before = ReadFile("/data/nvram");
  std::string noise;
  // The remainder is 0 to 250, so the bytes run from 4 to 254 and never contain the \2 and \3 that
  // enclose a text command.
  for (int i = 0; i < 3000; ++i) noise += static_cast<char>(4 + i * i % 251);
  // In turn: a checksum one too high, a frame without its end, an entry that claims nine bytes and
  // has one, a text without its closing \3, and noise. The first and third carry scan mode 1, so
  // "WM 0" also proves that they were not applied.
  for (const std::string& bad :
       {"\x04\x42\x00\x08\x01\xB1"s, "\x04\x42\x00\x08"s, Frame(']', "\2B\1\x09Y"), "\2WM 1"s, noise}) {
    Send(bad);
    // A command that falls into the same frame as the bad input may be lost with it.
    std::string answer;
    ASSERT_TRUE(WaitUntil([&] {
      bench.Pause(std::chrono::milliseconds(150));
      // The question is repeated only while nothing has come back. Several answers may still
      // arrive, hence the comparison of the start alone and the second Receive that clears the
      // rest.
      if ((answer = Receive()).empty()) Send("\2WM ?\3");
      return !answer.empty();
    }));
    EXPECT_TRUE(answer.starts_with("WM 0" + kAck)) << answer;
    bench.Settle();
    Receive();
  }
  EXPECT_EQ(ReadFile("/data/nvram"), before);
}

TEST_F(ConfigurationTest, TheSampleBarcodesDoWhatTheirNamesSay) {
  Boot();
  const auto scan = [&](const std::string& name) {
    EXPECT_TRUE(Scan(LoadScene(KESTRO_SAMPLES "/settings/" + name + ".png"))) << name;
    EXPECT_EQ(TakePitches(), kConfirmation) << name;
  };
  for (const auto& [name, kind] : {std::pair{"rs232", HostKind::Rs232},
                                   {"usb-serial", HostKind::UsbSerial},
                                   {"point-of-sale", HostKind::UsbPos},
                                   {"usb-keyboard", HostKind::UsbKeyboard}}) {
    scan("interface-"s + name);
    EXPECT_EQ(CurrentHostKind(), kind);
  }
  scan("mode-hold-key");
  // Gives the factory defaults something to undo: QR must be on again afterwards.
  ASSERT_TRUE(bench.Set("QRON 0"));
  TakePitches();
  scan("factory-defaults");
  EXPECT_EQ(Stored(kQrEnabled), 1);
  ASSERT_TRUE(bench.Set("DI 0;SSTO 128"));
  TakePitches();
  scan("mode-presence");
  EXPECT_EQ(CurrentScanMode(), ScanMode::Session);
  scan("mode-continuous");
  EXPECT_EQ(CurrentScanMode(), ScanMode::Continuous);
  EXPECT_EQ(Receive(), "");
}

TEST_F(ConfigurationTest, BinaryCommandsInBarcodesAreRunAndNotSent) {
  Boot({"IF 1"});
  ASSERT_TRUE(ScanCode128("+N+S-]\2Y\1\2Z\2"));
  EXPECT_EQ(TakePitches(), kConfirmation);
  // The last entry claims nine bytes and has one, so the whole barcode is refused, its valid first
  // entry included.
  ASSERT_TRUE(ScanCode128("+N+S-]\2Y\3\x09Z"));  // cut short
  EXPECT_EQ(TakePitches(), std::vector{250});
  ASSERT_TRUE(ScanCode128("+N+S-b\1"));  // the prefix follows
  ASSERT_TRUE(ScanCode128("\2#\3"));
  ASSERT_TRUE(ScanCode128("ABCDEF"));
  // One character is gone in front and two behind, as the first barcode set it: ABCDEF becomes
  // BCD. Had the refused barcode counted, three would be missing in front.
  EXPECT_EQ(Receive(5), "#BCD\r");
}

// The examples of docs/host-protocol.md, symbol for symbol.
TEST_F(ConfigurationTest, TheDocumentedSettingBarcodesDoWhatTheySay) {
  Boot({"IF 1"});
  ASSERT_TRUE(ScanCode128("+N+S-B\x01"));
  EXPECT_EQ(TakePitches(), kConfirmation);
  EXPECT_EQ(CurrentScanMode(), ScanMode::Continuous);
  ASSERT_TRUE(bench.Set("WM 0;QRON 0"));

  ASSERT_TRUE(ScanSettingBarcode("999980"));  // a text command until RC 1, and no such tag
  EXPECT_EQ(Stored(kQrEnabled), 0);
  // The code restores the defaults, and RC is among them. That is why "RC 1" has to be scanned
  // again before the next bare code.
  for (const char* code : {"RC 1", "999980"}) ASSERT_TRUE(ScanSettingBarcode(code)) << code;
  EXPECT_EQ(Stored(kQrEnabled), 1);
  EXPECT_EQ(Stored(kRawSettingCodes), 0);
  ASSERT_TRUE(ScanSettingBarcode("RC 1"));
  ASSERT_TRUE(ScanSettingBarcode("127000"));
  EXPECT_EQ(Stored(kRawSettingCodes), 0);
}

TEST_F(ConfigurationTest, IdentityTextsAreSentOnceTheyExist) {
  Boot({"IF 1"});
  EXPECT_EQ(Command("SN ?"), "SN" + kAck);
  EXPECT_EQ(Command("VN_RPN"), "VN_RPN" + kAck);
  EXPECT_THAT(Command("SI"), testing::StartsWith("SI" + kAck + "SN:\nApp:RB-7716\nMinor:13\n   WM:2"));
  Command("SN 12345678901234;VN_WPN Kestro 2D");
  // The value appears twice: in the echo of the command before the ACK, and as the text itself
  // after it.
  EXPECT_EQ(Command("SN ?"), "SN12345678901234" + kAck + "12345678901234\r");
  EXPECT_EQ(Command("VN_RPN"), "VN_RPNKestro 2D" + kAck + "Kestro 2D\r");
}

TEST_F(ConfigurationTest, ProgrammingModeRefusesDataAndTakesDigits) {
  Boot({"IF 1"});
  for (const char* command : {"PM", "ICDY_"}) ASSERT_TRUE(ScanSettingBarcode(command));
  // The digits are collected as 050 and stored as 50.
  for (const char* digit : {"0", "5", "0"}) ASSERT_TRUE(ScanCode128(digit));
  TakePitches();
  ASSERT_TRUE(ScanCode128("ABC123"));
  EXPECT_EQ(TakePitches(), std::vector{250});
  // The same barcode that opened programming mode closes it.
  ASSERT_TRUE(ScanSettingBarcode("PM"));
  EXPECT_EQ(Command("ICDY ?"), "ICDY 50" + kAck);
}

TEST_F(ConfigurationTest, BareSettingCodesAndTheLock) {
  Boot({"IF 1", "RC 1"});
  ASSERT_TRUE(ScanSettingBarcode("100602"));
  EXPECT_EQ(TakePitches(), kConfirmation);
  EXPECT_EQ(Stored(kQrEnabled), 0);
  ASSERT_TRUE(ScanSettingBarcode("QRON 1"));
  ASSERT_TRUE(ScanSettingBarcode("118112"));
  ASSERT_TRUE(ScanSettingBarcode("100612"));
  EXPECT_EQ(Stored(kQrEnabled), 0);
}

TEST_F(ConfigurationTest, ResetsKeepTheSerialNumberAndThePortAndUseCustomDefaults) {
  Boot({"IF 2", "SN_T"});
  ASSERT_TRUE(ScanCode128("12345678901234"));
  // CC keeps suffix 9 as custom default, so the reset after "SFIX1 13" brings back 9.
  for (const char* command : {"SFIX1 9", "CC", "SFIX1 13", "RAWCMD 999998"}) Command(command);
  EXPECT_EQ(Command("SFIX1 ?"), "SFIX1 9" + kAck);
  // With the custom defaults dropped by DD, the same reset leads to the carriage return that ends
  // both texts below: 15 and 8 bytes, 23 in all.
  for (const char* command : {"DD", "RAWCMD 999998", "DI 0"}) Command(command);
  for (const char* service : {"QALP_SN", "QALP_RE"}) ASSERT_TRUE(ScanCode128(service));
  EXPECT_EQ(Receive(23), "12345678901234\rRB-7716\r");

  const std::string answer = Command("SI");
  EXPECT_NE(answer.find("SN:12345678901234\nApp:RB-7716\nMinor:13\n   WM:2"), std::string::npos) << answer;
}

// The serial number is sent as "SN ?" sends it: not at all while the scanner has none, whatever the barcode.
TEST_F(ConfigurationTest, AScannerWithoutSerialNumberSendsNoneForItsBarcode) {
  Boot({"IF 1"});
  ASSERT_TRUE(Scan({BARCODE_QRCODE, "QALP_SN"}));
  ASSERT_TRUE(ScanCode128("QALP_SN"));
  // An ordinary read as marker: if either barcode before it had sent anything, that would come
  // first.
  ASSERT_TRUE(ScanCode128("ABC123"));
  EXPECT_EQ(Receive(7), "ABC123\r");
  Command("SN 12345678901234");
  ASSERT_TRUE(Scan({BARCODE_QRCODE, "QALP_SN"}));
  EXPECT_EQ(Receive(15), "12345678901234\r");
}

TEST_F(ConfigurationTest, CustomDefaultsAreThereForTheNextCommandOfTheSameText) {
  // CC records suffix 9 before 10 is set, and MM must already find that record to return to 9.
  Boot({"SFIX1 9;CC;SFIX1 10;MM"});
  EXPECT_EQ(Stored(kSuffix1), 9);
  ASSERT_TRUE(bench.Set("CC;DD"));
  EXPECT_EQ(ReadFile("/data/customnvram"), "");
}

TEST_F(ConfigurationTest, ABarcodeClearsTheLog) {
  Boot({"IF 1", "BTSTO 1"});
  ASSERT_TRUE(ScanCode128("ABC123"));
  EXPECT_EQ(ReadFile("/data/bar.txt"), "ABC123\r");
  for (const char* order : {"QALP_HW_CL", "QALP_HW_SH"}) ASSERT_TRUE(ScanCode128(order));
  EXPECT_EQ(Receive(9), "number=0\r");
  EXPECT_EQ(ReadFile("/data/bar.txt"), "");
}

TEST_F(ConfigurationTest, TheTestWindowSwallowsOneBarcodeOfASession) {
  Boot({"IF 1", "SSTO 0", "WM 2"});
  ASSERT_TRUE(ScanCode128("998998"));
  EXPECT_EQ(TakePitches(), std::vector{250});
  ASSERT_TRUE(ScanCode128("ABC123"));
  EXPECT_EQ(Receive(7), "ABC123\r");
}

TEST_F(ConfigurationTest, DigitsOnlyTurnsOtherDataAway) {
  Boot({"IF 1", "NUMALL 1"});
  ASSERT_TRUE(ScanCode128("12A4"));
  ASSERT_TRUE(ScanCode128("1234"));
  // The first five bytes are those of the second barcode, so nothing of "12A4" went out.
  EXPECT_EQ(Receive(5), "1234\r");
}

}  // namespace
}  // namespace kestro
