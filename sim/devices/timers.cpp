/*
 * Keeps a fixed table of timers behind one mutex and works out their state from the clock when
 * asked. Control creates and starts a timer, ControlValue stops, deletes or queries it, and Read
 * hands over due expiries. The unreported expiry in each entry links them: whatever may change one
 * ends in UpdateReadiness, which passes on the earliest, or none.
 */
#include "sim/devices/timers.h"

#include <cstring>

namespace kestro::sim {

using namespace timer_driver;
using std::chrono::milliseconds;

// Gives the earliest expiry first and returns the number of ids, not of bytes: a 10-byte buffer
// takes at most two ids, and the result is then 2.
ssize_t Timers::Read(int /*fd*/, std::span<uint8_t> buffer) {
  const std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  ssize_t count = 0;
  for (; buffer.size() >= sizeof(uint32_t); buffer = buffer.subspan(sizeof(uint32_t)), ++count) {
    Timer* const timer = NextToExpire();
    if (timer == nullptr || *timer->unreportedExpiry > now) break;
    const auto id = static_cast<uint32_t>(timer - timers_.data());
    std::memcpy(buffer.data(), &id, sizeof id);
    // Counting on from now folds missed periods into one id: a 100 ms timer first read 350 ms
    // after its start is reported once and is next due at 450 ms.
    timer->unreportedExpiry = timer->periodic ? std::optional(now + timer->period) : std::nullopt;
  }
  UpdateReadiness();
  return count > 0 ? count : Fail(EAGAIN);
}

int Timers::Control(uint32_t request, void* argument) {
  const std::lock_guard lock(mutex_);
  if (request == kCreate) {
    const auto& creation = *static_cast<const Creation*>(argument);
    if (creation.id >= timers_.size()) return Fail(EINVAL);
    timers_[creation.id] = {.exists = true, .periodic = creation.periodic != 0};
  } else if (request == kStart) {
    const auto& start = *static_cast<const Start*>(argument);
    Timer* const timer = Find(start.id);
    if (timer == nullptr || start.ms == 0) return Fail(EINVAL);
    timer->started = true;
    timer->startedAt = Clock::now();
    timer->period = milliseconds(start.ms);
    timer->unreportedExpiry = timer->startedAt + timer->period;
  } else {
    return Fail(ENOTTY);
  }
  UpdateReadiness();
  return 0;
}

int Timers::ControlValue(uint32_t request, uint32_t id) {
  const std::lock_guard lock(mutex_);
  Timer* const timer = Find(id);
  if (timer == nullptr) return Fail(EINVAL);
  // A default time point marks a timer that was never started.
  const auto sinceStart = timer->startedAt == Clock::time_point{} ? Clock::duration{} : Clock::now() - timer->startedAt;
  const auto elapsed = timer->started ? sinceStart : Clock::duration{};
  const bool expired = timer->started && elapsed >= timer->period;
  const bool running = timer->started && (timer->periodic || !expired);

  switch (request) {
    case kDelete:
    case kStop:
      *timer = request == kStop ? Timer{.exists = true, .periodic = timer->periodic, .startedAt = timer->startedAt}
                                : Timer{};
      UpdateReadiness();
      return 0;
    case kHasExpired:
      return expired;
    case kIsStopped:
      return !running;
    case kRemainingMs:
      if (!running) return 0;
      // Rounded up, so that a running timer never shows 0 ms left: with a period of 100 ms and
      // 250.4 ms elapsed, 49.6 ms remain and give 50.
      return static_cast<int>(std::chrono::ceil<milliseconds>(timer->period - elapsed % timer->period).count());
    case kElapsedMs:
      return static_cast<int>(std::chrono::floor<milliseconds>(sinceStart).count());
    default:
      return Fail(ENOTTY);
  }
}

Timers::Timer* Timers::Find(uint32_t id) { return id < timers_.size() && timers_[id].exists ? &timers_[id] : nullptr; }

Timers::Timer* Timers::NextToExpire() {
  Timer* next = nullptr;
  for (Timer& timer : timers_) {
    if (timer.unreportedExpiry && (next == nullptr || timer.unreportedExpiry < next->unreportedExpiry)) next = &timer;
  }
  return next;
}

void Timers::UpdateReadiness() {
  const Timer* const next = NextToExpire();
  readiness_.ReadyAt(next != nullptr ? next->unreportedExpiry : std::nullopt);
}

}  // namespace kestro::sim
