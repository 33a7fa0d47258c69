// What the message thread does with one batch: sorts it, sends it and sounds what went wrong.
#pragma once

#include <span>

#include "frontend/decode_result.h"

namespace kestro::output {

void SendBatch(std::span<DecodeResult> batch);

}  // namespace kestro::output
