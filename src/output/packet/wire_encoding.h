// Check values and byte encodings that some hosts want a packet in.
#pragma once

#include <cstdint>

#include "base/bytes.h"

namespace kestro::output {

uint16_t Crc16Arc(ByteView bytes);

// A DLE goes before every control byte.
Bytes StuffControlBytes(ByteView bytes);

// Both write a byte of 0xF0 and above as 0xFE and its two nibbles. In data the nibbles are counted from "0", and SOH,
// STX and ETX are escaped too.
Bytes EscapeDataBytes(ByteView bytes);
Bytes EscapePacketBytes(ByteView bytes);

// The make and break codes of a French PC keyboard, scan code set 1. A byte that has no key is dropped.
Bytes ScanCodeConvert(ByteView bytes);

}  // namespace kestro::output
