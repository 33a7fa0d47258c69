// Valid symbols of every symbology, for the fuzzers to spoil.
#pragma once

#include "fuzz/decoders/choices.h"
#include "support/frames.h"

namespace kestro {

// Its data, size and level vary as far as the encoder accepts.
ZintSymbol ChooseSymbol(Choices& choices);

// Inserts or overwrites some characters, mostly with digits.
void Rewrite(std::string& data, Choices& choices);

}  // namespace kestro
