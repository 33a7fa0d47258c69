#include "config/frame.h"

#include <numeric>

namespace kestro {
namespace {

uint8_t ComplementOfSum(ByteView bytes) {
  return static_cast<uint8_t>(~std::accumulate(bytes.begin(), bytes.end(), 0U));
}

}  // namespace

std::optional<CommandFrame> HostFrameParse(ByteView bytes) {
  if (bytes.empty() || bytes[0] == 0) return std::nullopt;
  const size_t length = bytes[0];
  const size_t frameSize = length + 2;
  if (bytes.size() < frameSize || bytes[frameSize - 1] != ComplementOfSum(bytes.first(frameSize - 1)))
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

Bytes ReplyFrame(const FrameHeader& header, ByteView data) {
  const size_t length = header.size() + data.size();
  Bytes frame = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), header[0], header[1], header[2]};
  for (const uint8_t byte : data) frame.push_back(byte);
  frame.push_back(ComplementOfSum(frame));
  return frame;
}

}  // namespace kestro
