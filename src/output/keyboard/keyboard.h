// Types packets into the host as a USB keyboard.
#pragma once

#include "base/bytes.h"
#include "runtime/channel_id.h"

namespace kestro {

// Called when the keyboard port has been opened.
void KeyboardChannelSetup(ChannelId channel);

// Takes over the inter-key delay, the Alt mode and the control-character mode from the settings in force.
void KeyboardApplySettings();

// The keyboard channel's write handler: the length, or -1 when a report or a conversion failed.
int KeyboardSendData(ChannelId channel, ByteView data);

}  // namespace kestro
