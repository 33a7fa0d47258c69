// What a USB host sends to the HID gadget: output reports of any size, to the keyboard (its LED report) or to the
// point-of-sale device (commands). Afterwards the point-of-sale device must answer a command.
#include <cstdlib>

#include "board/drivers.h"
#include "devices/hid_port.h"
#include "fuzz/app/forgeries.h"
#include "fuzz/app/idle_scanner.h"
#include "runtime/io_channel.h"
#include "runtime/task.h"
#include "sim/simulated_board.h"

namespace kestro {
namespace {

constexpr uint8_t kCommandReport = 2;

struct Gadget {
  sim::HidPort& host;
  ChannelId channel;

  // What the IO thread does when the gadget is readable.
  void Send(ByteView report) {
    host.HostSend(report);
    for (const PolledChannel& polled : IoChannelsPolled()) {
      if (polled.channel == channel) polled.read(channel);
    }
  }
};

// A host sends no report of no bytes: the gadget would read that as a lost connection.
void AnyReport(Choices& choices, Gadget& gadget) {
  const ByteView report = choices.Take(1 + choices.Below(80));
  if (!report.empty()) gadget.Send(report);
}

void CommandReport(Choices& choices, Gadget& gadget) {
  const std::string command = "\2" + ForgeCommand(choices) + "\3";
  Bytes report(sim::HidPort::kPointOfSaleReportSize);
  report[0] = kCommandReport;
  report[2] = static_cast<uint8_t>(choices.OneIn(8) ? choices.Below(256) : command.size());
  std::copy_n(command.begin(), std::min<size_t>(command.size(), report.size() - 3), report.begin() + 3);
  gadget.Send(report);
}

void LedReport(Choices& choices, Gadget& gadget) {
  const uint8_t leds = static_cast<uint8_t>(choices.Below(256));
  gadget.Send(Bytes{leds});
  if (IoChannelType(gadget.channel) == ChannelType::HidKeyboard && KeyboardLedReport() != leds) std::abort();
}

void Probe(Gadget& gadget) {
  const std::string probe = "\2WM ?\3";
  Bytes report(sim::HidPort::kPointOfSaleReportSize);
  report[0] = kCommandReport;
  report[2] = static_cast<uint8_t>(probe.size());
  std::ranges::copy(probe, report.begin() + 3);
  gadget.host.HostReceive();
  gadget.Send(report);
  while (TaskCount() > 0) TaskSleep(1);
  if (gadget.host.HostReceive().find("WM ") == std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr std::array kActions = {AnyReport, CommandReport, LedReport};
  const IdleScanner scanner;
  static const bool served = (ServeHostInputHere(), true);
  (void)served;
  Choices choices({data, size});
  const bool pointOfSale = choices.OneIn(2);
  sim::SimulatedBoard& board = scanner.TheSimulatedBoard();
  board.RunShell(pointOfSale ? port_driver::kLoadPointOfSale : port_driver::kLoadKeyboard);
  Gadget gadget{.host = board.hid,
                .channel = HidChannelOpen(pointOfSale ? ChannelType::HidPos : ChannelType::HidKeyboard)};
  if (gadget.channel == kNoChannel) std::abort();
  while (choices.Any()) choices.Among(kActions)(choices, gadget);
  if (pointOfSale) Probe(gadget);
  IoChannelRemove(gadget.channel);
  return 0;
}

}  // namespace kestro
