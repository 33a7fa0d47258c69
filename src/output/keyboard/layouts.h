// Which key types which character in the host's keyboard layout. docs/keyboard.md lists the layout numbers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "output/keyboard/hid_keys.h"

namespace kestro::output {

struct CharacterKeys {
  Key key;       // no usage: the character is not typed
  Key finisher;  // follows a dead key
};

// By ASCII code.
using KeyTable = std::array<CharacterKeys, 128>;

// A number without a list gives the US layout.
KeyTable KeyTableBuild(int layout);

Key KeyAfterDeadKey(int layout, uint8_t character);

// In this layout the letters of Polish are typed as keys when they come as UTF-8.
inline constexpr int kPolishLayout = 58;
std::optional<Key> PolishLetterKey(uint8_t lead, uint8_t trail);

}  // namespace kestro::output
