// The custom data block, which holds the output's rule program. It lives in memory only. Any thread may use it.
#pragma once

#include <cstddef>

#include "base/bytes.h"

namespace kestro {

inline constexpr size_t kCustomDataCapacity = 4096;

// A copy of the part in use.
Bytes CustomData();

void ClearCustomData();
// Stores the bytes at the offset and sets the length in use. False, and nothing changed, when either does not fit.
bool WriteCustomData(size_t offset, ByteView bytes, size_t length);

}  // namespace kestro
