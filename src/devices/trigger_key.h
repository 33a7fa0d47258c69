// The trigger key: its driver, as an IO channel, and the debouncing of its level.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace kestro {

// Called in the IO thread.
struct TriggerKeyHooks {
  void (*pressed)() = [] {};
  void (*released)() = [] {};
};
void InstallHooks(const TriggerKeyHooks& hooks);

// The edges that the driver reports. With one edge only, every report is taken for that edge.
enum class TriggerEdges : uint32_t { Press = 1, Release = 2, Both = 3 };

bool TriggerChannelOpen(TriggerEdges edges = TriggerEdges::Both);
// The level after the latest edge, not debounced.
bool TriggerIsDown();
// The edges that wake the board from standby.
bool TriggerWakeMode(TriggerEdges edges);
// When the last press was accepted.
std::optional<std::chrono::steady_clock::time_point> TriggerPressTime();

// The clock that the debouncing reads: the steady clock unless a test puts its own in its place (null restores it).
using TriggerClock = std::chrono::steady_clock::time_point (*)();
void SetTriggerClock(TriggerClock now);

}  // namespace kestro
