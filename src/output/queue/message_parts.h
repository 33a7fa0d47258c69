// What a symbol says about its place in a message of several symbols.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "frontend/decode_result.h"

namespace kestro::output {

struct AppendHeader {
  std::string messageId;  // of Aztec; for QR Code the parity byte
  size_t position = 0;    // from 1
  size_t total = 0;
  size_t length = 0;  // of what the header takes from the front of the data
};

// For a QR Code or Aztec result that is marked as appended. Nothing when the header is malformed or the set too large.
std::optional<AppendHeader> AppendHeaderOf(const DecodeResult& result);

struct MacroControlBlock {
  std::string fileId;  // with the optional fields behind it
  size_t segment = 0;  // from 0
  bool isLast = false;
  size_t offset = 0;  // where the block starts in the data
};

// ISO/IEC 15438, annex H, with the code words written as "\ddd". Nothing when there is none or the file is too large.
std::optional<MacroControlBlock> MacroControlBlockOf(const DecodeResult& result);

}  // namespace kestro::output
