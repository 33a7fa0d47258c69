// What reaches the host, and what the user hears when nothing does.
#include <gmock/gmock.h>

#include "devices/hid_port.h"
#include "frontend/symbology_id_char.h"
#include "output/barcode_log.h"
#include "output/keyboard/hid_keys.h"
#include "output/queue/messages.h"
#include "output/records.h"
#include "runtime/task.h"
#include "settings/custom_data.h"
#include "settings/fields/host_port.h"
#include "settings/fields/linear.h"
#include "settings/fields/messages.h"
#include "settings/fields/output_format.h"
#include "settings/fields/packet.h"
#include "settings/fields/scan.h"
#include "settings/fields/system.h"
#include "settings/fields/upc_ean.h"
#include "sim/picture.h"
#include "support/scanner_fixture.h"
#include "tools/ocr_cells/glyphs.h"

namespace kestro {
namespace {

using namespace std::literals;
using testing::HasSubstr;
using testing::Not;

// The tones are looked up as plain substrings of the journal. This one names no length, so a
// good-read beep of any duration matches it; the not-sent and error tones match only with their
// duration.
constexpr const char* kGoodReadTone = "beep 2700 Hz";
constexpr const char* kNotSentTone = "beep 2530 Hz 300 ms";
constexpr const char* kReportFailedTone = "beep 5000 Hz";
constexpr const char* kErrorTone = "beep 250 Hz 100 ms";

const ZintSymbol kAbc123{BARCODE_CODE128, "ABC123"};

// Data gets in by two ways: Read and ReadCode128 go through the camera and the decoder, while
// QueueBatch hands finished records straight to the output queue, so a test controls their number
// and bytes exactly.
class Output : public ScannerTest {
 protected:
  // A failed scan is recorded but does not stop the test. The result is empty when nothing reached
  // the host, which several tests expect.
  std::string Read(const ZintSymbol& symbol, const Shot& shot = {}) {
    EXPECT_TRUE(Scan(symbol, shot)) << symbol.data;
    return Receive();
  }
  std::string ReadCode128(const std::string& data) { return Read({BARCODE_CODE128, data}); }
  // Polls, because a tone may be logged after the data has arrived or failed to arrive. Tests that
  // expect no tone look at the journal directly, since waiting here for something absent would use
  // up the whole time-out.
  bool Heard(const char* tone) {
    return WaitUntil([&] { return Journal().find(tone) != std::string::npos; });
  }
  // All copies go in with one QueueResults call, so they are one batch and not as many separate
  // ones.
  static void QueueBatch(size_t size, std::string_view data) {
    DecodeResult record{.symbologyCode = SymbologyCode::QrCode, .symbologyLetter = 's'};
    record.data.Assign(AsBytes(data));
    QueueResults(std::vector(size, record));
  }
};

// Builds the 64 bytes of one report: two bytes of 2, the data length, the data from byte 3 padded
// with NULs up to byte 60, then the symbology, a NUL and the flag for more to come. The data must
// not exceed 58 bytes, or resize would cut it while the length byte still counted it all.
std::string PointOfSaleReport(const std::string& data, char symbology, bool more) {
  std::string report = "\x02\x02"s + static_cast<char>(data.size()) + data;
  report.resize(61);
  return report + symbology + '\0' + static_cast<char>(more);
}

TEST_F(Output, OneSymbolOnAllFourInterfaces) {
  Boot();
  EXPECT_EQ(Read(kAbc123), "ABC123\n");
  Bytes modifiersAndKeys;
  // Of each report only the modifier byte and the first key are kept. A capital takes four reports
  // (Shift down, key down, key up, Shift up) and a digit or Enter two, so with the empty first one
  // there are 1 + 3 * 4 + 4 * 2 = 21.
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
  // 35 is the code of # and 10 is a line feed. The prefix stands before the AIM identifier, and
  // the second suffix follows the CR.
  EXPECT_EQ(Read(kAbc123), "#]C0ABC123\r\n");
  ASSERT_TRUE(bench.Set("AIM 0;PFIX1 0;SFIX2 0;PACK 1"));
  // 0x0B counts the 11 bytes from 0xEE to the CR. The last byte is the complement of the sum of
  // all before it: 868 is 0x64 in its low byte, and its complement is 0x9B. The octal \377 ends
  // after three digits, where a hex escape would swallow the ABC after it.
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
  // The rule applies only to data of the right length: five characters lose their first, and the
  // four of the next read go out unchanged.
  EXPECT_EQ(ReadCode128("ABCDE"), "BCDE\r");
  EXPECT_EQ(ReadCode128("ABCD"), "ABCD\r");
}

TEST_F(Output, SymbologyOptionsActOnceWhicheverEngineReads) {
  Boot({"IF 1", "UATC 0", "39TS 1", "DECX 0"});
  for (const char* engine : {"DEC 1", "DEC 4"}) {
    ASSERT_TRUE(bench.Set(engine));
    // Zint adds the check digit 2 to these 11 digits, and UATC 0 takes it off again. Were the
    // option applied both in the engine and afterwards, a digit of the data would go too, and the
    // Code 39 below would come with doubled asterisks.
    EXPECT_EQ(Read({BARCODE_UPCA, "03600029145"}), "03600029145\r") << engine;
    EXPECT_EQ(Read({BARCODE_CODE39, "ABC"}), "*ABC*\r") << engine;
  }
}

// An EAN-13 coupon beside its GS1-128 coupon code; in the second picture a GS separates two fields of the code.
const std::string kCoupon = KESTRO_PICTURES "/coupon-ean13-99-gs1-8110.png";
const std::string kCouponWithGs = KESTRO_PICTURES "/coupon-ean13-99-gs1-8110-with-gs.png";

TEST_F(Output, ACouponComesWithItsCouponCodeAndOtherGs1128Alone) {
  Boot({"DECWIN 0"});
  for (const char* pairing : {"COUPON 1", "COUPON 0;99ON 1"}) {
    ASSERT_TRUE(bench.Set(pairing));
    ASSERT_TRUE(Scan(LoadScene(kCoupon))) << pairing;
    EXPECT_EQ(Receive(), "9912345678909811010614141654321\n") << pairing;
    // With either pairing on, an ordinary GS1-128 must still be sent at once, without an EAN-13
    // beside it.
    EXPECT_EQ(Read({.symbology = BARCODE_GS1_128, .data = "[01]09501101530003"}, {.moduleSize = 2}),
              "0109501101530003\n")
        << pairing;
  }
}

TEST_F(Output, ACouponCodeIsMarkedAsGs1128) {
  Boot({"IF 1", "99ON 1", "DECWIN 0", "UCON 1"});
  ASSERT_TRUE(Scan(LoadScene(kCouponWithGs)));
  // The escape \035 is the GS and ends after three octal digits, so 9012 is data. With
  // kLinkedPartKeepsGs off, the same picture gives the two fields run together.
  EXPECT_EQ(Receive(), "9912345678909]C18110106141416\0359012\r");
  ActiveProfile().Set(kLinkedPartKeepsGs, 0);
  ASSERT_TRUE(Scan(LoadScene(kCouponWithGs)));
  EXPECT_EQ(Receive(), "9912345678909]C181101061414169012\r");
}

TEST_F(Output, AnAddOnShowsInTheIdentifiersOnlyWhereTheSettingsSayItMay) {
  // Zint appends the check digit 4 to the 12 digits, so the data is 9780201379624 followed by the
  // add-on 54495.
  const ZintSymbol book{BARCODE_EANX, "978020137962+54495"};
  Boot({"IF 1", "E3C5 1", "AIM 1"});
  EXPECT_EQ(Read(book), "]E0978020137962454495\r");
  ActiveProfile().Set(kAddOnKeepsIdentifier, 1);
  EXPECT_EQ(Read(book), "]E3978020137962454495\r");
  ASSERT_TRUE(bench.Set("AIM 0"));
  // The same flag governs the letter: A while the add-on keeps its identifier, M once the flag is
  // cleared, just as the AIM identifier changes between ]E3 and ]E0.
  ActiveProfile().Set(kSymbologyLetterInData, 1);
  EXPECT_EQ(Read(book), "A978020137962454495\r");
  ActiveProfile().Set(kAddOnKeepsIdentifier, 0);
  EXPECT_EQ(Read(book), "M978020137962454495\r");
}

TEST_F(Output, LongPacketsTakeSeveralReports) {
  Boot({"IF 3"});
  const std::string full(56, 'x');
  // 119 characters and the CR make 120 bytes, which go as 56 + 56 + 8. Only the last report has
  // the flag for more cleared.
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
    // The view carries its length, so the NULs in the data do not cut it short.
    QueueBatch(1, data);
    EXPECT_EQ(Receive(data.size() + 1), data + "\r") << serial;
  }
}

TEST_F(Output, KeyboardSettingsMayUseTheRs232Port) {
  Boot({"RAWCMD 117816"});
  ASSERT_TRUE(ActiveProfile()[kUsbOverRs232]);
  // The CR at the end shows that the data took the serial path; typed on the keyboard it would end
  // in a line feed.
  EXPECT_EQ(Read(kAbc123), "ABC123\r");
}

TEST_F(Output, CapsLockDoesNotChangeWhatArrives) {
  Boot();
  board.hid.HostTapsKey(output::usage::kCapsLock);
  // The scanner learns of the lock only from the LED report that the host sends back. Scanning
  // before it has arrived would not test the lock at all.
  ASSERT_TRUE(WaitUntil([] { return KeyboardLedReport() == output::kCapsLockLed; }));
  for (const char* setting : {"KBDALT 0", "KBDALT 1"}) {
    ASSERT_TRUE(bench.Set(setting));
    EXPECT_EQ(ReadCode128("Mixed"), "Mixed\n") << setting;
  }
  // A serial host has no Caps Lock, so the lock still on at the keyboard must not invert the case
  // here.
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
  // The good-read tone depends on delivery, not on decoding: the symbol was read, yet only the
  // not-sent tone may sound.
  EXPECT_THAT(Journal(), Not(HasSubstr(kGoodReadTone)));
  board.hid.SetHostPresent(true);
  // Only the new read arrives; the one that was lost is not delivered late.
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
  // At half a second each, these 200 characters keep the output busy for about 100 seconds, so
  // nothing queued behind them can leave during the test.
  QueueBatch(1, std::string(200, 'x'));
  QueueBatch(50, "waits");
  // Fifty records still fit behind the one being sent, and the next one does not. The journal is
  // read at once, so the error tone has to be logged before QueueResults returns.
  EXPECT_THAT(Journal(), Not(HasSubstr(kErrorTone)));
  QueueBatch(1, "dropped");
  EXPECT_THAT(Journal(), HasSubstr(kErrorTone));
}

TEST_F(Output, ASetOfCodesIsSentInTheOrderOfItsRules) {
  Boot({"IF 1"});
  ActiveProfile().CopyIn(kMultiCodeRuleTable.first, Bytes{6, id_char::kCode128, 0, id_char::kCode128});
  ActiveProfile().Set(kMultiCodeRules, 1);
  const ZintSymbol anyLength{BARCODE_CODE128, "second code"};
  // The set still lacks a code, so nothing is sent. The next scan completes it, and both go out in
  // the order of the rules, although they were scanned the other way round.
  EXPECT_EQ(Read(anyLength), "");
  EXPECT_EQ(Read(kAbc123), "ABC123\rsecond code\r");

  ActiveProfile().Set(kCollectionWindow, 1);
  ActiveProfile().Set(kSendIncompleteSet, 1);
  ActiveProfile().Set(kWarnOfIncompleteSet, 1);
  // Nothing completes the set this time. It goes out when the collection window has run out, so
  // the test asks for the 12 bytes by their count and then expects the warning tone.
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
  // The text is drawn 40 pixels high and photographed at a scale of 13 / 40 = 0.325.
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
  // With BTSTO 1 a read goes to the log in flash and the host gets nothing, hence the empty
  // results.
  for (const char* data : {"first of two", "second"}) EXPECT_EQ(ReadCode128(data), "");
  board.SetFlashFault(sim::FlashFault::Full);
  ReadCode128("no room");
  EXPECT_TRUE(Heard(kNotSentTone));
  board.SetFlashFault(sim::FlashFault::None);
  // The code that found no room must not be counted, so the count stays at 2.
  EXPECT_EQ(ReadFile("/data/barsz.txt"), "2");
  EXPECT_EQ(ReadCode128("QALP_HW_SH"), "number=2\r");

  ASSERT_TRUE(Scan({BARCODE_CODE128, "QALP_HW_SE"}));
  EXPECT_EQ(Receive(20), "first of two\rsecond\r");
  // The log is emptied only after its bytes have gone out, so the file may still be full when the
  // host already has them.
  EXPECT_TRUE(WaitUntil([&] { return ReadFile("/data/bar.txt").empty(); }));
}

// A code stored while the log is about to go out goes with it, and is counted no more; one that comes too late stays
// and is counted.
TEST_F(Output, TheLogCountsNoCodeThatItHasSent) {
  Boot({"IF 1", "BTSTO 1"});
  EXPECT_EQ(ReadCode128("first"), "");
  const auto scanAndGoOn = [this](const std::string& data) {  // without waiting for the log
    // The count is taken before the symbol is shown; taken later, it could already include the
    // read, and the wait would never see it change.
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
  // Two outcomes are right: both codes were sent and the file is empty, or only the first was sent
  // and the second is still in the file. In either case the two parts join to the same text, with
  // nothing lost or sent twice.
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
  // The file proves something only once the transfer has tried and given up; before that it would
  // hold the code in any case.
  ASSERT_TRUE(WaitUntil([] { return !TaskExists(TaskKind::LogTransfer); }));
  EXPECT_EQ(ReadFile("/data/bar.txt"), "ABC123\r");
}

TEST_F(Output, SendsTheLastFrameAsAPicture) {
  constexpr size_t kFileSize = 308278;
  Boot({"IF 1"});
  Read(kAbc123);
  Send("\x02VN_RS1\x03");
  const std::string file = Receive(kFileSize);
  // A BMP file starts with BM and its size, lowest byte first: 0x0004B436 is 308278. The s suffix
  // keeps the NUL in the text compared.
  EXPECT_TRUE(file.starts_with("BM\x36\xB4\x04\0"s));
  EXPECT_GE(file.size(), kFileSize);
}

// What a host receives on each port: on the point-of-sale port, the data of the report.
struct Arrivals {
  std::string rs232, usbSerial, keyboard, pointOfSale;
};

// One row of the table: the settings changed for this step alone, the record to send, and what
// each port must then deliver.
struct PacketStep {
  const char* name;
  Choices settings;
  DecodeResult record;
  Arrivals arrivals;
};

// One record through each step of the packet that changes its bytes, on each of the four ports. The keyboard types
// control characters as Ctrl keys, so that its host gets them as the serial hosts do, and Enter as a line feed.
TEST_F(Output, EveryStepReachesEveryInterface) {
  using enum SymbologyCode;
  using namespace modifier;
  const DecodeResult abc = Symbol(Code128, "ABC");
  const DecodeResult upcA = Symbol(UpcEan, "036000291452", kUpcA);
  const DecodeResult book = Symbol(UpcEan, "9780201379624", kEan13 | kAddOn5, "54495");
  const DecodeResult coupon = Symbol(UpcEan, "9912345678909", kEan13 | kLinkedPart, "8110\03512");
  // The block check is the XOR of the packet: A, B, C and CR give 0x4D, an M, on RS-232, while the
  // other ports carry a NUL there. The keyboard types high bytes as Windows-1252 characters, so
  // 0x95 arrives as U+2022, and 0x8D, which has none, is missing. The high byte escape turns 0xF1
  // of the data into 0xFE, 0x0F, 0x01 but leaves the prefix 0xF0 alone.
  const PacketStep steps[] = {
      {"none", {}, abc, {"ABC\r", "ABC\r", "ABC\n", "ABC\r"}},
      {"LF as CR", {kLfAsCr}, Symbol(Code128, "A\nB"), {"A\rB\r", "A\rB\r", "A\nB\n", "A\rB\r"}},
      {"check digit",
       {{kUpcASendCheck, 0}},
       upcA,
       {"03600029145\r", "03600029145\r", "03600029145\n", "03600029145\r"}},
      {"coupon code",
       {kCouponCode, {kLinkedPartKeepsGs, 0}},
       coupon,
       {"9912345678909]C1811012\r", "9912345678909]C1811012\r", "9912345678909]C1811012\n",
        "9912345678909]C1811012\r"}},
      {"symbology letter",
       {kSymbologyLetterInData},
       book,
       {"M978020137962454495\r", "M978020137962454495\r", "M978020137962454495\n", "M978020137962454495\r"}},
      {"key names", {kKeyNames, {kPrefix1, '<'}}, Symbol(Code128, "ENTER"), {"\r", "\r", "\n", "\r"}},
      {"format table",
       {{kFormatTable, "\0\x80\x02\x81\x83"s}},
       Symbol(Code128, "ABCDEFGH"),
       {"ABC", "ABC", "ABC", "ABC"}},
      {"identifier and length",
       {kIdAndLengthInData},
       abc,
       {"083,0003,ABC\r", "083,0003,ABC\r", "083,0003,ABC\n", "083,0003,ABC\r"}},
      {"byte escape",
       {kEscapeDataBytes},
       Symbol(Code128, "A\2B"),
       {"A\37602B\r", "A\37602B\r", "A\u00FE02B\n", "A\37602B\r"}},
      {"packet type",
       {kPacketTypeBytes},
       book,
       {"978020137962454495\r", "\1$978020137962454495\r", "\1$978020137962454495\n", "978020137962454495\r"}},
      {"prefix and AIM", {kAimIdentifier, {kPrefix1, '#'}}, abc, {"#]C0ABC\r", "#]C0ABC\r", "#]C0ABC\n", "#]C0ABC\r"}},
      {"coupon code identifier",
       {kCouponCode},
       Symbol(Code128, "8110", kGs1),
       {"]C18110\r", "]C18110\r", "]C18110\n", "]C18110\r"}},
      {"removal",
       {{kRemoveLeadingCount, 2}, {kRemoveTrailingCount, 3}},
       Symbol(Code128, "ABCDEFGH"),
       {"CDE\r", "CDE\r", "CDE\n", "CDE\r"}},
      {"case", {kLowerCase}, Symbol(Code128, "aB1"), {"ab1\r", "ab1\r", "ab1\n", "ab1\r"}},
      {"trailer", {kTerminatorTab, kTerminatorLf}, abc, {"ABC\t\r\n", "ABC\t\r\n", "ABC\t\n\n", "ABC\t\r\n"}},
      {"STX and ETX", {kStxEtxFraming}, abc, {"\2ABC\r\3", "\2ABC\r\3", "\2ABC\n\3", "\2ABC\r\3"}},
      {"block check", {kBlockCheck}, abc, {"ABC\rM", "ABC\r\0"s, "ABC\n\0"s, "ABC\r\0"s}},
      {"CRC", {kPacketCrc}, Symbol(Code128, "A"), {"A\r\x95\xF1", "A\r\x95\xF1", "A\n\u2022\u00F1", "A\r\x95\xF1"}},
      {"DLE", {kDleStuffing}, Symbol(Code128, "A\tB"), {"A\x10\tB\r", "A\x10\tB\r", "A\x10\tB\n", "A\x10\tB\r"}},
      {"insertion", {{kInsertPositionLow, 3}, {kInsertCharacter, '-'}}, abc, {"AB-C\r", "AB-C\r", "AB-C\n", "AB-C\r"}},
      {"case inversion", {kInvertPacketCase, {kPrefix1, 'x'}}, abc, {"Xabc\r", "Xabc\r", "Xabc\n", "Xabc\r"}},
      {"special trailer",
       {kInterfaceOverrides, {kSpecialFraming, 6}},
       abc,
       {"ABC\r\3%\x8D", "ABC\r\3%\x8D", "ABC\n\3%", "ABC\r\3%\x8D"}},
      {"high byte escape",
       {kEscapeHighPacketBytes, {kPrefix1, 0xF0}},
       Symbol(Code128, "A\xF1"),
       {"\360A\361\r", "\360A\376\17\1\r", "\u00F0A\u00FE\17\1\n", "\360A\376\17\1\r"}},
      {"scan codes",
       {kScanCodeLine},
       Symbol(Code128, "A1"),
       {"\x2A\x10\x90\xAA\x2A\x02\x82\xAA\x1C\x9C", "A1\r", "A1\n", "A1\r"}},
  };
  const struct {
    const char* command;
    // A pointer to member picks the column of Arrivals that belongs to the port.
    std::string Arrivals::* expected;
  } interfaces[] = {{"IF 1", &Arrivals::rs232},
                    {"IF 2", &Arrivals::usbSerial},
                    {"IF 0", &Arrivals::keyboard},
                    {"IF 3", &Arrivals::pointOfSale}};

  Boot({"KBDCSN 1"});
  for (const auto& [command, expected] : interfaces) {
    ASSERT_TRUE(bench.Set(command));
    // Copied after the port is chosen, so that restoring it after each step undoes the settings of
    // the step but not the choice of port.
    const SettingsProfile unchanged = ActiveProfile();
    for (const PacketStep& step : steps) {
      for (const Choice& setting : step.settings) {
        ActiveProfile().Set(setting.field, setting.value);
        // The text goes in after the value, from the same byte on, which lets a row set a field of
        // several bytes such as the format table.
        ActiveProfile().CopyIn(setting.field.byte, AsBytes(setting.text));
      }
      QueueResults(std::vector{step.record});
      bench.Settle();
      std::string arrived = Receive();
      const bool isReport = command == "IF 3"sv && arrived.size() == sim::HidPort::kPointOfSaleReportSize;
      // Takes the data out of a single report by its length byte; the cast keeps a length above
      // 127 from turning negative. Anything but exactly one report is compared as it came, and so
      // fails visibly.
      if (isReport) arrived = arrived.substr(3, static_cast<uint8_t>(arrived[2]));
      EXPECT_EQ(arrived, step.arrivals.*expected) << step.name << ", " << command;
      ActiveProfile() = unchanged;
    }
  }
}

}  // namespace
}  // namespace kestro
