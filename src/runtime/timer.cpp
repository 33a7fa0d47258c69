/*
 * Keeps the callbacks of the timers that the board's device runs. A timer's slot number is the id
 * given to the device, so an expired id leads straight to its callback. TimerExpiryRead fetches
 * the expired ids and runs their callbacks one after the other. One mutex guards the device and
 * both tables; it is not recursive, so it must be free while a callback runs and whenever a
 * function here calls another that locks.
 */
#include "runtime/timer.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <utility>

#include "board/board.h"
#include "board/drivers.h"
#include "runtime/app_timers.h"

namespace kestro {
namespace {

namespace driver = timer_driver;

struct TimerService {
  std::mutex mutex;
  BoardDescriptor device;
  // Indexed by the device's timer id. A free slot is empty; a used one may hold an empty callback.
  std::array<std::optional<TimerCallback>, driver::kTimerCount> slots;
  std::array<std::optional<TimerId>, static_cast<size_t>(AppTimer::Count)> appTimers;

  bool Exists(TimerId timer) const {
    const auto id = static_cast<size_t>(timer);
    // kNoTimer, which is -1, turns into a huge unsigned number and so fails the range check.
    return id < slots.size() && slots[id].has_value();
  }
};
TimerService service;

// The device's answer, or nothing for a timer that does not exist.
std::optional<int> Request(TimerId timer, uint32_t request) {
  const std::lock_guard lock(service.mutex);
  if (!service.Exists(timer)) return std::nullopt;
  return TheBoard().ControlValue(service.device.Get(), request, static_cast<uint32_t>(timer));
}

void TimerDispatch(TimerId timer) {
  std::unique_lock lock(service.mutex);
  if (!service.Exists(timer)) return;
  // A copy, called without the lock: the callback may start, stop or delete timers, even its own,
  // without a deadlock and without destroying the function that is running.
  const TimerCallback callback = *service.slots[static_cast<size_t>(timer)];
  lock.unlock();
  if (callback) callback();
}

}  // namespace

bool TimerServiceOpen() {
  const std::lock_guard lock(service.mutex);
  service.slots = {};
  service.appTimers = {};
  service.device = OpenOnBoard(driver::kPath, O_RDWR | O_NONBLOCK);
  return static_cast<bool>(service.device);
}

void TimerServiceClose() {
  const std::lock_guard lock(service.mutex);
  service.device.Reset();
}

TimerId TimerCreate(TimerKind kind, TimerCallback callback) {
  const std::lock_guard lock(service.mutex);
  const auto slot = std::ranges::find_if(service.slots, [](const auto& candidate) { return !candidate; });
  if (slot == service.slots.end()) return kNoTimer;
  *slot = std::move(callback);
  // The slot now counts as used even if the callback is empty. With slots 0 and 2 taken before,
  // the new timer asks for id 1.
  driver::Creation creation{static_cast<uint32_t>(slot - service.slots.begin()), kind == TimerKind::Periodic};
  TheBoard().Control(service.device.Get(), driver::kCreate, &creation);
  return static_cast<TimerId>(creation.id);
}

void TimerDelete(TimerId timer) {
  // The device is told while the slot is still filled, since Request does nothing for a free one.
  if (!Request(timer, driver::kDelete)) return;
  const std::lock_guard lock(service.mutex);
  service.slots[static_cast<size_t>(timer)].reset();
}

bool TimerStart(TimerId timer, int milliseconds) {
  // Comes before the lock, because TimerStop takes it too.
  if (milliseconds == 0) return TimerStop(timer);
  const std::lock_guard lock(service.mutex);
  if (milliseconds < 0 || !service.Exists(timer)) return false;
  driver::Start start{static_cast<uint32_t>(timer), static_cast<uint32_t>(milliseconds)};
  TheBoard().Control(service.device.Get(), driver::kStart, &start);
  return true;
}

bool TimerStop(TimerId timer) { return Request(timer, driver::kStop).has_value(); }

bool TimerIsIdle(TimerId timer) { return Request(timer, driver::kIsStopped).value_or(0) != 0 || TimerExpired(timer); }

bool TimerExpired(TimerId timer) { return Request(timer, driver::kHasExpired).value_or(0) != 0; }

int TimerRemainingMs(TimerId timer) {
  constexpr int kTries = 5;
  for (int i = 0; i < kTries; ++i) {
    const auto remaining = Request(timer, driver::kRemainingMs);
    if (!remaining) return -1;
    // A negative answer is asked for again, five tries in all, and then reported as 0, so -1 is
    // left to mean that there is no such timer.
    if (*remaining >= 0) return *remaining;
  }
  return 0;
}

int TimerElapsedMs(TimerId timer) { return Request(timer, driver::kElapsedMs).value_or(-1); }

int TimerDescriptor() {
  const std::lock_guard lock(service.mutex);
  return service.device.Get();
}

void TimerExpiryRead() {
  std::array<TimerId, driver::kTimerCount> expired;
  static_assert(sizeof(TimerId) == sizeof(uint32_t));
  std::unique_lock lock(service.mutex);
  const ssize_t count = TheBoard().Read(service.device.Get(), {reinterpret_cast<uint8_t*>(&expired), sizeof expired});
  lock.unlock();
  // A negative count, as from a failed read, gives no pass. If an earlier callback has deleted a
  // later timer of the batch, TimerDispatch finds its slot free and skips it.
  for (ssize_t i = 0; i < std::min(count, std::ssize(expired)); ++i) TimerDispatch(expired[i]);
}

bool TimerCreate(AppTimer timer, TimerCallback callback) {
  const TimerKind kind = timer == AppTimer::LightToggle ? TimerKind::Periodic : TimerKind::OneShot;
  const TimerId id = TimerCreate(kind, std::move(callback));
  const std::lock_guard lock(service.mutex);
  // Stored even when it is kNoTimer, so IdOf gives the same answer after a failed creation as
  // before any.
  service.appTimers[static_cast<size_t>(timer)] = id;
  return id != kNoTimer;
}

TimerId IdOf(AppTimer timer) {
  const std::lock_guard lock(service.mutex);
  return service.appTimers[static_cast<size_t>(timer)].value_or(kNoTimer);
}

}  // namespace kestro
