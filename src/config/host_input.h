// What the host sends: framed binary commands, text commands between STX and ETX, and the trigger bytes.
// Everything here runs in the IO thread.
#pragma once

#include "base/bytes.h"
#include "devices/host_port.h"
#include "runtime/channel_id.h"

namespace kestro {

// Takes what arrived between two pauses, or in one point-of-sale report. A text command that a discard cuts is
// dropped: its end, if it comes, would join bytes from before the gap.
void HostInputProcess(ChannelId channel, ByteView frame, FrameEnd end = FrameEnd::Pause);

// Callback of the STX time-out timer.
void StxTimeoutExpired();

}  // namespace kestro
