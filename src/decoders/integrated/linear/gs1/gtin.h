// The item number of GS1 keys: thirteen digits and the GS1 mod-10 check digit.
#pragma once

#include "base/bytes.h"
#include "decoders/symbology/linear/check_digit.h"

namespace kestro {

inline constexpr int kIntgGtinDigits = 13;  // before the check digit

// Weight 3 on the first, third, ... thirteenth digit and 1 on the others; ASCII in, ASCII out.
constexpr uint8_t IntgGtinCheckDigit(ByteView thirteenDigits) { return Mod10CheckDigit(thirteenDigits, kGs1Weights); }

}  // namespace kestro
