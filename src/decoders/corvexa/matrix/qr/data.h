// The data modes of QR Code and Micro QR Code.
#pragma once

#include "base/bytes.h"
#include "decoders/symbology/qr/structure.h"

namespace kestro {
struct CorvexaContext;
}

namespace kestro::qr {

// Both write the message of the corrected data codewords and mark it as read. They refuse a count beyond the data,
// a value that its mode does not have, and a length that the settings exclude.
bool DecodeMessage(CorvexaContext& ctx, ByteView data, Model model, int version);
bool DecodeMicroMessage(CorvexaContext& ctx, ByteView data, const MicroSymbol& symbol);

}  // namespace kestro::qr
