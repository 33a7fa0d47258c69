// The four host ports: switching between them, and hosts that misbehave.
#include <gmock/gmock.h>

#include "board/drivers.h"
#include "devices/host_port.h"
#include "runtime/io_channel.h"
#include "support/scanner_fixture.h"

namespace kestro {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;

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

}  // namespace
}  // namespace kestro
