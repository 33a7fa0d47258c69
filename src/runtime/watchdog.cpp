/*
 * Passes requests to the board's watchdog device through one descriptor under a mutex, and drops a
 * request made while the device is closed.
 */
#include "runtime/watchdog.h"

#include <fcntl.h>
#include <linux/watchdog.h>

#include <mutex>

#include "board/board.h"
#include "board/drivers.h"

namespace kestro {
namespace {

constexpr int kMaxTimeoutSeconds = 2047;

struct Watchdog {
  std::mutex mutex;
  BoardDescriptor device;
};
Watchdog watchdog;

void Request(uint32_t request, int argument) {
  const std::lock_guard lock(watchdog.mutex);
  if (watchdog.device) TheBoard().Control(watchdog.device.Get(), request, &argument);
}

}  // namespace

void WatchdogOpen() {
  const std::lock_guard lock(watchdog.mutex);
  watchdog.device = OpenOnBoard(watchdog_driver::kPath, O_WRONLY);
}

void WatchdogSetTimeout(int seconds) {
  if (seconds >= 1 && seconds <= kMaxTimeoutSeconds) Request(WDIOC_SETTIMEOUT, seconds);
}

void WatchdogKeepAlive() { Request(WDIOC_KEEPALIVE, 0); }

void WatchdogClose() {
  const std::lock_guard lock(watchdog.mutex);
  // Must come before the descriptor closes: a Linux watchdog with magic close keeps running when
  // it is closed without this.
  if (watchdog.device) TheBoard().Write(watchdog.device.Get(), watchdog_driver::kMagicClose);
  watchdog.device.Reset();
}

}  // namespace kestro
