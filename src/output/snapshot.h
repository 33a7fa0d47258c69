// Sends a frame to the host as a BMP file.
#pragma once

#include "imaging/image.h"

namespace kestro {

// Paced so that a slow port is not flooded: a whole frame takes about five seconds, during which the watchdog is fed.
void makeBmpPic(int channel, ImageView image);

}  // namespace kestro
