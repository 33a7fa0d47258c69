/*
 * Plays tones through the beeper driver and spaces patterns by letting the calling task sleep. The
 * volume setting is sent ahead of each tone or sequence, so a change takes effect with the next
 * sound. A pattern leaves a timer running for its last tone and pause, and the next pattern waits
 * for it; single tones and sequences neither wait for that timer nor start it.
 */
#include "devices/beeper.h"

#include <algorithm>
#include <array>
#include <span>

#include "board/drivers.h"
#include "devices/driver_handle.h"
#include "devices/led.h"
#include "runtime/app_timers.h"
#include "runtime/task.h"
#include "settings/fields/signals.h"

namespace kestro {
namespace {

using beeper_driver::Tone;

constexpr int kErrorHertz = 250;
constexpr std::array<Tone, 5> kPowerUpTones = {{{2730, 100}, {0, 50}, {2730, 100}, {0, 70}, {2730, 100}}};
constexpr auto kSaveErrorTones = [] {
  std::array<Tone, 11> tones{};  // the last one stays empty
  std::fill(tones.begin(), tones.end() - 1, Tone{kErrorHertz, 500});
  return tones;
}();
// By "GF", whose 0 is silence.
constexpr std::array kGoodReadHertz = {0, 2315, 1866, 2500, 2874, 3401, 4098, 2700};

DriverHandle beeper;

void SetVolume() { beeper.Send<uint32_t>(beeper_driver::kSetVolume, ActiveProfile()[kBeeperVolume]); }

// The request carries a pointer, not the tones themselves; both sequences here have static
// storage, so it stays valid after the call.
void ToneSequence(std::span<const Tone> tones) {
  SetVolume();
  beeper.Send(beeper_driver::kPlaySequence,
              beeper_driver::Sequence{.count = static_cast<uint32_t>(tones.size()), .tones = tones.data()});
}

}  // namespace

bool BeeperOpen() { return beeper.Open(beeper_driver::kPath); }

void BeeperClose() { beeper.Close(); }

void BeeperTone(int hertz, int milliseconds) {
  SetVolume();
  beeper.Send(beeper_driver::kPlayTone, Tone{static_cast<uint32_t>(hertz), static_cast<uint32_t>(milliseconds)});
}

void AwaitBeepEnd() {
  constexpr int kLongestWaitMs = 30'000;
  // The timer can run out between the two calls; the clamp keeps the sleep from going below zero.
  if (!TimerIsIdle(AppTimer::BeepEnd)) TaskSleep(std::clamp(TimerRemainingMs(AppTimer::BeepEnd), 0, kLongestWaitMs));
}

// With count 3, onMs 60 and offMs 3, the task sleeps 63 ms after each of the first two tones,
// starts the timer for 63 ms at the third and returns. A count of 0 only waits for the previous
// pattern.
void Beep(const BeepPattern& pattern) {
  const KillShield shield;
  AwaitBeepEnd();
  const int periodMs = pattern.onMs + pattern.offMs;
  for (int tone = 1; tone <= pattern.count; ++tone) {
    BeeperTone(pattern.hertz > 0 ? pattern.hertz : kDefaultBeepHertz, pattern.onMs);
    if (tone < pattern.count) {
      TaskSleep(periodMs);
    } else {
      TimerStart(AppTimer::BeepEnd, periodMs);
    }
    if (pattern.flashLed && ActiveProfile()[kGoodReadLed]) LedFlash(2 * pattern.onMs);
  }
}

int BeepDurationMs() { return ActiveProfile()[kLongBeeps] ? 60 : 30; }

// Pitch 0 silences the beep and the light alike. With the beep switched off, the light alone
// flashes for 150 or 300 ms.
void GoodReadBeep(int count) {
  const SettingsProfile& profile = ActiveProfile();
  const int hertz = kGoodReadHertz[profile[kGoodReadPitch]];
  if (count <= 0 || hertz == 0) return;
  if (profile[kGoodReadBeep]) {
    Beep({.count = count, .hertz = hertz, .onMs = BeepDurationMs(), .offMs = 3, .flashLed = true});
  } else if (profile[kGoodReadLed]) {
    LedFlash(5 * BeepDurationMs());
  }
}

void ErrorBeepPattern(int count) { Beep({.count = count, .onMs = BeepDurationMs(), .offMs = BeepDurationMs()}); }

void ErrorBeep() { BeeperTone(kErrorHertz, 100); }

void ErrorToneLong() { BeeperTone(kErrorHertz, 5000); }

void PowerUpTones() { ToneSequence(kPowerUpTones); }

void SaveErrorTones() { ToneSequence(kSaveErrorTones); }

}  // namespace kestro
