// Hand-made records and settings for the output tests.
#pragma once

#include <string>
#include <vector>

#include "frontend/decode_result.h"
#include "settings/defaults.h"
#include "settings/profile.h"

namespace kestro {

// One setting for a profile, either a number for a field or text for a byte range. The
// constructors are implicit so that tests can write {field, value}, or just the field to switch it
// on.
struct Choice {
  Choice(Field field, unsigned value = 1) : field(field), value(value) {}
  // The text starts at the first byte of the range; value stays 0.
  Choice(ByteRange range, std::string_view text) : field(range[0]), text(text) {}

  Field field;
  unsigned value = 0;
  std::string text;
};

using Choices = std::vector<Choice>;

inline SettingsProfile FactoryProfileWith(const Choices& settings) {
  SettingsProfile profile;
  SettingsDefaults(profile);
  // Choices are applied in order, so a later one overrides an earlier one. A number has empty
  // text, so CopyIn adds nothing; for text, Set clears the first byte and CopyIn then writes over
  // it.
  for (const Choice& setting : settings) {
    profile.Set(setting.field, setting.value);
    profile.CopyIn(setting.field.byte, AsBytes(setting.text));
  }
  return profile;
}

// Fields without an argument keep their defaults; tests set them afterwards.
inline DecodeResult Symbol(SymbologyCode code, std::string_view data, uint32_t modifiers = 0,
                           std::string_view part = "") {
  DecodeResult result{.symbologyCode = code, .modifiers = modifiers};
  result.data.Assign(AsBytes(data));
  result.partData.Assign(AsBytes(part));
  return result;
}

inline DecodeResult WithLetter(uint8_t letter, DecodeResult result) {
  result.symbologyLetter = letter;
  return result;
}

inline std::string DataOf(const DecodeResult& result) { return std::string(AsText(result.data)); }

inline std::vector<std::string> DataOf(std::span<const DecodeResult> results) {
  std::vector<std::string> texts;
  for (const DecodeResult& result : results) texts.push_back(DataOf(result));
  return texts;
}

}  // namespace kestro
