#include "devices/trigger_key.h"

#include <fcntl.h>

#include <atomic>

#include "board/drivers.h"
#include "runtime/io_channel.h"
#include "runtime/timer.h"

namespace kestro {
namespace {

namespace driver = trigger_driver;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::microseconds kBounceTime{30'100};
constexpr uint32_t kDriverFilter = 20;
constexpr Clock::time_point kNever{};

struct TriggerKey {
  TriggerKeyHooks hooks;
  std::atomic<TriggerClock> clock = Clock::now;
  std::atomic<ChannelId> channel = kNoChannel;
  TriggerEdges edges = TriggerEdges::Both;
  std::atomic<Clock::time_point> lastPress = kNever;
  // Reading the level clears the driver's readiness, so only the IO thread does it; it would miss edges otherwise.
  std::atomic<bool> down = false;
  // The IO thread's own.
  bool takenAsDown = false;
  Clock::time_point lastChange = kNever;
  // Reads the level again once a bounce is over: the driver reports no further edge for a key that stays where it
  // bounced to.
  TimerId settleTimer = kNoTimer;
};
TriggerKey key;

// The word as the driver left it.
std::optional<uint32_t> Request(uint32_t request, uint32_t word = 0) {
  const auto descriptor = key.channel != kNoChannel ? IoChannelDescriptor(key.channel) : nullptr;
  if (!descriptor || TheBoard().Control(descriptor->Get(), request, &word) < 0) return std::nullopt;
  return word;
}

bool ReadLevel() {
  const bool down = Request(driver::kReadLevel) == driver::kLevelDown;
  key.down = down;
  return down;
}

// A change of level counts when it comes more than the bounce time after the last one that counted. One that comes
// sooner is looked at again when that time is over, so that the key's state follows its level after the shortest press
// or release too.
void FollowLevel(bool down) {
  if (down == key.takenAsDown) return;
  const auto now = key.clock.load()();
  if (const auto sinceChange = now - key.lastChange; sinceChange <= kBounceTime) {
    const auto rest = std::chrono::floor<std::chrono::milliseconds>(kBounceTime - sinceChange);
    TimerStart(key.settleTimer, static_cast<int>(rest.count()) + 1);  // just past the bounce time
    return;
  }
  key.takenAsDown = down;
  key.lastChange = now;
  if (!down) return key.hooks.released();
  key.lastPress = now;
  key.hooks.pressed();
}

void TriggerChannelRead(ChannelId /*channel*/) {
  const bool down = ReadLevel();
  if (key.edges == TriggerEdges::Press) return key.hooks.pressed();
  if (key.edges == TriggerEdges::Release) return key.hooks.released();
  FollowLevel(down);
}

}  // namespace

void InstallHooks(const TriggerKeyHooks& hooks) { key.hooks = hooks; }

bool TriggerChannelOpen(TriggerEdges edges) {
  BoardDescriptor device = OpenOnBoard(driver::kPath, O_RDWR);
  if (!device) return false;
  key.edges = edges;
  key.settleTimer = TimerCreate(TimerKind::OneShot, [] { FollowLevel(ReadLevel()); });
  if (key.settleTimer == kNoTimer) return false;
  key.channel = IoChannelAdd(ChannelType::Trigger, std::move(device), {.read = TriggerChannelRead});
  Request(driver::kSetEdges, static_cast<uint32_t>(edges));
  Request(driver::kSetFilter, kDriverFilter);
  Request(driver::kSetActiveLevel, driver::kLevelDown);
  return key.channel != kNoChannel;
}

bool TriggerIsDown() { return key.down; }

bool TriggerWakeMode(TriggerEdges edges) {
  return Request(driver::kSetWakeMode, static_cast<uint32_t>(edges)).has_value();
}

void SetTriggerClock(TriggerClock now) { key.clock = now != nullptr ? now : Clock::now; }

std::optional<Clock::time_point> TriggerPressTime() {
  const Clock::time_point time = key.lastPress;
  return time != kNever ? std::optional(time) : std::nullopt;
}

}  // namespace kestro
