/*
 * Carries data between the host and the HID device, either as keyboard reports or as 64-byte
 * point-of-sale reports. One channel type decides the path: keyboard input updates the lights,
 * while point-of-sale input is unpacked into a command and passed to the installed hook. Outgoing
 * text is typed through a hook or cut into reports. A failed keyboard write replugs the device,
 * whereas a failed read schedules a reopening.
 */
#include "devices/hid_port.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "board/drivers.h"
#include "devices/host_port.h"
#include "devices/usb_port.h"
#include "runtime/task.h"

namespace kestro {
namespace {

constexpr int kUnpluggedMs = 200;
constexpr int kEnumerationMs = 600;

// Answers and other texts.
constexpr HidPosLayout kTextReport{.blank = {0x04}, .countOffset = 1, .dataOffset = 2, .dataCapacity = 52};

// The host's output report that carries a command.
constexpr uint8_t kCommandReportId = 2;
constexpr size_t kCommandCountOffset = 2;
constexpr size_t kCommandOffset = 3;

struct HidHost {
  std::atomic<uint8_t> ledReport = 0;
  std::atomic<bool> present = false;
};
HidHost host;

BoardDescriptor OpenHidDevice() { return OpenOnBoard(port_driver::kHidPath, O_RDWR | O_NONBLOCK); }

void HidChannelRead(ChannelId channel) {
  const ChannelType type = IoChannelType(channel);
  const auto device = IoChannelDescriptor(channel);
  if (!device) return;
  HidPosReport report;
  const ssize_t size = TheBoard().Read(device->Get(), report);
  // The device is non-blocking, so having nothing to read is normal. End of file and other errors
  // mean that the connection is gone.
  if (size < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (size <= 0) return UsbPortReopenLater(channel, type, OpenHidDevice);

  if (type == ChannelType::HidKeyboard) {
    host.ledReport = report[0];
  } else if (const ByteView command = CommandOfPosReport(std::span(report).first(size)); !command.empty()) {
    // The command is a view into the local report, so its bytes are gone once this function
    // returns.
    TheHostPortHooks().hostInput(channel, command, FrameEnd::Pause);
  }
}

// For point of sale the answer is all or nothing: -1 even if some reports went out before one
// failed.
int HidChannelWrite(ChannelId channel, ByteView text) {
  if (IoChannelType(channel) == ChannelType::HidKeyboard) return TheHostPortHooks().typeText(channel, text);
  return HidPosWriteReports(channel, kTextReport, text) ? static_cast<int>(text.size()) : -1;
}

bool WriteWhole(ChannelId channel, ByteView report) { return IoChannelWriteRaw(channel, report) == std::ssize(report); }

void Replug(ChannelId channel) {
  // A kill between the two shell commands would leave the device disconnected from the host.
  const KillShield shield;
  // The descriptor is dropped before the device disappears; until the reopening, reads on this
  // channel find none and return.
  IoChannelSetDescriptor(channel, {});
  TheBoard().RunShell(port_driver::kDisconnectUsb);
  TaskSleep(kUnpluggedMs);
  TheBoard().RunShell(port_driver::kConnectUsb);
  TaskSleep(kEnumerationMs);
  UsbPortReopen(channel, ChannelType::HidKeyboard, OpenHidDevice);
}

}  // namespace

// Only a full 64-byte report with the right id counts. The host's count is limited to the 61 bytes
// after the header, so a count of 70 yields 61 bytes.
ByteView CommandOfPosReport(ByteView report) {
  if (report.size() != HidPosReport().size() || report[0] != kCommandReportId) return {};
  const ByteView room = report.subspan(kCommandOffset);
  return room.first(std::min<size_t>(report[kCommandCountOffset], room.size()));
}

ChannelId HidChannelOpen(ChannelType type) {
  BoardDescriptor device = OpenHidDevice();
  if (!device) return kNoChannel;
  const ChannelId channel = IoChannelAdd(type, std::move(device), {.read = HidChannelRead, .write = HidChannelWrite});
  host.present = false;
  host.ledReport = 0;  // the lights of an earlier connection say nothing about this host
  if (channel != kNoChannel) TheHostPortHooks().hidPortOpened(channel);
  return channel;
}

uint8_t KeyboardLedReport() { return host.ledReport; }

bool HidHostPresent() { return host.present; }

void SetHidHostPresent(bool present) { host.present = present; }

bool HidWriteReport(ChannelId channel, ByteView report) {
  if (IoChannelType(channel) != ChannelType::HidKeyboard) return false;
  if (WriteWhole(channel, report)) return true;
  Replug(channel);
  // Replugging sleeps for 800 ms in all, during which the channel can change, so its type is
  // checked again.
  return IoChannelType(channel) == ChannelType::HidKeyboard && WriteWhole(channel, report);
}

// With room for 52 bytes, 120 bytes go out as 52, 52 and 16, and the last byte of the reports is
// 1, 1 and 0. A layout needs a capacity above zero, or the loop would not advance, and its data
// must end before the last byte, which is overwritten.
bool HidPosWriteReports(ChannelId channel, const HidPosLayout& layout, ByteView data) {
  while (!data.empty()) {
    const size_t count = std::min(data.size(), layout.dataCapacity);
    HidPosReport report = layout.blank;
    report[layout.countOffset] = static_cast<uint8_t>(count);
    std::ranges::copy(data.first(count), report.begin() + layout.dataOffset);
    data = data.subspan(count);
    report.back() = !data.empty();
    if (!WriteWhole(channel, report)) return false;
  }
  return true;
}

}  // namespace kestro
