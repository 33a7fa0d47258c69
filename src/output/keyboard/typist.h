// Types one packet: chooses between keys and Alt codes as the settings say, and adds the prefix and suffix keys.
#pragma once

#include "base/bytes.h"
#include "output/keyboard/key_sequencer.h"
#include "output/keyboard/key_writer.h"
#include "settings/profile.h"

namespace kestro::output {

class Typist {
 public:
  Typist(const SettingsProfile& profile, SequencerOptions options, uint8_t& latchedModifiers, KeyboardPort& port)
      : profile_(profile), keys_(port), sequencer_(profile, options, latchedModifiers, keys_) {}

  // False when a report or a conversion failed.
  bool TypePacket(ByteView packet);

 private:
  void KeyboardOutputText(ByteView text);
  void TapAffixKey(Field modifiers, Field usage);
  void TypeWithControlKeys(ByteView text);
  void TapControlKey(uint8_t control);
  void TypeBytes(ByteView text);
  void KeyboardCodePageOutput(ByteView text);
  void AltCodeBytes(ByteView text);
  void AltCodeCp1251(ByteView text);
  void AltCodeUcs2(ByteView text);
  template <typename Values>
  void TypeCodesWithZero(const Values& values);
  Bytes ConvertedFromUtf8(const char* encoding, ByteView text);

  const SettingsProfile& profile_;
  KeyWriter keys_;
  KeySequencer sequencer_;
  bool conversionFailed_ = false;
};

// False where letters are typed as Alt codes, which Caps Lock has no effect on.
bool TypesLettersAsKeys(const SettingsProfile& profile);

}  // namespace kestro::output
