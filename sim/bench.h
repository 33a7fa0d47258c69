// The whole firmware, running on a simulated board in this process, and the hand that holds it.
// The firmware's state exists once, so a process can set up one bench in its life.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>

#include "app/startup.h"
#include "imaging/image.h"
#include "sim/simulated_board.h"

namespace kestro::sim {

class Bench {
 public:
  // `whileWaiting` is the host's turn: it runs about every millisecond in all that waits.
  explicit Bench(const std::filesystem::path& folder, std::function<void()> whileWaiting = [] {});
  ~Bench();

  SimulatedBoard board;

  // Throws when the firmware does not start.
  void Boot();
  void Shutdown();

  // Runs a host text command, whichever port is in use, and waits until it is in force. False when it is refused.
  bool Set(std::string_view command) { return Ask(command).accepted; }
  // The same, with the answer that a serial host would get.
  CommandAnswer Ask(std::string_view command);

  // Both take long enough for the firmware's debouncing. A press also wakes the board.
  void Press();
  void Release();

  // Shows the scene and holds the trigger until a read or for `patience`, then waits until the result has left.
  bool Scan(Image scene, Clock::duration patience);

  // Until the firmware has finished saving, reconfiguring and sending.
  void Settle();
  bool WaitUntil(const std::function<bool()>& condition, Clock::duration patience);
  void Pause(Clock::duration time);

 private:
  void MoveKey(bool down);

  std::function<void()> whileWaiting_;
  bool running_ = false;
};

}  // namespace kestro::sim
