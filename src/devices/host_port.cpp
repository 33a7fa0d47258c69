/*
 * Keeps the connection to the host in step with the settings, over RS-232 or one of three USB
 * functions. The profile is mapped to a host kind; when that differs from the running kind,
 * pending output is given time to finish, the old port is closed, and the new function is selected
 * and opened. Opening, closing and adjusting happen under one mutex, while the current kind and
 * channels are atomics that other threads read without it. A newly opened host channel holds its
 * output until it is resumed.
 */
#include "devices/host_port.h"

#include <atomic>
#include <mutex>

#include "base/console.h"
#include "devices/hid_port.h"
#include "devices/serial_port.h"
#include "devices/usb_port.h"
#include "runtime/error_log.h"
#include "runtime/io_channel.h"
#include "runtime/io_thread.h"
#include "runtime/task.h"
#include "settings/fields/host_port.h"

namespace kestro {
namespace {

constexpr int kLongestMessageWaitMs = 3000;
constexpr int kHostCollectionMs = 50;

// The hooks have neither a lock nor an atomic, so they must be installed before other threads can
// use the ports.
struct HostPorts {
  HostPortHooks hooks;
  std::mutex switching;  // held while ports are opened, closed or adjusted
  std::atomic<HostKind> kind = HostKind::None;
  std::atomic<GadgetMode> gadgetMode = GadgetMode::Unknown;
  std::atomic<bool> posInterfaceSeen = false;
  std::atomic<ChannelId> rs232Channel = kNoChannel;
  std::atomic<ChannelId> usbChannel = kNoChannel;
  std::atomic<ChannelId> hostChannel = kNoChannel;
  std::atomic<tcflag_t> rs232ControlBits = 0;
};
HostPorts ports;

HostKind HostKindOf(const SettingsProfile& profile) {
  // Sends the serial and keyboard interfaces over RS-232 instead; point of sale ignores it.
  const bool overRs232 = profile[kUsbOverRs232];
  switch (HostInterfaceOf(profile)) {
    case HostInterface::Rs232:
      return HostKind::Rs232;
    case HostInterface::UsbSerial:
      return overRs232 ? HostKind::Rs232 : HostKind::UsbSerial;
    case HostInterface::UsbKeyboard:
      return overRs232 ? HostKind::Rs232 : HostKind::UsbKeyboard;
    case HostInterface::UsbPointOfSale:
      return HostKind::UsbPos;
  }
  return HostKind::UsbKeyboard;
}

HostInterface InterfaceOf(HostKind kind) {
  if (kind == HostKind::Rs232) return HostInterface::Rs232;
  if (kind == HostKind::UsbSerial) return HostInterface::UsbSerial;
  return kind == HostKind::UsbPos ? HostInterface::UsbPointOfSale : HostInterface::UsbKeyboard;
}

GadgetMode GadgetModeOf(HostKind kind) {
  return kind == HostKind::Rs232 ? GadgetMode::None : kind == HostKind::UsbSerial ? GadgetMode::Acm : GadgetMode::Hid;
}

// All USB kinds share one slot, and so does None, whose slot is still empty before the first port
// opens.
std::atomic<ChannelId>& ChannelOf(HostKind kind) {
  return kind == HostKind::Rs232 ? ports.rs232Channel : ports.usbChannel;
}

void Select(HostKind kind) {
  ports.kind = kind;
  ports.gadgetMode = GadgetModeOf(kind);
  // Never cleared again, so it tells whether point of sale was selected at any time since the
  // start.
  if (kind == HostKind::UsbPos) ports.posInterfaceSeen = true;
  GadgetFunctionSelect(kind);
}

void Close(std::atomic<ChannelId>& port) {
  // The slot is emptied first, so that other threads stop finding the channel before it is drained
  // and removed.
  const ChannelId channel = port.exchange(kNoChannel);
  if (channel == kNoChannel) return;
  if (ports.hostChannel == channel) ports.hostChannel = kNoChannel;
  if (IoChannelType(channel) == ChannelType::Tty) TtyDrain(channel);
  IoChannelRemove(channel);
}

bool Rs232LineChanges() { return ports.rs232ControlBits != LineControlBits(Rs232SettingsFromProfile(ActiveProfile())); }

// Opens the line if it is closed, adjusts it if its control bits differ from the profile's, and
// otherwise leaves it alone.
bool Rs232Configure() {
  const SerialLineSettings settings = Rs232SettingsFromProfile(ActiveProfile());
  bool configured = true;
  if (ports.rs232Channel == kNoChannel) {
    ports.rs232Channel = TtyOpen(settings);
    configured = ports.rs232Channel != kNoChannel;
  } else if (Rs232LineChanges()) {
    configured = TtyReconfigure(ports.rs232Channel, settings);
  }
  ports.rs232ControlBits = LineControlBits(settings);
  if (!configured) FatalError("Error in configure RS232.\r\n");
  return configured;
}

bool Open(HostKind kind) {
  if (kind == HostKind::Rs232) return Rs232Configure();
  // A channel that is already open is kept without checking its type; HostPortConfigure has closed
  // it beforehand if the kind changed.
  if (ports.usbChannel == kNoChannel) {
    const ChannelType hidType = kind == HostKind::UsbPos ? ChannelType::HidPos : ChannelType::HidKeyboard;
    ports.usbChannel = kind == HostKind::UsbSerial ? AcmChannelOpen() : HidChannelOpen(hidType);
  }
  return ports.usbChannel != kNoChannel;
}

// A port that is already talking to the host is not held: that would drop what is on its way.
void HostChannelStates() {
  const ChannelId channel = ChannelOf(ports.kind);
  ports.hostChannel = channel;
  if (channel == kNoChannel) return;
  // Only a channel without a state yet is held; ResumeHostChannel releases it.
  if (IoChannelState(channel) == HostOutput::None) IoChannelSetState(channel, HostOutput::Held);
}

// The command that asked for the change is answered by the IO thread or through the message task.
void LetOutputFinish() {
  IoThreadAwaitPass();
  TaskAwaitEnd(TaskKind::Message, kLongestMessageWaitMs);
  TaskSleep(kHostCollectionMs);
}

}  // namespace

void InstallHooks(const HostPortHooks& hooks) { ports.hooks = hooks; }

const HostPortHooks& TheHostPortHooks() { return ports.hooks; }

HostKind HostKindFromProfile() { return HostKindOf(ActiveProfile()); }

GadgetMode GadgetModeFromProfile() { return GadgetModeOf(HostKindFromProfile()); }

HostKind CurrentHostKind() { return ports.kind; }

GadgetMode CurrentGadgetMode() { return ports.gadgetMode; }

// Returns a copy of the active profile that describes the port in use, which differs while a
// changed setting has not been applied.
SettingsProfile ProfileForCurrentPort() {
  SettingsProfile profile = ActiveProfile();
  if (const HostKind kind = ports.kind; kind != HostKind::None && kind != HostKindOf(profile)) {
    profile.Set(kHostInterface, static_cast<unsigned>(InterfaceOf(kind)));
    // Has to be cleared, or a running UsbSerial port would be read back from this profile as
    // Rs232.
    profile.Set(kUsbOverRs232, 0);
  }
  return profile;
}

bool PosInterfaceSeen() { return ports.posInterfaceSeen; }

ChannelId Rs232Channel() { return ports.rs232Channel; }

ChannelId UsbChannel() { return ports.usbChannel; }

ChannelId HostChannel() { return ports.hostChannel; }

// Selects the kind without opening a port. A later HostPortConfigure with the same settings then
// finds no change of kind and just opens it.
void HostPortPrepare() {
  const std::lock_guard lock(ports.switching);
  Select(HostKindFromProfile());
}

bool HostPortConfigure() {
  const bool lineChanges = ports.rs232Channel != kNoChannel && Rs232LineChanges();
  // The wait comes before the mutex is taken, so that other port operations are not blocked for
  // seconds.
  if (HostKindFromProfile() != ports.kind || lineChanges) LetOutputFinish();

  const std::lock_guard lock(ports.switching);
  // Worked out again, because the settings may have changed during the wait.
  const HostKind kind = HostKindFromProfile();
  if (kind != ports.kind) {
    Close(ChannelOf(ports.kind));
    // Only the USB kinds have a gadget function to unload. Going from UsbKeyboard to UsbPos
    // unloads it too, although both use the Hid mode.
    if (ports.kind != HostKind::Rs232 && ports.kind != HostKind::None) GadgetFunctionUnload();
    Select(kind);
  }
  const bool opened = Open(kind);
  HostChannelStates();
  return opened;
}

void ResumeHostChannel() {
  if (const ChannelId channel = ports.hostChannel; channel != kNoChannel) IoChannelResume(channel);
}

// Unlike HostPortConfigure, this also resumes the host channel, which may be the USB one if that
// is the current kind.
bool Rs232Reopen() {
  const std::lock_guard lock(ports.switching);
  Close(ports.rs232Channel);
  const bool opened = Rs232Configure();
  HostChannelStates();
  ResumeHostChannel();
  return opened;
}

void Rs232RestoreLine() {
  const auto line = ports.rs232Channel != kNoChannel ? IoChannelDescriptor(ports.rs232Channel) : nullptr;
  // Every flag outside the control bits is zero, which leaves the line without echo, line editing
  // or output processing.
  if (line) TheBoard().SetLineSettings(line->Get(), termios{.c_cflag = ports.rs232ControlBits});
}

void ErrorTextToHost(std::string_view text) {
  // Only the serial gadget can take plain text. With a HID gadget the text goes to RS-232 if that
  // is open, and otherwise to the debug output.
  const bool overUsb = ports.gadgetMode == GadgetMode::Acm && ports.usbChannel != kNoChannel;
  const ChannelId channel = overUsb ? ports.usbChannel : ports.rs232Channel;
  if (channel != kNoChannel) {
    IoChannelWriteAll(channel, AsBytes(text));
  } else {
    // The length is passed along because a string_view need not end in a zero byte.
    DebugPrint("%.*s", static_cast<int>(text.size()), text.data());
  }
}

}  // namespace kestro
