// The frame around a binary command from the host.
#pragma once

#include <optional>

#include "base/bytes.h"
#include "config/execute.h"

namespace kestro {

// A length byte, the header, the payload, and the complement of their sum.
struct CommandFrame {
  FrameHeader header{};
  ByteView payload;

  uint8_t Code() const { return header[0]; }
  // Only a final command saves and applies what it and those before it have changed.
  bool IsFinal() const { return header[2] == 8; }
};

// Nothing when the bytes do not start with a whole frame whose check byte is right.
std::optional<CommandFrame> HostFrameParse(ByteView bytes);

}  // namespace kestro
