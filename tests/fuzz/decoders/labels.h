// Everything that the engines can read, as printed: symbols, lines of text, racks and the reference chart.
#pragma once

#include "decoders/corvexa/corvexa.h"
#include "fuzz/decoders/choices.h"
#include "support/frames.h"

namespace kestro {

// For text, it also tells the engine which typeface and fields to expect.
Artwork ChooseLabel(CorvexaContext& ctx, Choices& choices);

}  // namespace kestro
