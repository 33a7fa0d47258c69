// Prints docs/commands.md from the command table.

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "config/commands/parser.h"
#include "config/commands/table.h"
#include "settings/defaults.h"
#include "tools/generator_arguments.h"

namespace kestro {
namespace {

constexpr std::string_view kIntroduction = R"(# Commands

<!-- Generated: build/kestro-command-reference > docs/commands.md -->

Every command, in the order of the scanner's own table. [host-protocol.md](host-protocol.md) says how to send one, as text,
in a frame or as a barcode.

- A command with a default is a setting: `TAG 1` sets it and `TAG ?` asks for it. A switch is on at 1. A longest length
  of 0 stands for the symbology's own limit. A value outside *Values* is refused with NAK and changes nothing.
- *Stored* is the byte of the profile and its bits. Some settings share theirs; writing one then writes the other.
- *Binary* is the code of the binary command in hexadecimal, and the value bytes that are translated (`given:stored`, in
  decimal). Any other value is stored as it is. A value of 0 is sent as 32. A stored value wider than its field
  leaves the field's low bits: `AIM`'s 32:2 switches it off.
- The presets are lists of settings, not the factory values of their symbology.
- A tag marked (binary) is that of an earlier row too, which the text command runs; only the binary code reaches this one.
)";

// The separator goes in only once text holds something, so none leads or trails. Items 0x10 and
// 0x02 with Hex and a space give "10 02"; no items give an empty string, which Binary relies on to
// leave out its backquotes.
template <typename Items, typename Format>
std::string Joined(const Items& items, std::string_view separator, Format format) {
  std::string text;
  for (const auto& item : items) text.append(text.empty() ? "" : separator).append(format(item));
  return text;
}

std::string Hex(uint8_t byte) {
  // Two digits and the closing null: a byte never needs more than "FF".
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

// Byte 12 with firstBit 4 gives "12.4-6" at width 3 and "12.4" at width 1. At width 8 the whole
// byte is meant, so the bits are left out and "12" remains.
std::string Place(Field field) {
  std::string text = std::to_string(field.byte);
  if (field.width < 8) text += "." + std::to_string(field.firstBit);
  if (field.width < 8 && field.width > 1) text += "-" + std::to_string(field.firstBit + field.width - 1);
  return text;
}

// A width of 0 marks a row without a field of its own. Its settings are listed instead, each with
// the value it writes, such as "12.4-6=3, 15=1".
std::string Stored(const ConfigCommand& command) {
  if (command.field.width > 0) return Place(command.field);
  return Joined(command.settings, ", ",
                [](const Setting& each) { return Place(each.field) + "=" + std::to_string(each.value); });
}

std::string Binary(const ConfigCommand& command) {
  std::string text = Joined(command.code, " ", Hex);
  if (!text.empty()) text = "`" + text + "`";
  for (const auto [given, stored] : command.binaryMap) {
    // A pair is plain when it stores what was given, with kBinaryZero read as 0. So 5:5 is left
    // out and 5:7 is printed.
    const bool isPlain = stored == (given == kBinaryZero ? 0 : given);
    if (!isPlain) text += " " + std::to_string(given) + ":" + std::to_string(stored);
  }
  if (command.binaryValue == BinaryValue::Doubled) text += " doubled";
  if (command.binaryValue == BinaryValue::KeyboardCountry) text += " counts from 1";
  return text;
}

// A text command runs the first row of its tag; a later row of the same tag is reached by its binary code alone.
bool IsFirstOfItsTag(const ConfigCommand& command) {
  const auto rows = CommandTable();
  // This compares addresses, not contents, so command must be a reference to a row inside
  // CommandTable(). A copy of a row would never count as the first of its tag.
  return &*std::ranges::find(rows, command.tag, &ConfigCommand::tag) == &command;
}

void PrintSection(std::string_view title, CommandRows commands, const SettingsProfile& defaults) {
  std::cout << "\n## " << title
            << "\n\n| Tag | Meaning | Values | Default | Stored | Binary |\n|---|---|---|---|---|---|\n";
  // The loop has to bind by reference, because IsFirstOfItsTag looks at the row's address.
  for (const ConfigCommand& command : commands) {
    const bool isText = IsFirstOfItsTag(command);
    // A row without a field has no single value to look up in the profile, so its Default cell
    // stays empty.
    const std::string factory = command.field.width > 0 ? CommandValueText(command, defaults) : "";
    std::cout << "| `" << command.tag << "`" << (isText ? "" : " (binary)") << " | " << command.meaning << " | "
              << (isText ? AllowedValues(command) : "") << " | " << factory << " | " << Stored(command) << " | "
              << Binary(command) << " |\n";
  }
}

}  // namespace
}  // namespace kestro

int main(int argc, char** argv) {
  using namespace kestro;
  constexpr std::string_view kUsage =
      "Usage: kestro-command-reference > docs/commands.md\n"
      "Prints the reference of every command, from the scanner's own command table.\n";
  // This comes before any Markdown is written, so a refused argument leaves standard output empty.
  if (const auto status = tools::AnswerArguments(argc, argv, "kestro-command-reference", kUsage)) return *status;
  SettingsProfile defaults;
  // The profile must be filled before the first section, since PrintSection reads the Default
  // column out of it.
  SettingsDefaults(defaults);
  std::cout << kIntroduction;
  // The groups are named here by hand and nothing compares them with CommandTable(). A group
  // without a call would be missing from the reference without any error.
  PrintSection("Service, decoder, exposure, scanning and signals", DeviceCommands(), defaults);
  PrintSection("Output format, serial line and groups of symbologies", FormatCommands(), defaults);
  PrintSection("Linear symbologies", LinearCommands(), defaults);
  PrintSection("Stacked, matrix and postal symbologies, OCR", AreaCommands(), defaults);
  PrintSection("Host control and exposure limits", HostCommands(), defaults);
}
