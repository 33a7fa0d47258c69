#include "devices/trigger_key.h"

#include <fcntl.h>

#include <atomic>

#include "board/drivers.h"
#include "runtime/io_channel.h"

namespace kestro {
namespace {

namespace driver = trigger_driver;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::microseconds kBounceTime{30'100};
constexpr uint32_t kDriverFilter = 20;
constexpr Clock::time_point kNever{};

struct TriggerKey {
  TriggerKeyHooks hooks;
  std::atomic<ChannelId> channel = kNoChannel;
  TriggerEdges edges = TriggerEdges::Both;
  std::atomic<Clock::time_point> lastPress = kNever;
  // Reading the level clears the driver's readiness, so only the IO thread does it; it would miss edges otherwise.
  std::atomic<bool> down = false;
  // The IO thread's own.
  bool takenAsDown = false;
  Clock::time_point lastChange = kNever;
};
TriggerKey key;

// The word as the driver left it.
std::optional<uint32_t> Request(uint32_t request, uint32_t word = 0) {
  const auto descriptor = key.channel != kNoChannel ? IoChannelDescriptor(key.channel) : nullptr;
  if (!descriptor || TheBoard().Control(descriptor->Get(), request, &word) < 0) return std::nullopt;
  return word;
}

void TriggerChannelRead(ChannelId /*channel*/) {
  const bool down = Request(driver::kReadLevel) == driver::kLevelDown;
  key.down = down;
  if (key.edges == TriggerEdges::Press) return key.hooks.pressed();
  if (key.edges == TriggerEdges::Release) return key.hooks.released();

  const auto now = Clock::now();
  if (down == key.takenAsDown || now - key.lastChange <= kBounceTime) return;
  key.takenAsDown = down;
  key.lastChange = now;
  if (!down) return key.hooks.released();
  key.lastPress = now;
  key.hooks.pressed();
}

}  // namespace

void InstallHooks(const TriggerKeyHooks& hooks) { key.hooks = hooks; }

bool TriggerChannelOpen(TriggerEdges edges) {
  BoardDescriptor device = OpenOnBoard(driver::kPath, O_RDWR);
  if (!device) return false;
  key.edges = edges;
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

std::optional<Clock::time_point> TriggerPressTime() {
  const Clock::time_point time = key.lastPress;
  return time != kNever ? std::optional(time) : std::nullopt;
}

}  // namespace kestro
