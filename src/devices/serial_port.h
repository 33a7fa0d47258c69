// The two serial ports as IO channels. Their input is handed on in frames: what arrives between two pauses.
#pragma once

#include "devices/serial_line.h"
#include "runtime/channel_id.h"

namespace kestro {

// kNoChannel when the device does not open.
ChannelId TtyOpen(const SerialLineSettings& settings);
ChannelId AcmChannelOpen();

// Lets what has been written leave at the old speed first.
bool TtyReconfigure(ChannelId channel, const SerialLineSettings& settings);
void TtyDrain(ChannelId channel);

// Opens the USB serial device anew under its channel, which keeps its number and its state.
void AcmReopen(ChannelId channel);

// Callback of the frame-gap timer.
void FrameGapExpired();

}  // namespace kestro
