// Keys by their position number on a PC keyboard, and the US layout that every other one is told apart from.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "base/bytes.h"
#include "output/keyboard/hid_keys.h"

namespace kestro::output {

// Where a layout has a character.
struct KeyPlace {
  uint8_t character = 0;
  uint8_t position = 0;
  uint8_t modifiers = 0;
  bool dead = false;  // the key types nothing until another follows
};

inline constexpr uint8_t kSpacePosition = 61;

inline constexpr auto kUsageOfPosition = [] {
  std::array<uint8_t, 149> usages{};
  const auto from = [&usages](size_t position, std::initializer_list<uint8_t> run) {
    for (const uint8_t usage : run) usages.at(position++) = usage;
  };
  from(1, {0x35, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x2D, 0x2E, 0x89, 0x2A});  // digits row
  from(16, {0x2B, 0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C, 0x18, 0x0C, 0x12, 0x13, 0x2F, 0x30, 0x31});       // Tab row
  from(30, {0x39, 0x04, 0x16, 0x07, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F, 0x33, 0x34, 0x32, 0x28});       // Caps Lock row
  from(44, {0xE1, 0x64, 0x1D, 0x1B, 0x06, 0x19, 0x05, 0x11, 0x10, 0x36, 0x37, 0x38, 0x87, 0xE5});       // Shift row
  from(58, {0xE0, 0xE3, 0xE2, 0x2C, 0xE6, 0xE7, 0xE4});                                                 // space bar row
  from(75, {0x49, 0x4C, 0x65, 0, 0x50, 0x4A, 0x4D, 0, 0x52, 0x51, 0x4B, 0x4E, 0, 0, 0x4F});             // cursor block
  from(90, {0x53, 0x5F, 0x5C, 0x59, 0, 0x54, 0x60, 0x5D, 0x5A, 0x62});                                  // keypad
  from(100, {0x55, 0x61, 0x5E, 0x5B, 0x63, 0x56, 0x57, 0x85, 0x58, 0x67});
  from(110, {0x29, 0, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45});  // function row
  from(124, {0x46, 0x47, 0x48, 0, 0, 0x65, 0x68, 0x69, 0x6A});
  from(147, {0x8B, 0x88});
  return usages;
}();

// By ASCII code.
inline constexpr auto kUsLayout = [] {
  constexpr uint8_t kKeypadDeletePosition = 104;
  std::array<KeyPlace, 128> places{};
  const auto row = [&places](uint8_t first, std::string_view characters, uint8_t modifiers = 0) {
    for (const uint8_t character : characters) places.at(character) = {character, first++, modifiers};
  };
  row(1, "`1234567890-=");
  row(1, "~!@#$%^&*()_+", kLeftShift);
  row(17, "qwertyuiop[]\\");
  row(17, "QWERTYUIOP{}|", kLeftShift);
  row(31, "asdfghjkl;'");
  row(31, "ASDFGHJKL:\"", kLeftShift);
  row(46, "zxcvbnm,./");
  row(46, "ZXCVBNM<>?", kLeftShift);
  row(kSpacePosition, " ");
  row(kKeypadDeletePosition, "\x7F");
  return places;
}();

// The layouts in which a space is typed to make a dead key give its own character.
inline constexpr int kSpaceAfterDeadKeyLayouts[] = {2, 3, 5, 14, 16, 19, 20, 21, 23, 27, 57};

}  // namespace kestro::output
