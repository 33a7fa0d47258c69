// A whole Code 128 symbol: its characters into the codeword store, and from there into the message.
#pragma once

#include "decoders/corvexa/linear/scan_state.h"

namespace kestro {

struct CorvexaContext;

// Reads a span in either direction. The store then holds the start, data and check characters, and the direction and
// the width penalty are set.
bool CvxCode128ReadSpan(CorvexaContext& ctx, CvxSpan span);

// Verifies the check character of the store and starts a new result with its data, as plain Code 128.
bool CvxCode128Message(CorvexaContext& ctx);

}  // namespace kestro
