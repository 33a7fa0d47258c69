// Sends a frame to the host as a BMP file.
#pragma once

#include "imaging/image.h"
#include "runtime/channel_id.h"

namespace kestro {

// Paced so that a slow port is not flooded: a whole frame takes about five seconds, during which the watchdog is fed.
void makeBmpPic(ChannelId channel, ImageView image);

}  // namespace kestro
