// One row of the command table, and what its handlers are given.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/static_vector.h"
#include "config/command_run.h"
#include "config/status.h"
#include "settings/profile.h"

namespace kestro {

// A binary command cannot hold a zero in every transport, so a space stands for it.
inline constexpr uint8_t kBinaryZero = ' ';

struct ValuePair {
  int given;
  int stored;
};
using ValueMap = std::span<const ValuePair>;

// How a binary command's value becomes the stored one, where a map does not say it all.
enum class BinaryValue {
  Plain,
  Doubled,
  KeyboardCountry,  // takes the values below kFirstCodePageChoice
  CodePageChoice,   // takes the others
};
inline constexpr int kFirstCodePageChoice = 88;

enum class CommandKind {
  Action,   // does something
  Field,    // sets a field, and answers "?" with it
  Special,  // its handlers do both
};

struct CommandCall;
using CommandHandler = CommandStatus (*)(CommandCall&);

struct ConfigCommand {
  std::string_view tag;
  std::string_view meaning;
  Field field{.width = 0};
  CommandKind kind;
  std::string_view settingCode;       // that an action runs,
  std::span<const Setting> settings;  // or the settings that it writes
  StaticVector<uint8_t, 3> code;      // of the binary command, if there is one
  ValueMap textMap;                   // a text value that is not in it is refused
  ValueMap binaryMap;                 // a binary value that is not in it is stored as it is
  BinaryValue binaryValue = BinaryValue::Plain;
  bool takesSign = false;
  bool binaryOnly = false;  // its handler reads value bytes, which a text does not give
  CommandHandler query = nullptr;
  CommandHandler execute = nullptr;

  constexpr ConfigCommand& Binary(std::initializer_list<uint8_t> bytes, ValueMap map = {}) {
    for (const uint8_t byte : bytes) code.Push(byte);
    binaryMap = map;
    return *this;
  }
  constexpr ConfigCommand& As(BinaryValue conversion) {
    binaryValue = conversion;
    return *this;
  }
  constexpr ConfigCommand& Values(ValueMap map) {
    textMap = map;
    return *this;
  }
  constexpr ConfigCommand& BinaryOnly() {
    binaryOnly = true;
    return *this;
  }
  constexpr ConfigCommand& Signed() {
    takesSign = true;
    return *this;
  }
  constexpr ConfigCommand& Code(std::string_view text) {
    settingCode = text;
    return *this;
  }
  constexpr ConfigCommand& Writes(std::span<const Setting> list) {
    settings = list;
    return *this;
  }
  constexpr ConfigCommand& Answers(CommandHandler handler) {
    query = handler;
    return *this;
  }
  constexpr ConfigCommand& Runs(CommandHandler handler) {
    execute = handler;
    return *this;
  }
};

constexpr ConfigCommand Action(std::string_view tag, std::string_view meaning) {
  return {.tag = tag, .meaning = meaning, .kind = CommandKind::Action};
}
constexpr ConfigCommand Special(std::string_view tag, std::string_view meaning) {
  return {.tag = tag, .meaning = meaning, .kind = CommandKind::Special};
}
constexpr ConfigCommand Option(std::string_view tag, Field field, std::string_view meaning) {
  return {.tag = tag, .meaning = meaning, .field = field, .kind = CommandKind::Field};
}
// Takes a number like an option, but has no field of its own.
constexpr ConfigCommand Option(std::string_view tag, std::string_view meaning) {
  return {.tag = tag, .meaning = meaning, .kind = CommandKind::Field};
}

struct CommandCall {
  CommandRun& run;
  const ConfigCommand& command;
  ByteView value;
  bool binary = false;
  std::string answer;  // follows the tag in the response

  std::string_view Text() const { return UpToNul(AsText(value)); }
  // Missing bytes count as 0.
  uint8_t Byte(size_t index) const { return index < value.size() ? value[index] : 0; }
  uint8_t ByteOrZero(size_t index) const { return Byte(index) == kBinaryZero ? 0 : Byte(index); }
  // The decimal value of a text command, the first byte of a binary one.
  int Number() const;
};

// The number that the text starts with; 0 when there is none, and the nearest int when it is too large.
int LeadingNumber(std::string_view text);

}  // namespace kestro
