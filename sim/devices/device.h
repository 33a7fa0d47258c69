// What the simulated drivers have in common.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

#include "base/bytes.h"
#include "base/descriptor.h"

namespace kestro::sim {

using Clock = std::chrono::steady_clock;

inline int Fail(int error) {
  errno = error;
  return -1;
}

// A real descriptor that select sees as readable from a chosen moment on. With it no driver needs a thread.
class Readiness {
 public:
  Readiness();

  int Duplicate() const;
  void ReadyAt(std::optional<Clock::time_point> moment);
  void Set(bool ready) { ReadyAt(ready ? std::optional(Clock::now()) : std::nullopt); }

 private:
  Descriptor timer_;
};

// The firmware's side of a driver. What a driver does not override fails as it would in the kernel.
// The public members that a driver adds are the world's side; both sides may be used from any thread.
class Device {
 public:
  virtual ~Device() = default;

  virtual int Open() { return readiness_.Duplicate(); }
  virtual void Close(int /*fd*/) {}
  virtual ssize_t Read(int /*fd*/, std::span<uint8_t> /*buffer*/) { return Fail(EINVAL); }
  virtual ssize_t Write(int /*fd*/, ByteView /*bytes*/) { return Fail(EINVAL); }
  virtual int Control(uint32_t /*request*/, void* /*argument*/) { return Fail(ENOTTY); }
  virtual int ControlValue(uint32_t /*request*/, uint32_t /*value*/) { return Fail(ENOTTY); }
  virtual std::span<uint8_t> Map(size_t /*length*/, off_t /*offset*/) { return {}; }

 protected:
  mutable std::mutex mutex_;
  Readiness readiness_;
};

}  // namespace kestro::sim
