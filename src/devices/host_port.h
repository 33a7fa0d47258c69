// The port to the host: which of the four it is, loading its USB function, opening it and switching to another.
#pragma once

#include <string_view>

#include "base/bytes.h"
#include "runtime/channel_id.h"
#include "settings/profile.h"

namespace kestro {

enum class HostKind { None, UsbKeyboard, UsbPos, UsbSerial, Rs232 };
// The USB function that is loaded.
enum class GadgetMode { None = 0, Hid = 4, Acm = 6, Unknown = 999 };

// How a frame of host input ended: at a pause, or at the size limit, where what followed it was discarded.
enum class FrameEnd { Pause, Discard };

struct HostPortHooks {
  // In the IO thread: one frame of serial input (never empty, at most 1023 bytes) or the command bytes of one
  // point-of-sale output report. The answer goes to `channel`.
  void (*hostInput)(ChannelId channel, ByteView frame, FrameEnd end) = [](ChannelId, ByteView, FrameEnd) {};
  // A HID port of either kind was opened.
  void (*hidPortOpened)(ChannelId channel) = [](ChannelId) {};
  // The write handler of the keyboard channel: the number of bytes taken, or -1.
  int (*typeText)(ChannelId channel, ByteView text) = [](ChannelId, ByteView) { return -1; };
};
void InstallHooks(const HostPortHooks& hooks);
const HostPortHooks& TheHostPortHooks();

// What the settings ask for.
HostKind HostKindFromProfile();
GadgetMode GadgetModeFromProfile();

// What is in force.
HostKind CurrentHostKind();
GadgetMode CurrentGadgetMode();
// A copy of the live profile that names the port in force. The live one names another while a change of port is being
// saved, and after that save has failed.
SettingsProfile ProfileForCurrentPort();
// The point-of-sale interface has been selected at some time since start-up.
bool PosInterfaceSeen();

// kNoChannel while closed. The USB channel is the serial or the HID port; the host channel is the one opened last.
ChannelId Rs232Channel();
ChannelId UsbChannel();
ChannelId HostChannel();

// At start-up: loads the USB function that the settings ask for.
void HostPortPrepare();
// Closes the port that the settings no longer name and opens or adjusts the one they do; false when it does not open.
// What is being said to the host is said first. A newly opened port holds host output back until it is resumed.
bool HostPortConfigure();
void ResumeHostChannel();

// Closes the RS-232 port and opens it again with the line settings of the profile.
bool Rs232Reopen();
// At shutdown: leaves the RS-232 line with its speed and format and nothing else set.
void Rs232RestoreLine();

// Writes to whichever serial port is open, or else to the console.
void ErrorTextToHost(std::string_view text);

}  // namespace kestro
