// The four host ports: switching between them, and hosts that misbehave.
#include <gmock/gmock.h>

#include "board/drivers.h"
#include "config/commands/table.h"
#include "devices/host_port.h"
#include "runtime/io_channel.h"
#include "support/scanner_fixture.h"

namespace kestro {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

const ZintSymbol kSymbol{BARCODE_CODE128, "ABC123"};

class HostPorts : public ScannerTest {
 protected:
  void ExpectAReadArrives() {
    ASSERT_TRUE(Scan(kSymbol));
    EXPECT_THAT(Receive(7), HasSubstr("ABC123"));
  }
};

TEST_F(HostPorts, SettingBarcodesSwitchThroughAllFour) {
  struct Step {
    const char* command;
    HostKind kind;
    const char* script;
  };
  Boot();
  for (const Step& step : {Step{"IF 1", HostKind::Rs232, port_driver::kUnloadGadget},
                           Step{"IF 2", HostKind::UsbSerial, port_driver::kLoadUsbSerial},
                           Step{"IF 3", HostKind::UsbPos, port_driver::kLoadPointOfSale},
                           Step{"IF 0", HostKind::UsbKeyboard, port_driver::kLoadKeyboard}}) {
    SCOPED_TRACE(step.command);
    board.TakeShellCommands();
    ASSERT_TRUE(ScanSettingBarcode(step.command));
    EXPECT_EQ(CurrentHostKind(), step.kind);
    EXPECT_THAT(board.TakeShellCommands(), Contains(step.script));
    EXPECT_EQ(board.rs232.IsOpen(), step.kind == HostKind::Rs232);
    ExpectAReadArrives();
  }
}

TEST_F(HostPorts, TheAnswerLeavesBeforeThePortChanges) {
  Boot({"IF 1"});
  for (const char* command : {"23BD 9600", "IF 2", "IF 3", "IF 1"}) EXPECT_THAT(Command(command), HasSubstr("\x06"));
  EXPECT_EQ(board.rs232.LineSettings().c_cflag & CBAUD, tcflag_t{B9600});
}

TEST_F(HostPorts, AFloodOfNoiseChangesNothing) {
  Boot({"IF 1"});
  const std::string settings = ReadFile("/data/nvram");
  Send(std::string(3000, 'x'));
  std::string answer;
  while (answer.empty()) {  // a command that joins the flood is dropped with it
    Send("\x02VN_TG\x03");
    bench.Pause(200ms);
    answer = Receive();
  }
  EXPECT_EQ(ReadFile("/data/nvram"), settings);
}

TEST_F(HostPorts, TheUsbSerialPortComesBackAfterAHangUp) {
  Boot({"IF 2"});
  board.usbSerial.HangUp();
  ExpectAReadArrives();

  const SharedDescriptor before = IoChannelDescriptor(UsbChannel());
  board.usbSerial.HangUp();
  ASSERT_TRUE(WaitUntil([&] {
    const SharedDescriptor now = IoChannelDescriptor(UsbChannel());
    return now && now != before;
  }));
  EXPECT_THAT(Command("GL 1"), HasSubstr("\x06"));
}

TEST_F(HostPorts, AVanishedUsbDeviceIsFoundAgain) {
  Boot({"IF 2"});
  board.RemoveDevice(port_driver::kUsbSerialPath);
  board.usbSerial.HangUp();
  ASSERT_TRUE(Scan(kSymbol));
  EXPECT_EQ(Receive(), "");

  board.RunShell(port_driver::kCreateUsbSerial);
  ASSERT_TRUE(WaitUntil([] { return IoChannelDescriptor(UsbChannel()) != nullptr; }));
  EXPECT_THAT(Command("GL 1"), HasSubstr("\x06"));
  ExpectAReadArrives();
}

TEST_F(HostPorts, TheKeyboardOutlivesItsHost) {
  Boot();
  ExpectAReadArrives();
  board.hid.SetHostPresent(false);
  ASSERT_TRUE(Scan(kSymbol));
  EXPECT_THAT(board.TakeShellCommands(), Contains(port_driver::kDisconnectUsb));
  board.hid.SetHostPresent(true);
  ExpectAReadArrives();
}

class DeafHost : public HostPorts, public ::testing::WithParamInterface<const char*> {};

TEST_P(DeafHost, DoesNotStopTheScanner) {
  Boot({GetParam()});
  hostReads = false;
  while (IoChannelWriteAll(HostChannel(), Bytes(1024, '.'))) continue;
  ASSERT_TRUE(Scan({BARCODE_CODE128, "LOST"}));
  EXPECT_FALSE(board.watchdog.HasRunOut());

  hostReads = true;
  ASSERT_TRUE(WaitUntil([&] { return IoChannelWriteAll(HostChannel(), AsBytes("!")); }));
  std::string backlog;
  ASSERT_TRUE(WaitUntil([&] { return (backlog += Receive()).ends_with('!'); }));
  ExpectAReadArrives();
}

INSTANTIATE_TEST_SUITE_P(SerialPorts, DeafHost, ::testing::Values("IF 1", "IF 2"));

// Every question that the command table answers, a few to a text as a host sends them.
std::vector<std::string> Questions() {
  constexpr size_t kLongestText = 64;
  std::vector<std::string> texts(1);
  const auto ask = [&](const std::string& question) {
    if (texts.back().size() + question.size() + 1 > kLongestText) texts.emplace_back();
    texts.back() += (texts.back().empty() ? "" : ";") + question;
  };
  for (const ConfigCommand& command : CommandTable()) {
    const std::string tag(command.tag);
    if (command.kind == CommandKind::Field || command.query) ask(tag + " ?");
    if (command.kind == CommandKind::Special && command.query) ask(tag);
  }
  return texts;
}

// A trigger session held by the key, and continuous scanning: a host that asks all it can still gets each read once.
class PollingHost : public HostPorts, public ::testing::WithParamInterface<std::string_view> {};

TEST_P(PollingHost, LosesNoRead) {
  constexpr size_t kTextsPerRead = 8;  // a held key is let go after some seconds
  const bool held = GetParam() == "WM 0";
  Boot({"IF 1", "SSTO 128", GetParam()});  // a code is sent once however long it is seen
  const std::vector<std::string> questions = Questions();
  uint32_t reads = 0;
  for (size_t first = 0; first < questions.size(); first += kTextsPerRead) {
    if (held) bench.Press();
    for (size_t i = first; i < std::min(first + kTextsPerRead, questions.size()); ++i) {
      EXPECT_THAT(Command(questions[i]), Not(HasSubstr("\x15"))) << questions[i];
    }
    Send(AsText(Bytes{3, 0xD5, 0, 8, 0x1F}));  // the trigger state, as a framed binary command
    EXPECT_EQ(Receive(7).size(), 7u);
    const std::string data = "READ" + std::to_string(++reads);
    board.camera.Show(Photograph(Encode({BARCODE_CODE128, data})));
    EXPECT_EQ(Receive(data.size() + 1), data + "\r") << "after " << questions[first];
    if (!held) WaitForFrames(10);  // a press gives one read, and the stream ends with it
    if (held) bench.Release();
    board.camera.ShowNothing();
    bench.Settle();
    EXPECT_EQ(Receive(), "");
    EXPECT_EQ(KestroReadCount(), reads);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PollingHost, ::testing::Values("WM 0", "WM 1"));

// The rest of a flood is discarded, and with it the text that it cut: its end, if it comes, does not complete it.
TEST_F(HostPorts, ACommandCutByTheDiscardDoesNotRun) {
  Boot({"IF 1", "ICDY 77"});
  Send(std::string(1016, 'Z') + "\x02ICDY 1" + std::string(100, 'Z'));
  bench.Pause(300ms);
  Send("5\x03");
  bench.Pause(300ms);
  EXPECT_EQ(Receive(), "");
  EXPECT_THAT(Command("ICDY ?"), HasSubstr("ICDY 77"));
}

// A binary value that no name of the field stands for is refused as the text would be, and the port stays.
TEST_F(HostPorts, AnInterfaceThatDoesNotExistIsRefused) {
  Boot({"IF 1"});
  for (const uint8_t value : {7, 9, 0x20}) {
    SCOPED_TRACE(value);
    Bytes frame{4, 0x41, 0, 8, value};
    frame.push_back(static_cast<uint8_t>(~(4 + 0x41 + 8 + value)));
    Send(AsText(frame));
    ASSERT_TRUE(WaitUntil([&] { return Journal().find("beep") != std::string::npos; }));
    bench.Settle();
    EXPECT_EQ(CurrentHostKind(), HostKind::Rs232);
    EXPECT_THAT(Command("IF ?"), HasSubstr("IF 1"));
    ForgetHistory();
  }
  ExpectAReadArrives();
}

// Outside the US group a postal code is read alone; one that would switch another off, or be switched off by it, is
// refused.
TEST_F(HostPorts, PostalCodesThatCannotBeReadTogetherAreRefused) {
  const struct {
    const char* first;
    const char* second;
    bool combine;
  } cases[] = {
      {"P2BR 1", "P2KI 1", false}, {"P2KI 1", "P2JA 1", false}, {"P2PO 1", "P2AU 1", false},
      {"P2CA 1", "P2P4 1", false}, {"P2PO 1", "P2PL 1", true},  {"P2IN 1", "P2P4 1", true},
  };
  Boot({"IF 1"});
  for (const auto& [first, second, combine] : cases) {
    SCOPED_TRACE(second);
    EXPECT_THAT(Command(first), HasSubstr("\x06"));
    EXPECT_THAT(Command(second), HasSubstr(combine ? "\x06" : "\x15"));
    const std::string tag = std::string(second).substr(0, 4);
    EXPECT_THAT(Command(tag + " ?"), HasSubstr(tag + (combine ? " 1" : " 0")));
    EXPECT_THAT(Command(std::string(first).substr(0, 4) + " 0;" + tag + " 0"), Not(HasSubstr("\x15")));
  }
  ASSERT_TRUE(bench.Set("P2BR 1"));
  EXPECT_FALSE(bench.Set("P2KI 1"));
  ASSERT_TRUE(Scan({.symbology = BARCODE_RM4SCC, .data = "LU178XE2B", .outputOptions = COMPLIANT_HEIGHT}));
  EXPECT_THAT(Receive(), HasSubstr("LU178XE2"));
}

}  // namespace
}  // namespace kestro
