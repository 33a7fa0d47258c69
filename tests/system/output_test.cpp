// What reaches the host, and what the user hears when nothing does.
#include <gmock/gmock.h>

#include "devices/hid_port.h"
#include "frontend/symbology_id_char.h"
#include "output/barcode_log.h"
#include "output/keyboard/hid_keys.h"
#include "output/queue/messages.h"
#include "runtime/task.h"
#include "settings/custom_data.h"
#include "settings/fields/host_port.h"
#include "settings/fields/messages.h"
#include "settings/fields/output_format.h"
#include "settings/fields/scan.h"
#include "support/scanner_fixture.h"
#include "tools/ocr_cells/glyphs.h"

namespace kestro {
namespace {

using namespace std::string_literals;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kGoodReadTone = "beep 2700 Hz";
constexpr const char* kNotSentTone = "beep 2530 Hz 300 ms";
constexpr const char* kReportFailedTone = "beep 5000 Hz";
constexpr const char* kErrorTone = "beep 250 Hz 100 ms";

const ZintSymbol kAbc123{BARCODE_CODE128, "ABC123"};

class Output : public ScannerTest {
 protected:
  std::string Read(const ZintSymbol& symbol, const Shot& shot = {}) {
    EXPECT_TRUE(Scan(symbol, shot)) << symbol.data;
    return Receive();
  }
  std::string ReadCode128(const std::string& data) { return Read({BARCODE_CODE128, data}); }
  bool Heard(const char* tone) {
    return WaitUntil([&] { return Journal().find(tone) != std::string::npos; });
  }
  static void QueueBatch(size_t size, std::string_view data) {
    DecodeResult record{.symbologyCode = SymbologyCode::QrCode, .symbologyLetter = 's'};
    record.data.Assign(AsBytes(data));
    QueueResults(std::vector(size, record));
  }
};

std::string PointOfSaleReport(const std::string& data, char symbology, bool more) {
  std::string report = "\x02\x02"s + static_cast<char>(data.size()) + data;
  report.resize(61);
  return report + symbology + '\0' + static_cast<char>(more);
}

TEST_F(Output, OneSymbolOnAllFourInterfaces) {
  Boot();
  EXPECT_EQ(Read(kAbc123), "ABC123\n");
  Bytes modifiersAndKeys;
  for (const Bytes& report : board.hid.TakeReports())
    modifiersAndKeys.insert(modifiersAndKeys.end(), {report[0], report[2]});
  EXPECT_EQ(modifiersAndKeys, (Bytes{0, 0,                                // is anybody there?
                                     2, 0,    2, 0x04, 2, 0,    0, 0,     // A
                                     2, 0,    2, 0x05, 2, 0,    0, 0,     // B
                                     2, 0,    2, 0x06, 2, 0,    0, 0,     // C
                                     0, 0x1E, 0, 0,    0, 0x1F, 0, 0,     // 1 2
                                     0, 0x20, 0, 0,    0, 0x28, 0, 0}));  // 3 Enter

  for (const char* serial : {"IF 1", "IF 2"}) {
    ASSERT_TRUE(bench.Set(serial));
    EXPECT_EQ(Read(kAbc123), "ABC123\r") << serial;
  }
  ASSERT_TRUE(bench.Set("IF 3"));
  EXPECT_EQ(Read(kAbc123), PointOfSaleReport("ABC123\r", 0x03, false));
}

TEST_F(Output, FormatsOnTheSerialLine) {
  Boot({"IF 1", "AIM 1", "PFIX1 35", "SFIX2 10"});
  EXPECT_EQ(Read(kAbc123), "#]C0ABC123\r\n");
  ASSERT_TRUE(bench.Set("AIM 0;PFIX1 0;SFIX2 0;PACK 1"));
  EXPECT_EQ(Read(kAbc123), "\0\x0B\xEE\0\x03\377ABC123\r\x9B"s);
  ASSERT_TRUE(bench.Set("PACK 0;UDI 1"));
  EXPECT_EQ(Read({.symbology = BARCODE_GS1_128, .data = "[01]09501101530003[10]AB2134[17]251210"}, {.moduleSize = 2}),
            "(01)09501101530003\r(10)AB2134\r(17)251210\r");
}

TEST_F(Output, RunsTheRuleProgramInTheCustomDataBlock) {
  Boot({"IF 1"});
  const Bytes dropFirstOfFive = {0x00, 0x09, 0x03, 0x00, 0x05, 0x82, 0x00, 0x02, 0x85};
  ASSERT_TRUE(WriteCustomData(0, dropFirstOfFive, dropFirstOfFive.size()));
  ActiveProfile().Set(kRuleProgramEnabled, 1);
  EXPECT_EQ(ReadCode128("ABCDE"), "BCDE\r");
  EXPECT_EQ(ReadCode128("ABCD"), "ABCD\r");
}

TEST_F(Output, SymbologyOptionsActOnceWhicheverEngineReads) {
  Boot({"IF 1", "UATC 0", "39TS 1", "DECX 0"});
  for (const char* engine : {"DEC 1", "DEC 4"}) {
    ASSERT_TRUE(bench.Set(engine));
    EXPECT_EQ(Read({BARCODE_UPCA, "03600029145"}), "03600029145\r") << engine;
    EXPECT_EQ(Read({BARCODE_CODE39, "ABC"}), "*ABC*\r") << engine;
  }
}

TEST_F(Output, LongPacketsTakeSeveralReports) {
  Boot({"IF 3"});
  const std::string full(56, 'x');
  QueueBatch(1, std::string(119, 'x'));
  EXPECT_EQ(Receive(3 * 64), PointOfSaleReport(full, 0x1C, true) + PointOfSaleReport(full, 0x1C, true) +
                                 PointOfSaleReport("xxxxxxx\r", 0x1C, false));
}

TEST_F(Output, EveryByteValueCrossesTheSerialPorts) {
  std::string data;
  while (data.size() < kMaxResultData) data += static_cast<char>(data.size());
  Boot();
  for (const char* serial : {"IF 1", "IF 2"}) {
    ASSERT_TRUE(bench.Set(serial));
    QueueBatch(1, data);
    EXPECT_EQ(Receive(data.size() + 1), data + "\r") << serial;
  }
}

TEST_F(Output, KeyboardSettingsMayUseTheRs232Port) {
  Boot({"RAWCMD 117816"});
  ASSERT_TRUE(ActiveProfile()[kUsbOverRs232]);
  EXPECT_EQ(Read(kAbc123), "ABC123\r");
}

TEST_F(Output, CapsLockDoesNotChangeWhatArrives) {
  Boot();
  board.hid.HostTapsKey(output::usage::kCapsLock);
  ASSERT_TRUE(WaitUntil([] { return KeyboardLedReport() == output::kCapsLockLed; }));
  for (const char* setting : {"KBDALT 0", "KBDALT 1"}) {
    ASSERT_TRUE(bench.Set(setting));
    EXPECT_EQ(ReadCode128("Mixed"), "Mixed\n") << setting;
  }
  ASSERT_TRUE(bench.Set("KBDALT 0;IF 2"));
  EXPECT_EQ(ReadCode128("Mixed"), "Mixed\r");
}

TEST_F(Output, AnAnswerNeedsNoBarcodeBeforeIt) {
  Boot();
  QueueTextMessage("hello", MessageKind::Response);
  EXPECT_EQ(Receive(6), "hello\n");
  EXPECT_THAT(Journal(), Not(HasSubstr(kGoodReadTone)));
}

TEST_F(Output, AMissingHostIsHeard) {
  Boot();
  board.hid.SetHostPresent(false);
  EXPECT_EQ(Read(kAbc123), "");
  EXPECT_TRUE(Heard(kNotSentTone));
  EXPECT_THAT(Journal(), Not(HasSubstr(kGoodReadTone)));
  board.hid.SetHostPresent(true);
  EXPECT_EQ(Read(kAbc123), "ABC123\n");
}

TEST_F(Output, AFailedReportIsHeard) {
  Boot({"IF 3"});
  Read(kAbc123);
  board.hid.SetHostPresent(false);
  EXPECT_EQ(Read(kAbc123), "");
  EXPECT_TRUE(Heard(kReportFailedTone));
}

TEST_F(Output, ABatchThatFindsNoRoomIsHeard) {
  Boot({"HIDDLY 255"});  // half a second for each character
  QueueBatch(1, std::string(200, 'x'));
  QueueBatch(50, "waits");
  EXPECT_THAT(Journal(), Not(HasSubstr(kErrorTone)));
  QueueBatch(1, "dropped");
  EXPECT_THAT(Journal(), HasSubstr(kErrorTone));
}

TEST_F(Output, ASetOfCodesIsSentInTheOrderOfItsRules) {
  Boot({"IF 1"});
  ActiveProfile().CopyIn(kMultiCodeRuleTable.first, Bytes{6, id_char::kCode128, 0, id_char::kCode128});
  ActiveProfile().Set(kMultiCodeRules, 1);
  const ZintSymbol anyLength{BARCODE_CODE128, "second code"};
  EXPECT_EQ(Read(anyLength), "");
  EXPECT_EQ(Read(kAbc123), "ABC123\rsecond code\r");

  ActiveProfile().Set(kCollectionWindow, 1);
  ActiveProfile().Set(kSendIncompleteSet, 1);
  ActiveProfile().Set(kWarnOfIncompleteSet, 1);
  ASSERT_TRUE(Scan(anyLength));
  EXPECT_EQ(Receive(12), "second code\r");
  EXPECT_TRUE(Heard(kErrorTone));
}

// The specimen zone of ICAO Doc 9303. A new scanner puts nothing between its lines: a NUL there would end the text
// for a serial host and type nothing on a keyboard.
TEST_F(Output, APassportZoneComesAsItsTwoLinesOneAfterTheOther) {
  constexpr double kDrawnHeight = 40, kPrintedHeight = 13;  // pixels of a digit
  const std::string upper = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
  const std::string lower = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";
  const Image zone = Photograph({DrawOcrText(IntgOcrFontIndex::OcrB, {upper, lower}, kDrawnHeight)},
                                {.moduleSize = kPrintedHeight / kDrawnHeight});
  Boot({"OCRNM 1"});
  ASSERT_TRUE(Scan(zone));
  EXPECT_EQ(Receive(), upper + lower + "\n");  // as the host's keyboard layout types it
  ASSERT_TRUE(bench.Set("IF 1"));
  ASSERT_TRUE(Scan(zone));
  EXPECT_EQ(Receive(), upper + lower + "\r");
}

TEST_F(Output, TheLogKeepsWhatTheHostHasNotGot) {
  Boot({"IF 1", "BTSTO 1"});
  for (const char* data : {"first of two", "second"}) EXPECT_EQ(ReadCode128(data), "");
  board.SetFlashFault(sim::FlashFault::Full);
  ReadCode128("no room");
  EXPECT_TRUE(Heard(kNotSentTone));
  board.SetFlashFault(sim::FlashFault::None);
  EXPECT_EQ(ReadFile("/data/barsz.txt"), "2");
  EXPECT_EQ(ReadCode128("QALP_HW_SH"), "number=2\r");

  ASSERT_TRUE(Scan({BARCODE_CODE128, "QALP_HW_SE"}));
  EXPECT_EQ(Receive(20), "first of two\rsecond\r");
  EXPECT_TRUE(WaitUntil([&] { return ReadFile("/data/bar.txt").empty(); }));
}

// A code stored while the log is about to go out goes with it, and is counted no more; one that comes too late stays
// and is counted.
TEST_F(Output, TheLogCountsNoCodeThatItHasSent) {
  Boot({"IF 1", "BTSTO 1"});
  EXPECT_EQ(ReadCode128("first"), "");
  const auto scanAndGoOn = [this](const std::string& data) {  // without waiting for the log
    const uint32_t readsBefore = KestroReadCount();
    board.camera.Show(Photograph(Encode({BARCODE_CODE128, data})));
    bench.Press();
    EXPECT_TRUE(WaitUntil([&] { return KestroReadCount() != readsBefore; })) << data;
    board.camera.ShowNothing();
    bench.Release();
  };
  scanAndGoOn("QALP_HW_SE");
  ASSERT_TRUE(WaitUntil(LogTransferIsDue));
  scanAndGoOn("second");  // in time to go with the log, unless the machine is slow
  bench.Settle();
  const std::string sent = Receive(6);
  const std::string kept = ReadFile("/data/bar.txt");
  EXPECT_EQ(sent + kept, "first\rsecond\r");
  const int left = kept.empty() ? 0 : 1;
  EXPECT_EQ(ReadCode128("QALP_HW_SH"), "number=" + std::to_string(left) + "\r");
  EXPECT_EQ(ReadCode128("third"), "");
  EXPECT_EQ(ReadCode128("QALP_HW_SH"), "number=" + std::to_string(left + 1) + "\r");
}

TEST_F(Output, TheLogOutlivesAFailedTransfer) {
  Boot({"IF 3", "BTSTO 1"});
  Read(kAbc123);
  board.hid.SetHostPresent(false);
  LogTransferStart();
  ASSERT_TRUE(WaitUntil([] { return !TaskExists(TaskKind::LogTransfer); }));
  EXPECT_EQ(ReadFile("/data/bar.txt"), "ABC123\r");
}

TEST_F(Output, SendsTheLastFrameAsAPicture) {
  constexpr size_t kFileSize = 308278;
  Boot({"IF 1"});
  Read(kAbc123);
  Send("\x02VN_RS1\x03");
  const std::string file = Receive(kFileSize);
  EXPECT_TRUE(file.starts_with("BM\x36\xB4\x04\0"s));
  EXPECT_GE(file.size(), kFileSize);
}

}  // namespace
}  // namespace kestro
