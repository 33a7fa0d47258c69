/*
 * Answers the requests to the trigger key, beeper and LED, and notes sounds and light in the
 * journal. The key works as a handshake: a move makes the descriptor readable and counts as unseen
 * until the firmware reads the level, which lets another thread wait for that. Settings such as
 * volume or filter are accepted and ignored.
 */
#include "sim/devices/panel.h"

#include <string>
#include <utility>

namespace kestro::sim {

void TriggerKey::SetDown(bool down) {
  const std::lock_guard lock(mutex_);
  // Setting the position it already has is no change, so nobody is left waiting for it to be seen.
  if (std::exchange(down_, down) == down) return;
  changeSeen_ = false;
  readiness_.Set(true);
}

bool TriggerKey::ChangeWasSeen() const {
  const std::lock_guard lock(mutex_);
  return changeSeen_;
}

int TriggerKey::Control(uint32_t request, void* argument) {
  using namespace trigger_driver;
  const std::lock_guard lock(mutex_);
  switch (request) {
    case kReadLevel:
      *static_cast<uint32_t*>(argument) = down_ ? kLevelDown : kLevelUp;
      // Done under the same lock as the level, so no move can slip in between and be marked as
      // seen. Two moves before one read show only the last level.
      changeSeen_ = true;
      readiness_.Set(false);
      return 0;
    case kSetActiveLevel:
    case kSetFilter:
    case kSetEdges:
    case kSetWakeMode:
      return 0;
    default:
      return Fail(ENOTTY);
  }
}

std::vector<Beeper::Tone> Beeper::Tones() const {
  const std::lock_guard lock(mutex_);
  return {tones_.begin(), tones_.end()};
}

void Beeper::ForgetTones() {
  const std::lock_guard lock(mutex_);
  tones_.clear();
}

int Beeper::Control(uint32_t request, void* argument) {
  using namespace beeper_driver;
  const std::lock_guard lock(mutex_);
  switch (request) {
    case kSetVolume:
      return 0;
    case kPlayTone:
      Play({static_cast<const Tone*>(argument), 1});
      return 0;
    case kPlaySequence: {
      const auto& sequence = *static_cast<const Sequence*>(argument);
      Play({sequence.tones, sequence.count});
      return 0;
    }
    default:
      return Fail(ENOTTY);
  }
}

void Beeper::Play(std::span<const Tone> tones) {
  constexpr size_t kTonesRemembered = 256;
  std::string line;
  for (const Tone& tone : tones) {
    if (tones_.size() == kTonesRemembered) tones_.pop_front();
    tones_.push_back(tone);
    // Pauses are remembered but not noted: 2700 Hz for 60 ms, a pause and 2000 Hz for 80 ms read
    // "beep 2700 Hz 60 ms, 2000 Hz 80 ms".
    if (tone.hz == 0) continue;
    line += (line.empty() ? "beep " : ", ") + std::to_string(tone.hz) + " Hz " + std::to_string(tone.ms) + " ms";
  }
  if (!line.empty()) journal_.Note(line);
}

int Led::ControlValue(uint32_t request, uint32_t value) {
  using namespace led_driver;
  const std::lock_guard lock(mutex_);
  switch (request) {
    case kFlash:
      journal_.Note("led flash " + std::to_string(value) + " ms");
      return 0;
    case kSetState:
      // The exchange gives the old state and lit_ is then the new one, so only switching off a
      // dark LED goes unnoted.
      if (std::exchange(lit_, value != 0) || lit_) journal_.Note(lit_ ? "led on" : "led off");
      return 0;
    case kBlink:
      // Blinking counts as lit, so that a later switch-off is noted. A flash leaves the state
      // alone.
      lit_ = true;
      journal_.Note("led blink " + std::to_string(value) + " ms");
      return 0;
    case kReadBaseInput:
    case kSetBaseOutput:
      return 0;
    default:
      return Fail(ENOTTY);
  }
}

}  // namespace kestro::sim
