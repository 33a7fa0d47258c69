// The keyboard page of the USB HID usage tables, as far as it is typed here.
#pragma once

#include <cstdint>

namespace kestro::output {

namespace usage {
inline constexpr uint8_t kNone = 0x00;
inline constexpr uint8_t kEnter = 0x28;
inline constexpr uint8_t kEscape = 0x29;
inline constexpr uint8_t kBackspace = 0x2A;
inline constexpr uint8_t kTab = 0x2B;
inline constexpr uint8_t kSpace = 0x2C;
inline constexpr uint8_t kRightBracket = 0x30;
inline constexpr uint8_t kCapsLock = 0x39;
inline constexpr uint8_t kPrintScreen = 0x46;
inline constexpr uint8_t kScrollLock = 0x47;
inline constexpr uint8_t kInsert = 0x49;
inline constexpr uint8_t kHome = 0x4A;
inline constexpr uint8_t kPageUp = 0x4B;
inline constexpr uint8_t kDelete = 0x4C;
inline constexpr uint8_t kEnd = 0x4D;
inline constexpr uint8_t kPageDown = 0x4E;
inline constexpr uint8_t kRight = 0x4F;
inline constexpr uint8_t kLeft = 0x50;
inline constexpr uint8_t kDown = 0x51;
inline constexpr uint8_t kUp = 0x52;
inline constexpr uint8_t kNumLock = 0x53;
inline constexpr uint8_t kKeypadEnter = 0x58;

// The key that has this letter on a US keyboard.
constexpr uint8_t Letter(char lowerCase) { return 0x04 + (lowerCase - 'a'); }
// F1 to F12.
constexpr uint8_t Function(int number) { return 0x3A + number - 1; }
constexpr uint8_t KeypadDigit(int digit) { return 0x59 + (digit + 9) % 10; }
}  // namespace usage

// The first byte of an input report.
inline constexpr uint8_t kLeftCtrl = 0x01;
inline constexpr uint8_t kLeftShift = 0x02;
inline constexpr uint8_t kLeftAlt = 0x04;
inline constexpr uint8_t kRightAlt = 0x40;

// The first byte of the host's output report.
inline constexpr uint8_t kNumLockLed = 0x01;
inline constexpr uint8_t kCapsLockLed = 0x02;
inline constexpr uint8_t kScrollLockLed = 0x04;

struct Key {
  uint8_t usage = usage::kNone;
  uint8_t modifiers = 0;

  friend constexpr bool operator==(Key, Key) = default;
};

}  // namespace kestro::output
