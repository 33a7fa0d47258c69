#include "output/keyboard/key_writer.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kestro::output {
namespace {

constexpr int kLedAnswerLimitMs = 200;
constexpr int kLedPollMs = 2;

struct LockKey {
  uint8_t usage;
  uint8_t led;
};

constexpr LockKey kLockKeys[] = {
    {usage::kCapsLock, kCapsLockLed}, {usage::kNumLock, kNumLockLed}, {usage::kScrollLock, kScrollLockLed}};

}  // namespace

void KeyWriter::KeyAction(Key key) {
  if (key.usage == usage::kNone) return;
  const Key modifiersAlone{.modifiers = key.modifiers};
  if (key.modifiers != 0) Write(modifiersAlone);
  Write(key);
  Write(modifiersAlone);
  if (key.modifiers != 0) Write({});
}

void KeyWriter::KeyTap(Key key) {
  const uint8_t before = Leds();
  KeyAction(key);
  if (std::ranges::count(kLockKeys, key.usage, &LockKey::usage) > 0) AwaitLedChange(before);
}

void KeyWriter::AltDigits(std::string_view digits) {
  if (!holdsNumLock_ && !(Leds() & kNumLockLed)) {
    holdsNumLock_ = true;
    KeyTap({usage::kNumLock});
  }
  const Key altAlone{.modifiers = kLeftAlt};
  Write(altAlone);
  for (const char digit : digits) {
    Write({usage::KeypadDigit(digit - '0'), kLeftAlt});
    Write(altAlone);
  }
  Write({});
}

void KeyWriter::AltCode(unsigned value) {
  if (value != 0) AltDigits(std::to_string(value));
}

void KeyWriter::AltCodeWithZero(unsigned value) { AltDigits(value == 0 ? "0" : "0" + std::to_string(value)); }

void KeyWriter::ReleaseNumLock() {
  if (std::exchange(holdsNumLock_, false)) RestoreLocks(Leds() & ~kNumLockLed);
}

void KeyWriter::RestoreLocks(uint8_t leds) {
  for (const LockKey& lock : kLockKeys) {
    if ((Leds() ^ leds) & lock.led) KeyTap({lock.usage});
  }
}

void KeyWriter::Pause(int milliseconds) {
  if (!failed_ && milliseconds > 0) port_.Pause(milliseconds);
}

void KeyWriter::Write(Key down) { failed_ = failed_ || !port_.Write(down); }

void KeyWriter::AwaitLedChange(uint8_t before) {
  for (int waited = 0; waited < kLedAnswerLimitMs && Leds() == before; waited += kLedPollMs) Pause(kLedPollMs);
}

}  // namespace kestro::output
