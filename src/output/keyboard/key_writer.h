// Key presses as reports to the host, and the lock keys that keypad codes depend on.
#pragma once

#include <cstdint>
#include <string_view>

#include "output/keyboard/hid_keys.h"

namespace kestro::output {

// The host as the keyboard sees it.
class KeyboardPort {
 public:
  virtual ~KeyboardPort() = default;

  // One report, in which only this key is down.
  virtual bool Write(Key down) = 0;
  virtual uint8_t Leds() = 0;
  virtual void Pause(int milliseconds) = 0;
};

// Serves one text. After a failed report it types no more, since a text with holes would pass for a good one.
class KeyWriter {
 public:
  explicit KeyWriter(KeyboardPort& port) : port_(port) {}

  // The modifiers go down before the key and up after it. A key without a usage types nothing.
  void KeyAction(Key key);
  // The same, but after a lock key it waits for the host to answer.
  void KeyTap(Key key);

  // Left Alt with the digits on the keypad. Num Lock is switched on for it and stays so until ReleaseNumLock.
  void AltDigits(std::string_view digits);
  // Types nothing for 0.
  void AltCode(unsigned value);
  void AltCodeWithZero(unsigned value);

  void ReleaseNumLock();
  // Taps every lock key whose light differs from these.
  void RestoreLocks(uint8_t leds);

  uint8_t Leds() { return port_.Leds(); }
  void Pause(int milliseconds);
  bool Failed() const { return failed_; }

 private:
  void Write(Key down);
  void AwaitLedChange(uint8_t before);

  KeyboardPort& port_;
  bool holdsNumLock_ = false;
  bool failed_ = false;
};

}  // namespace kestro::output
