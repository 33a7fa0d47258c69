/*
 * Simulates a watchdog that resets nothing but can be asked whether it has run out, and a standby
 * that blocks the writing thread until the board is woken. Standby suspends the watchdog for the
 * length of its sleep. It ends through Wake, StayAwake or the host activity callback.
 */
#include "sim/devices/power.h"

#include <linux/watchdog.h>

#include <algorithm>
#include <utility>

#include "board/drivers.h"

namespace kestro::sim {

bool Watchdog::HasRunOut() const {
  const std::lock_guard lock(mutex_);
  return armed_ && !suspended_ && Clock::now() - lastKick_ > timeout_;
}

bool Watchdog::IsArmed() const {
  const std::lock_guard lock(mutex_);
  return armed_;
}

int Watchdog::Kicks() const {
  const std::lock_guard lock(mutex_);
  return kicks_;
}

void Watchdog::SetSuspended(bool suspended) {
  const std::lock_guard lock(mutex_);
  suspended_ = suspended;
  // Restarting the count here gives the firmware a full timeout after waking.
  lastKick_ = Clock::now();
}

int Watchdog::Open() {
  const std::lock_guard lock(mutex_);
  armed_ = true;
  mayDisarm_ = false;
  lastKick_ = Clock::now();
  return Device::Open();
}

void Watchdog::Close(int /*fd*/) {
  const std::lock_guard lock(mutex_);
  // As with Linux watchdogs, closing without the magic character first leaves it armed.
  if (mayDisarm_) armed_ = false;
}

ssize_t Watchdog::Write(int /*fd*/, ByteView bytes) {
  const std::lock_guard lock(mutex_);
  // Only the latest write decides: one without the character takes the permission back.
  mayDisarm_ = std::ranges::count(bytes, watchdog_driver::kMagicClose.front()) > 0;
  lastKick_ = Clock::now();
  return std::ssize(bytes);
}

int Watchdog::Control(uint32_t request, void* argument) {
  // A keepalive may come through either control call, so all else goes to ControlValue, which
  // refuses what it does not know.
  if (request != WDIOC_SETTIMEOUT) return ControlValue(request, 0);
  const std::lock_guard lock(mutex_);
  timeout_ = std::chrono::seconds(*static_cast<const int*>(argument));
  lastKick_ = Clock::now();
  return 0;
}

int Watchdog::ControlValue(uint32_t request, uint32_t /*value*/) {
  if (request != WDIOC_KEEPALIVE) return Fail(ENOTTY);
  const std::lock_guard lock(mutex_);
  ++kicks_;
  lastKick_ = Clock::now();
  return 0;
}

bool PowerState::InStandby() const {
  const std::lock_guard lock(mutex_);
  return inStandby_;
}

void PowerState::Wake() {
  const std::lock_guard lock(mutex_);
  inStandby_ = false;
  woken_.notify_all();
}

void PowerState::StayAwake() {
  const std::lock_guard lock(mutex_);
  stayAwake_ = true;
  inStandby_ = false;
  woken_.notify_all();
}

void PowerState::WakeOnHostActivity(std::function<bool()> hostIsActive) {
  const std::lock_guard lock(mutex_);
  hostIsActive_ = std::move(hostIsActive);
}

ssize_t PowerState::Write(int /*fd*/, ByteView bytes) {
  if (!AsText(bytes).starts_with("standby")) return Fail(EINVAL);
  std::unique_lock lock(mutex_);
  // After StayAwake this stays false and the sleep returns at once, though both journal lines
  // still appear.
  inStandby_ = !stayAwake_;
  watchdog_.SetSuspended(true);
  journal_.Note("standby");
  SleepUntilWoken(lock);
  watchdog_.SetSuspended(false);
  journal_.Note("awake");
  return std::ssize(bytes);
}

// The ports are asked without the lock, since their own locks are taken by threads that may wake the board.
void PowerState::SleepUntilWoken(std::unique_lock<std::mutex>& lock) {
  while (!woken_.wait_for(lock, kHostActivityLook, [this] { return !inStandby_; })) {
    // Copied under the lock, because WakeOnHostActivity may replace the callback while it runs
    // unlocked. A Wake in that gap is not lost, since the flag is tested again before the next
    // wait.
    const std::function<bool()> hostIsActive = hostIsActive_;
    lock.unlock();
    const bool woken = hostIsActive();
    lock.lock();
    if (woken) inStandby_ = false;
  }
}

}  // namespace kestro::sim
