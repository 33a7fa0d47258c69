// Structured append: one message spread over several QR Code, Data Matrix, PDF417 or Aztec symbols. Engine M does
// not join the parts. Collection is enabled for no symbology, no image is held and no second pass of an image is
// asked for, so the count of collected parts stays 0 and every part is delivered alone, as it is read: a Macro
// PDF417 segment with its "\MI" ... "\MY" header in front.
#pragma once

#include <cstdint>
#include <span>

#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

// Whether parts of the result's symbology are collected into one message: never.
bool QvoAppendEnabledFor(const QvoEngine& engine, const QvoSymbolResult& result);
// A part whose collection is enabled and whose message is not complete yet: its reread timing is off.
bool QvoStructuredAppendPending(const QvoEngine& engine, const QvoSymbolResult& result);
// The number of parts a header announces: n + 1 for the decimal n after the "\MI" marker, 254 without the marker.
uint32_t QvoAppendParseCount(std::span<const uint8_t> text);

}  // namespace kestro::qvo
