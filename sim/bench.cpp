/*
 * Drives the firmware through its start, command and stop calls while playing its user and host.
 * Every wait, in WaitUntil or in Ask's own loop, keeps giving the host callback its turn, so the
 * host can act while the firmware is busy. Standby also ends the waits for a key and for settling.
 */
#include "sim/bench.h"

#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "app/startup.h"

namespace kestro::sim {

using namespace std::chrono_literals;

Bench::Bench(const std::filesystem::path& folder, std::function<void()> whileWaiting)
    : board(folder), whileWaiting_(std::move(whileWaiting)) {
  InstallBoard(board);
}

Bench::~Bench() { Shutdown(); }

void Bench::Boot() {
  if (const int code = KestroStart(); code != 0) {
    throw std::runtime_error("the firmware did not start (code " + std::to_string(code) + ")");
  }
  running_ = true;
  Settle();
}

void Bench::Shutdown() {
  if (!std::exchange(running_, false)) return;
  // A firmware thread may be blocked in the standby write, so it is released before the stop, and
  // later standbys cannot hold it up.
  board.power.StayAwake();
  KestroStop();
}

CommandAnswer Bench::Ask(std::string_view command) {
  // A command may wait for the host or put the board to sleep, so this thread stays free to play both.
  auto accepted = std::async(std::launch::async, KestroRunCommand, command);
  while (accepted.wait_for(1ms) != std::future_status::ready) {
    whileWaiting_();
    board.power.Wake();
  }
  Settle();
  return accepted.get();
}

void Bench::Press() {
  board.power.Wake();
  MoveKey(true);
}

void Bench::Release() { MoveKey(false); }

void Bench::MoveKey(bool down) {
  constexpr auto kDebounce = 35ms;
  board.trigger.SetDown(down);
  WaitUntil([this] { return board.trigger.ChangeWasSeen() || board.power.InStandby(); }, 10s);
  Pause(kDebounce);
}

bool Bench::Scan(Image scene, Clock::duration patience) {
  // Counted before the scene appears, so that even an immediate read makes a difference.
  const uint32_t readsBefore = KestroReadCount();
  const auto wasRead = [&] { return KestroReadCount() != readsBefore; };
  board.camera.Show(std::move(scene));
  Press();
  WaitUntil(wasRead, patience);
  board.camera.ShowNothing();
  Release();
  Settle();
  return wasRead();
}

void Bench::Settle() {
  // Typing the longest message takes a minute at the default speed.
  WaitUntil([this] { return KestroIsSettled() || board.power.InStandby(); }, 120s);
}

bool Bench::WaitUntil(const std::function<bool()>& condition, Clock::duration patience) {
  const auto deadline = Clock::now() + patience;
  for (;; std::this_thread::sleep_for(1ms)) {
    // Tested before the deadline, so zero patience still gets one check and one host turn.
    const bool met = condition();
    whileWaiting_();
    if (met || Clock::now() >= deadline) return met;
  }
}

void Bench::Pause(Clock::duration time) {
  // A condition that is never met turns the wait into a pause in which the host is still served.
  WaitUntil([] { return false; }, time);
}

}  // namespace kestro::sim
