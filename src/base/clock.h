// The two clocks: a monotonic one for durations and the wall clock for time stamps.
#pragma once

#include <chrono>
#include <cstdint>

namespace kestro {

using WallClock = std::chrono::system_clock;
using WallTime = WallClock::time_point;

// Wraps after 49 days: compare two readings by their unsigned difference.
inline uint32_t MonotonicMs() {
  const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

// Negative when the wall clock was set back in between.
inline int64_t ElapsedMs(WallTime from, WallTime to = WallClock::now()) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

}  // namespace kestro
