// What a computer makes of USB keyboard reports. The layouts are xkb's own, so this reader is independent of the
// firmware's tables. Alt with keypad digits enters a character by its number, as on a US desktop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace kestro::sim {

class KeyboardHost {
 public:
  static constexpr size_t kReportSize = 8;

  struct Keystroke {
    std::string name;  // "A", "F8", "Return", "Alt+0233"
    std::string text;  // UTF-8; Enter gives a line feed, and a key that types nothing an empty text
  };

  // Throws when xkb has no such layout.
  explicit KeyboardHost(const std::string& layout = "us", const std::string& variant = "");
  ~KeyboardHost();
  KeyboardHost(KeyboardHost&&) noexcept;
  KeyboardHost& operator=(KeyboardHost&&) noexcept;

  // The keystrokes that this report completes. Modifiers and dead keys are none by themselves.
  std::vector<Keystroke> Receive(ByteView report);

  // The LED report: Num Lock in bit 0, Caps Lock in bit 1, Scroll Lock in bit 2.
  uint8_t Leds() const { return leds_; }

 private:
  struct Xkb;

  void Press(uint8_t usage, std::vector<Keystroke>& strokes);
  void Release(uint8_t usage, std::vector<Keystroke>& strokes);

  std::unique_ptr<Xkb> xkb_;
  Bytes held_;  // usages, the modifiers among them
  std::string altDigits_;
  uint8_t leds_ = 0;
};

}  // namespace kestro::sim
