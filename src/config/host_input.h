// What the host sends: framed binary commands, text commands between STX and ETX, and the trigger bytes.
// Everything here runs in the IO thread.
#pragma once

#include "base/bytes.h"
#include "runtime/channel_id.h"

namespace kestro {

// Takes what arrived between two pauses, or in one point-of-sale report.
void HostInputProcess(ChannelId channel, ByteView frame);

// Callback of the STX time-out timer.
void StxTimeoutExpired();

}  // namespace kestro
