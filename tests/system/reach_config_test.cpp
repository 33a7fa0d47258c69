// Settings, menu codes and host steps of the configuration that a user reaches only by asking for them, each through
// the whole firmware: the command is answered, and what it changes shows in the next answer or read.
#include <gmock/gmock.h>

#include "devices/host_port.h"
#include "support/scanner_fixture.h"

namespace kestro {
namespace {

const std::string kAck = "\x06";
const std::string kNak = "\x15";

// A binary frame: its length, the code, a byte the reply repeats, 08 to save, the value, and the complement of the sum.
std::string Frame(std::string_view code, std::string_view value) {
  std::string frame = {static_cast<char>(2 + code.size() + value.size()), code[0], 0, 8};
  frame.append(code.substr(1)).append(value);
  char sum = 0;
  for (const char byte : frame) sum += byte;
  return frame + static_cast<char>(~sum);
}

class ReachConfig : public ScannerTest {
 protected:
  std::string Read(const std::string& data, double moduleSize = 2) {
    EXPECT_TRUE(Scan({BARCODE_CODE128, data}, {.moduleSize = moduleSize})) << data;
    return Receive();
  }
  // Chooses the set, resets to the defaults, and takes the RS-232 port again, which the reset gives up.
  void ResetToDefaultSet(int set) {
    const std::string choose = "RAWCMD 8466" + std::to_string(set) + "0";
    EXPECT_EQ(Command(choose + ";RAWCMD 999998"), "RAWCMD" + kAck + ";RAWCMD" + kAck) << set;
    EXPECT_TRUE(ScanSettingBarcode("IF 1")) << set;
    Receive();
  }
  // Sends a binary frame, and drops its reply.
  void SendFrame(std::string_view code, std::string_view value) {
    Send(Frame(code, value));
    bench.Pause(std::chrono::milliseconds(300));  // a frame ends with a pause of 50 ms
    bench.Settle();
    Receive();
  }
};

// The sensor has no digital gain: DGAIN is refused by the camera and keeps no value, so the output window that
// shares its byte stays as it was.
TEST_F(ReachConfig, DigitalGainLeavesTheDataWhole) {
  Boot({"IF 1"});
  EXPECT_EQ(Command("DGAIN 2"), "DGAIN 2" + kAck);
  EXPECT_EQ(Read("ABC123"), "ABC123\r");
  EXPECT_EQ(Command("DGAIN ?"), "DGAIN 0" + kAck);
}

// Frames for commands that a text only asks about; each change shows in the answer to the text query.
TEST_F(ReachConfig, BinaryFramesSetWhatTheirTextOnlyAsks) {
  using namespace std::string_literals;
  struct Case {
    std::string code;
    std::string value;
    std::string query;
    std::string answer;
  };
  const Case kCases[] = {
      {"\x54", "\x05", "KBCT ?", "KBCT 4"},                                  // countries count from 1 in a frame
      {"\x5C", "!\"#", "PH ?", "PH 33"},                                     // an insertion rule in the first free slot
      {"\x4D", "\x02", "PO ?;GR ?", "PO 0\x06;GR 1"},                        // the good-read beep alone
      {"\xEA", "\x03\x01\x01", "BI ?;BD ?;GF ?", "BI 3\x06;BD 1\x06;GF 6"},  // three long high beeps
      {"\x74", "\x01\x02\x02\x00\x05\x03"s, "PFCTL ?;PFSTR ?", "PFCTL 2\x06;PFSTR 5"},  // the prefix key
  };
  Boot({"IF 1"});
  for (const auto& [code, value, query, answer] : kCases) {
    SendFrame(code, value);
    EXPECT_EQ(Command(query), answer + kAck) << query;
  }
}

// A frame sets what reads then show: runs of spaces collapse, the extended options end the data in two tabs and
// turn line feeds into CRs.
TEST_F(ReachConfig, BinaryFramesChangeTheDataSent) {
  Boot({"IF 1"});
  SendFrame("\x58\x02", "\x01");
  EXPECT_EQ(Read("A   B  C"), "A B C\r");
  SendFrame("\x2F", std::string("\x05\x00\x01", 3));
  EXPECT_EQ(Read("ABC"), "ABC\t\t\r");
  SendFrame("\x2F", std::string("\x01\x00\x01", 3));  // line feeds in the data go as CRs
  EXPECT_EQ(Read("A\nB"), "A\rB\t\t\r");
}

// In programming mode 999988 and three digits set one option bit, counted from 1.
TEST_F(ReachConfig, AnOptionBitIsSetByItsNumber) {
  Boot({"IF 1"});
  EXPECT_EQ(Command("PM;RAWCMD 999988;RAWCMD 050;PM"),
            "PM" + kAck + ";RAWCMD" + kAck + ";RAWCMD" + kAck + ";PM" + kAck);
  EXPECT_EQ(Command("NV 251"), "NV2" + kAck);  // bit 50: byte 245 + 6, bit 1
}

// The byte of the default set survives the reset to the defaults, and the set then adds its own to them.
TEST_F(ReachConfig, EachDefaultSetAddsItsOwnDefaults) {
  struct Case {
    int set;
    std::string query;
    std::string answer;
  };
  const Case kCases[] = {
      {1, "CONTST ?", "CONTST 160"}, {2, "GAIN31 ?", "GAIN31 129"}, {3, "23BD ?", "23BD 2400"},
      {128, "23BD ?", "23BD 1200"},  {28, "AZON ?", "AZON 1"},      {5, "ICDY ?", "ICDY 10"},
  };
  Boot({"IF 1"});
  for (const auto& [set, query, answer] : kCases) {
    ResetToDefaultSet(set);
    EXPECT_EQ(Command(query), answer + kAck) << set;
  }
}

// Setting 28 also puts a digit of its own before all that a Data Matrix holds.
TEST_F(ReachConfig, DefaultSet28PutsADigitBeforeADataMatrix) {
  Boot({"IF 1"});
  ResetToDefaultSet(28);
  ASSERT_TRUE(ScanSettingBarcode("23PT 4"));  // 8N1 again, for the host here
  ASSERT_TRUE(ScanSettingBarcode("23DB 1"));
  Receive();
  ASSERT_TRUE(Scan({BARCODE_DATAMATRIX, "DM"}, {.moduleSize = 5}));
  // The set's own prefix and suffix around them; its packet check follows.
  EXPECT_THAT(Receive(), testing::StartsWith("\x1E\x02"
                                             "4DM\r\x03\x1F"));
}

// With RC 1 a setting barcode holds a setting code. The emulation code switches the others to plain data and back.
TEST_F(ReachConfig, InEmulationSettingBarcodesAreSentAsData) {
  Boot({"IF 1", "RC 1"});
  ASSERT_TRUE(ScanSettingBarcode("FPGYFEDZGQ_FQXJ6"));
  EXPECT_THAT(Journal(), testing::HasSubstr("beep 2750 Hz 100 ms\nbeep 2750 Hz 100 ms\nbeep 2250 Hz 100 ms"));
  ASSERT_TRUE(ScanSettingBarcode("100602"));  // QRON 0
  EXPECT_EQ(Receive(), "100602\r");
  ASSERT_TRUE(ScanSettingBarcode("FPGYFEDZGQ_FQXJ6"));
  ASSERT_TRUE(ScanSettingBarcode("100602"));
  EXPECT_EQ(Command("QRON ?"), "QRON 0" + kAck);
}

// The user pair of data identifiers for ISBT 128 comes on a setting barcode of its own.
TEST_F(ReachConfig, AnIsbtPairCodeStoresThePair) {
  Boot({"IF 1", "RC 1"});
  ASSERT_TRUE(ScanSettingBarcode("=&AB12xxxx1"));
  EXPECT_EQ(Command("ISBT1 ?;NV 380;NV 383"), "ISBT1 1" + kAck + ";NV65" + kAck + ";NV50" + kAck);
}

// The reset for a USB keyboard, which RS-232 refuses, on the USB serial port: the scanner becomes a keyboard.
TEST_F(ReachConfig, TheKeyboardResetTakesTheUsbPortToAKeyboard) {
  Boot({"IF 2"});
  ASSERT_EQ(CurrentHostKind(), HostKind::UsbSerial);
  EXPECT_EQ(Command("RAWCMD 999941"), "RAWCMD" + kAck);
  EXPECT_TRUE(WaitUntil([] { return CurrentHostKind() == HostKind::UsbKeyboard; }));
}

// A block whose first and last records open and close programming: its records count once the second one comes.
TEST_F(ReachConfig, ASettingsBlockCanCarryItsOwnProgrammingSession) {
  using namespace std::string_literals;
  Boot({"IF 1", "RC 1"});
  const auto scanBlock = [&](const std::string& records) {
    return Scan({.symbology = BARCODE_DATAMATRIX, .data = "KESTRO" + records, .outputOptions = READER_INIT},
                {.moduleSize = 5});
  };
  const std::string toggle = "\x02\x06"s + "999999";
  ASSERT_TRUE(scanBlock(toggle + "\x01\x00\x01\x02\x12\x07"s + toggle));  // RI 7
  EXPECT_EQ(Command("RI ?"), "RI 7" + kAck);
  // Custom data may also come in pieces: this one is all of it, at its start.
  const std::string customPiece = "\x04\x00\x02\x00\x02\x00\x00"s + "hi";
  ASSERT_TRUE(scanBlock("\x01\x00\x01\x02\x12\x05"s + customPiece));  // RI 5
  EXPECT_EQ(Command("RI ?"), "RI 5" + kAck);                          // the block was taken, not sent as data
}

// DECWIN 3 crops the view of the engines that take a window to it; a symbol inside is read whole.
TEST_F(ReachConfig, ACroppedWindowStillReadsWhatItHolds) {
  Boot({"IF 1", "DECWIN 3"});
  EXPECT_EQ(Read("AB"), "AB\r");
}

// DBG 7: the console shows each decode's timing line with the data, and dumps the data byte by byte.
TEST_F(ReachConfig, DebugOutputShowsTheTimingLineAndTheData) {
  Boot({"IF 1", "DBG 7"});
  EXPECT_EQ(Read("AB"), "AB\r");
  const std::string journal = Journal();
  EXPECT_THAT(journal, testing::ContainsRegex("\\[1,2, AB\\]:? ----[FAIM] decoded----"));
  EXPECT_THAT(journal, testing::HasSubstr("Here is decoded data:"));
  EXPECT_THAT(journal, testing::HasSubstr("0x41   0x42   "));
}

}  // namespace
}  // namespace kestro
