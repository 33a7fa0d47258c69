// The timer driver: one-shot and periodic timers by id, whose expiries a read hands over as ids.
#pragma once

#include <array>

#include "board/drivers.h"
#include "sim/devices/device.h"

namespace kestro::sim {

class Timers final : public Device {
 public:
  ssize_t Read(int fd, std::span<uint8_t> buffer) override;
  int Control(uint32_t request, void* argument) override;
  int ControlValue(uint32_t request, uint32_t id) override;

 private:
  struct Timer {
    bool exists = false;
    bool periodic = false;
    bool started = false;         // counting, or run out and not stopped since
    Clock::time_point startedAt;  // kept through a stop: the time since the last start stays readable
    Clock::duration period{};
    std::optional<Clock::time_point> unreportedExpiry;  // past or future
  };

  Timer* Find(uint32_t id);
  Timer* NextToExpire();
  void UpdateReadiness();

  std::array<Timer, timer_driver::kTimerCount> timers_;
};

}  // namespace kestro::sim
