/*
 * Wraps a timerfd that drivers rearm whenever their state changes.
 */
#include "sim/devices/device.h"

#include <fcntl.h>
#include <sys/timerfd.h>

#include <system_error>

namespace kestro::sim {

Readiness::Readiness() : timer_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
  if (!timer_) throw std::system_error(errno, std::generic_category(), "timerfd_create");
}

// Duplicates share one timer, so a single arming reaches every open descriptor.
int Readiness::Duplicate() const { return fcntl(timer_.Get(), F_DUPFD_CLOEXEC, 0); }

void Readiness::ReadyAt(std::optional<Clock::time_point> moment) {
  itimerspec setting{};
  // Without a moment the value stays zero, which disarms the timer. The time is absolute, so a
  // past moment fires at once.
  if (moment) {
    const std::chrono::nanoseconds sinceBoot = moment->time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceBoot);
    setting.it_value = {.tv_sec = seconds.count(), .tv_nsec = (sinceBoot - seconds).count()};
  }
  timerfd_settime(timer_.Get(), TFD_TIMER_ABSTIME, &setting, nullptr);
}

}  // namespace kestro::sim
