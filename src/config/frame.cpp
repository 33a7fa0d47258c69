#include "config/frame.h"

#include "output/packet/transport.h"

namespace kestro {

std::optional<CommandFrame> HostFrameParse(ByteView bytes) {
  if (bytes.empty() || bytes[0] == 0) return std::nullopt;
  const size_t length = bytes[0];
  const size_t frameSize = length + 2;
  if (bytes.size() < frameSize || bytes[frameSize - 1] != output::ComplementOfSum(bytes.first(frameSize - 1)))
    return std::nullopt;
  // STX reads as a length of 2, and the letters after it may happen to add up.
  if (length == ascii::kStx && bytes.size() != frameSize) return std::nullopt;

  const ByteView body = bytes.subspan(1, length);
  CommandFrame frame;
  const size_t headerSize = std::min(length, frame.header.size());
  std::ranges::copy(body.first(headerSize), frame.header.begin());
  frame.payload = body.subspan(headerSize);
  return frame;
}

}  // namespace kestro
