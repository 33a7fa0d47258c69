// The frame around a binary command from the host.
#pragma once

#include <optional>

#include "base/bytes.h"
#include "config/execute.h"

namespace kestro {

// A length byte, the header, the payload, and the complement of their sum.
struct CommandFrame {
  // The header holds the command code and two bytes that the reply gives back; the second of them may mark the command
  // as the host's last.
  enum HeaderByte : size_t { kCodeByte, kHostByte, kMarkByte };
  static constexpr uint8_t kFinalMark = 8;

  FrameHeader header{};
  ByteView payload;

  uint8_t Code() const { return header[kCodeByte]; }
  // Only a final command saves and applies what it and those before it have changed.
  bool IsFinal() const { return header[kMarkByte] == kFinalMark; }
};

// Nothing when the bytes do not start with a whole frame whose check byte is right.
std::optional<CommandFrame> HostFrameParse(ByteView bytes);

}  // namespace kestro
