// Frames for the fuzzer: valid symbols of every symbology, spoilt and seen as its input says.
#pragma once

#include "decoders/corvexa/corvexa.h"
#include "fuzz/decoders/choices.h"
#include "imaging/image.h"

namespace kestro {

// No larger than a camera frame. For printed text, the engine is told which typeface and fields to expect.
Image ChooseScene(CorvexaContext& ctx, Choices& choices);

// One more blot, tear, stripe pattern or change of light.
void Spoil(Image& image, Choices& choices);

}  // namespace kestro
