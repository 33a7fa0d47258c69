// The watchdog, and the kernel attribute that puts the board into standby.
#pragma once

#include <condition_variable>
#include <functional>

#include "sim/devices/device.h"
#include "sim/devices/journal.h"

namespace kestro::sim {

class Watchdog final : public Device {
 public:
  // A real board would have reset itself by now.
  bool HasRunOut() const;
  bool IsArmed() const;
  int Kicks() const;
  // Its clock stands still in standby.
  void SetSuspended(bool suspended);

  int Open() override;
  void Close(int fd) override;
  ssize_t Write(int fd, ByteView bytes) override;
  int Control(uint32_t request, void* argument) override;
  int ControlValue(uint32_t request, uint32_t value) override;

 private:
  static constexpr std::chrono::seconds kTimeoutUntilSet{60};  // as Linux's software watchdog

  bool armed_ = false;
  bool mayDisarm_ = false;
  bool suspended_ = false;
  int kicks_ = 0;
  std::chrono::seconds timeout_{kTimeoutUntilSet};
  Clock::time_point lastKick_;
};

class PowerState final : public Device {
 public:
  PowerState(Journal& journal, Watchdog& watchdog) : journal_(journal), watchdog_(watchdog) {}

  bool InStandby() const;
  void Wake();
  // Wakes the board, and ends every later standby at once.
  void StayAwake();
  // What the host does wakes the board as well: `hostIsActive` tells whether it has sent something that waits.
  void WakeOnHostActivity(std::function<bool()> hostIsActive);

  // Returns when the board wakes.
  ssize_t Write(int fd, ByteView bytes) override;

 private:
  // A host writes to its end of a port without telling the board, so standby looks this often.
  static constexpr std::chrono::milliseconds kHostActivityLook{5};

  void SleepUntilWoken(std::unique_lock<std::mutex>& lock);

  Journal& journal_;
  Watchdog& watchdog_;
  bool inStandby_ = false;
  bool stayAwake_ = false;
  std::condition_variable woken_;
  std::function<bool()> hostIsActive_ = [] { return false; };
};

}  // namespace kestro::sim
