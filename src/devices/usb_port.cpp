#include "devices/usb_port.h"

#include <mutex>

#include "board/drivers.h"
#include "runtime/task.h"
#include "runtime/timer.h"

namespace kestro {
namespace {

namespace driver = port_driver;

constexpr int kDevicePolls = 102;
constexpr int kDevicePollMs = 10;
constexpr int kPauseBeforeUnloadMs = 200;
constexpr int kReopenRetryMs = 500;

struct LostDevice {
  std::recursive_mutex mutex;
  TimerId retryTimer = kNoTimer;
};
LostDevice lost;

void AwaitDevice(std::string_view path) {
  for (int i = 0; i < kDevicePolls && !ExistsOnBoard(path); ++i) TaskSleep(kDevicePollMs);
}

}  // namespace

void GadgetFunctionSelect(HostKind kind) {
  Board& board = TheBoard();
  if (kind == HostKind::UsbSerial) {
    if (!ExistsOnBoard(driver::kUsbSerialPath)) board.RunShell(driver::kCreateUsbSerial);
    board.RunShell(driver::kLoadUsbSerial);
    AwaitDevice(driver::kUsbSerialPath);
  } else if ((kind == HostKind::UsbKeyboard || kind == HostKind::UsbPos) && !ExistsOnBoard(driver::kHidPath)) {
    board.RunShell(kind == HostKind::UsbPos ? driver::kLoadPointOfSale : driver::kLoadKeyboard);
    AwaitDevice(driver::kHidPath);
  }
}

void GadgetFunctionUnload() {
  TaskSleep(kPauseBeforeUnloadMs);
  TheBoard().RunShell(driver::kUnloadGadget);
}

void UsbPortReopen(ChannelId channel, ChannelType type, DeviceOpener open) {
  const std::lock_guard lock(lost.mutex);
  if (IoChannelType(channel) != type) return;
  IoChannelSetDescriptor(channel, {});
  BoardDescriptor device = open();
  if (!device) return UsbPortReopenLater(channel, type, open);
  TimerStop(lost.retryTimer);
  IoChannelSetDescriptor(channel, std::move(device));
}

void UsbPortReopenLater(ChannelId channel, ChannelType type, DeviceOpener open) {
  const std::lock_guard lock(lost.mutex);
  if (IoChannelType(channel) != type) return;
  IoChannelSetDescriptor(channel, {});
  TimerDelete(lost.retryTimer);
  lost.retryTimer = TimerCreate(TimerKind::OneShot, [=] {
    if (!IoChannelDescriptor(channel)) UsbPortReopen(channel, type, open);
  });
  TimerStart(lost.retryTimer, kReopenRetryMs);
}

}  // namespace kestro
