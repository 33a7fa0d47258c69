// The USB HID port, as a keyboard or as a point-of-sale device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"
#include "runtime/io_channel.h"

namespace kestro {

// kNoChannel when the device does not open.
ChannelId HidChannelOpen(ChannelType type);

// The first byte of the host's last keyboard output report: bit 0 Num Lock, bit 1 Caps Lock, bit 2 Scroll Lock.
uint8_t KeyboardLedReport();

// Whether a write has reached the host since the port was opened. Opening clears it; result output keeps it.
bool HidHostPresent();
void SetHidHostPresent(bool present);

// Writes one keyboard report. When that fails, it has the host see the device unplugged and plugged in again, which
// takes most of a second, and tries once more.
bool HidWriteReport(ChannelId channel, ByteView report);

using HidPosReport = std::array<uint8_t, 64>;

// A kind of point-of-sale input report. In all of them the last byte says "more follows".
struct HidPosLayout {
  HidPosReport blank{};  // what every report of the series holds besides
  size_t countOffset = 0;
  size_t dataOffset = 0;
  size_t dataCapacity = 0;
};
// Cuts the data into reports and writes them; false at the first that fails. No data, no report.
bool HidPosWriteReports(ChannelId channel, const HidPosLayout& layout, ByteView data);

// The command bytes of a host's output report; empty for any other report.
ByteView CommandOfPosReport(ByteView report);

}  // namespace kestro
