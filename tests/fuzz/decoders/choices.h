// A fuzzer's input, taken as a series of decisions. Once it is used up, every decision is the first one offered.
#pragma once

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/bytes.h"

namespace kestro {

class Choices {
 public:
  explicit Choices(ByteView input) : rest_(input) {}

  bool Any() const { return !rest_.empty(); }

  // Up to that many bytes, as they stand.
  ByteView Take(size_t count) {
    count = std::min(count, rest_.size());
    return std::exchange(rest_, rest_.subspan(count)).first(count);
  }

  // From 0 to count - 1.
  int Below(int count) {
    int value = 0;
    for (const uint8_t byte : Take(count <= 256 ? 1 : 2)) value = value << 8 | byte;
    return value % count;
  }

  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool OneIn(int count) { return Below(count) == count - 1; }

  template <typename Options>
  const auto& Among(const Options& options) {
    return options[Below(static_cast<int>(std::size(options)))];
  }

 private:
  ByteView rest_;
};

}  // namespace kestro
