// Frames for the fuzzer: valid symbols of every symbology, spoilt and seen as its input says.
#pragma once

#include "fuzz/decoders/choices.h"
#include "imaging/image.h"

namespace kestro {

// No larger than a camera frame.
Image ChooseScene(Choices& choices);

// One more blot, tear, stripe pattern or change of light.
void Spoil(Image& image, Choices& choices);

}  // namespace kestro
