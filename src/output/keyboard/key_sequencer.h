// Types bytes one by one as the keys of the host's layout, at the set pace.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "output/keyboard/key_writer.h"
#include "output/keyboard/layouts.h"
#include "settings/profile.h"

namespace kestro::output {

// The settings that take effect when the host port is applied, not at once.
struct alignas(4) SequencerOptions {
  uint16_t delayMs = 0;                 // after each character
  bool altMode = false;                 // every printable character is an Alt code
  bool controlBytesAsCtrlKeys = false;  // else they are function keys

  static SequencerOptions From(const SettingsProfile& profile);
};

class KeySequencer {
 public:
  // Control bytes can hold Alt or Ctrl down for later keys, also for those of later texts: hence latchedModifiers.
  KeySequencer(const SettingsProfile& profile, SequencerOptions options, uint8_t& latchedModifiers, KeyWriter& keys);

  void Type(ByteView text);

 private:
  void TypeCharacter(uint8_t character);
  bool TypeSpecialGs();
  void TypeAsFunctionKey(uint8_t control);
  void TypeAsCtrlKey(uint8_t control);
  void TypeAsFourDigitCode(uint8_t byte);
  void Press(Key key);
  void PauseAfter(uint8_t character);

  const SettingsProfile& profile_;
  SequencerOptions options_;
  uint8_t& latchedModifiers_;
  KeyWriter& keys_;
  int layout_;
  KeyTable table_;
};

}  // namespace kestro::output
