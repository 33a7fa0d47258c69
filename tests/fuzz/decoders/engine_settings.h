// Engine settings for the fuzzers: every symbology on, and then whatever the input asks for.
#pragma once

#include "decoders/corvexa/corvexa.h"
#include "decoders/integrated/integrated.h"
#include "fuzz/decoders/choices.h"

namespace kestro {

void ChooseCorvexaSettings(CorvexaContext& ctx, Choices& choices);
void ChooseFastLinearSettings(Choices& choices);
void ChooseIntegratedSettings(IntgHandle handle, Choices& choices);

// Touches every byte of a result, so that the sanitizer sees a view that has outlived its buffer.
void Consume(ByteView data);

}  // namespace kestro
