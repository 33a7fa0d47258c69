// The trigger key: its driver, as an IO channel, and the debouncing of its level.
#pragma once

#include <cstdint>
#include <ctime>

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
// The level right now, not debounced.
bool TriggerIsDown();
// The edges that wake the board from standby.
bool TriggerWakeMode(TriggerEdges edges);
// The processor time of the last accepted press.
std::clock_t TriggerPressClock();

}  // namespace kestro
