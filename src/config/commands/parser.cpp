#include "config/commands/parser.h"

#include <climits>
#include <cstdlib>
#include <utility>

#include "config/codes/setting_code.h"
#include "config/commands/table.h"

namespace kestro {
namespace {

using enum CommandStatus;

constexpr size_t kMaxValueLength = 127;
constexpr std::string_view kQuery = "?";

std::optional<int> StoredValue(ValueMap map, int given) {
  const auto pair = std::ranges::find(map, given, &ValuePair::given);
  return pair == map.end() ? std::nullopt : std::optional(pair->stored);
}

bool IsStoredValue(ValueMap map, int stored) { return std::ranges::count(map, stored, &ValuePair::stored) > 0; }

std::string GivenValue(ValueMap map, int stored) {
  const auto pair = std::ranges::find(map, stored, &ValuePair::stored);
  return std::to_string(pair == map.end() ? stored : pair->given);
}

// Binary commands count the countries from 1, but for a few numbers that are no country's.
int KeyboardCountry(int number) {
  constexpr int kUnassigned[] = {0, 7, 47, 48, 70, 71, 72, 73};
  return std::ranges::count(kUnassigned, number) > 0 ? number : number - 1;
}

bool IsMeantForAnotherRow(const CommandCall& call) {
  const bool choosesCodePage = call.Byte(0) >= kFirstCodePageChoice;
  return call.command.binaryValue == (choosesCodePage ? BinaryValue::KeyboardCountry : BinaryValue::CodePageChoice);
}

// A binary value has seven bits in each byte, low byte first.
int BinaryNumber(const CommandCall& call) {
  const int first = call.command.binaryValue == BinaryValue::Doubled ? call.ByteOrZero(0) * 2 : call.Byte(0);
  return first + 128 * call.Byte(1);
}

std::string_view FirstWord(std::string_view text) { return text.substr(0, text.find(' ')); }

// A number that the field cannot hold would be cut to its low bits, and something else stored than was acknowledged.
bool Fits(Field field, int value) { return value >= 0 && value <= field.Mask() >> field.firstBit; }

// The range is that of what was sent: a value that a map names is the table's own, and a field narrower than it keeps
// the low bits.
std::optional<int> ValueToStore(const CommandCall& call) {
  const ConfigCommand& command = call.command;
  // A handler of a binary command reads the value bytes as it pleases, and the number is not its value then.
  const bool isNumber = command.field.width > 0 && (!call.binary || !command.execute);
  const auto fitting = [&](int number) -> std::optional<int> {
    if (isNumber && !Fits(command.field, number)) return std::nullopt;
    return number;
  };
  if (!call.binary) {
    const std::string_view word = FirstWord(call.Text());
    const int number = LeadingNumber(word);
    if (std::to_string(number) != word || (number < 0 && !command.takesSign)) return std::nullopt;
    return command.textMap.empty() ? fitting(number) : StoredValue(command.textMap, number);
  }
  const int number = BinaryNumber(call);
  switch (command.binaryValue) {
    case BinaryValue::KeyboardCountry:
      return fitting(KeyboardCountry(number));
    case BinaryValue::Doubled:  // twice 16 is no space
      return fitting(number);
    case BinaryValue::Plain:
    case BinaryValue::CodePageChoice:
      break;
  }
  if (const auto mapped = StoredValue(command.binaryMap, number)) return mapped;
  // A space stands for a zero, and is one in a field too narrow to hold it as a character.
  const int value = number == kBinaryZero && isNumber && !Fits(command.field, number) ? 0 : number;
  // Where the text values have names, only a value that some name stands for is one that the field has.
  const bool named = IsStoredValue(command.textMap, value) || IsStoredValue(command.binaryMap, value);
  if (!command.textMap.empty() && !named) return std::nullopt;
  return fitting(value);
}

bool IsQuery(const CommandCall& call) { return call.Text() == kQuery; }

// Such a handler would take the characters of a text for value bytes; a text may only ask.
bool IsTextForBinaryOnly(const CommandCall& call) { return call.command.binaryOnly && !call.binary && !IsQuery(call); }

CommandStatus RunField(CommandCall& call) {
  const ConfigCommand& command = call.command;
  if (IsQuery(call)) {
    call.answer = " " + GivenValue(call.binary ? command.binaryMap : command.textMap, ActiveProfile()[command.field]);
    return Accepted;  // a host that asks must not restart the scan it asks about
  }
  if (call.binary && IsMeantForAnotherRow(call)) return Accepted;
  const std::optional<int> value = ValueToStore(call);
  if (!value) return Refused;

  // The field is written whatever the handler says; without a field, the handler alone judges the value.
  const bool hasField = command.field.width > 0;
  const CommandStatus handled = command.execute ? command.execute(call) : Accepted;
  if (!hasField && handled == Refused) return Refused;
  if (WriteSetting(call.run, {command.field, static_cast<unsigned>(*value)}) == Refused) return Refused;
  call.answer = " " + (call.binary ? std::to_string(BinaryNumber(call)) : std::string(FirstWord(call.Text())));
  return Applied;
}

// The whole list sounds like one code.
CommandStatus WriteSettings(CommandRun& run, std::span<const Setting> settings) {
  const CommandFlags flags = std::exchange(run.flags, {});
  for (const Setting& setting : settings.first(settings.size() - 1)) WriteSetting(run, setting);
  run.flags = flags;
  return WriteSetting(run, settings.back());
}

CommandStatus RunAction(CommandCall& call) {
  const ConfigCommand& command = call.command;
  if (command.execute) return command.execute(call);
  if (!command.settingCode.empty()) return SettingCodeDispatch(call.run, command.settingCode);
  return command.settings.empty() ? Accepted : WriteSettings(call.run, command.settings);
}

CommandStatus RunSpecial(CommandCall& call) {
  const ConfigCommand& command = call.command;
  const std::string_view value = call.Text();
  if (!value.empty() && !IsQuery(call)) return command.execute ? command.execute(call) : Refused;
  if (command.query) command.query(call);
  // The bare command asks, unless its handler finds something to change.
  const bool changed = value.empty() && command.execute && command.execute(call) == Applied;
  return changed ? Applied : Accepted;
}

CommandStatus Run(CommandCall call, std::string& response) {
  response += call.command.tag;
  if (IsTextForBinaryOnly(call)) return Refused;
  CommandStatus status = Refused;
  switch (call.command.kind) {
    case CommandKind::Action:
      status = RunAction(call);
      break;
    case CommandKind::Field:
      status = RunField(call);
      break;
    case CommandKind::Special:
      status = RunSpecial(call);
      break;
  }
  response += call.answer;
  return status;
}

bool HasCode(const ConfigCommand& command, ByteView binary) {
  const auto plain = [](uint8_t byte) { return byte == kBinaryZero ? 0 : byte; };
  if (command.code.empty() || binary.empty() || command.code[0] != binary[0]) return false;
  for (size_t i = 1; i < command.code.size(); ++i) {
    if (plain(command.code[i]) != plain(i < binary.size() ? binary[i] : 0)) return false;
  }
  return true;
}

// The tag, a space and the value.
struct TextCommand {
  std::string tag;  // in capitals
  std::string_view value;

  // Nothing when the tag or the value is too long to be any command's.
  static std::optional<TextCommand> Split(std::string_view text) {
    std::string tag(FirstWord(text));
    const bool hasSpace = tag.size() < text.size();
    if (tag.size() > (hasSpace ? kMaxTagLength : kMaxTagLength - 1)) return std::nullopt;
    for (char& letter : tag) letter = IsLower(letter) ? static_cast<char>(letter - 'a' + 'A') : letter;
    std::string_view value = hasSpace ? text.substr(tag.size() + 1) : "";
    while (value.ends_with(' ')) value.remove_suffix(1);
    if (value.size() > kMaxValueLength) return std::nullopt;
    return TextCommand{std::move(tag), value};
  }

  const ConfigCommand* Row() const {
    const auto rows = CommandTable();
    const auto row = std::ranges::find(rows, tag, &ConfigCommand::tag);
    return row == rows.end() ? nullptr : &*row;
  }
};

ByteView BinaryValueBytes(const ConfigCommand& command, ByteView binary) {
  return binary.subspan(std::min(command.code.size(), binary.size()));
}

// What is refused for its value alone, before any handler or writer runs.
bool RefusesAtOnce(const CommandCall& call) {
  if (IsTextForBinaryOnly(call)) return true;
  switch (call.command.kind) {
    case CommandKind::Action:
      return false;
    case CommandKind::Field:
      return !IsQuery(call) && !(call.binary && IsMeantForAnotherRow(call)) && !ValueToStore(call);
    case CommandKind::Special:
      return !call.Text().empty() && !IsQuery(call) && !call.command.execute;
  }
  return true;
}

}  // namespace

int LeadingNumber(std::string_view text) {
  const long long number = std::strtoll(std::string(text).c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

int CommandCall::Number() const { return binary ? ByteOrZero(0) : LeadingNumber(Text()); }

CommandStatus CommandParse(CommandRun& run, std::string_view text, std::string& response) {
  const auto command = TextCommand::Split(text);
  if (!command) return Refused;
  const ConfigCommand* row = command->Row();
  return row ? Run({.run = run, .command = *row, .value = AsBytes(command->value)}, response) : Refused;
}

CommandStatus CommandParse(CommandRun& run, ByteView binary, std::string& response) {
  CommandStatus status = Refused;
  for (const ConfigCommand& command : CommandTable()) {
    if (!HasCode(command, binary)) continue;
    status =
        Run({.run = run, .command = command, .value = BinaryValueBytes(command, binary), .binary = true}, response);
  }
  return status;
}

bool CommandCheck(std::string_view text) {
  const auto command = TextCommand::Split(text);
  const ConfigCommand* row = command ? command->Row() : nullptr;
  CommandRun run;
  return row && !RefusesAtOnce({.run = run, .command = *row, .value = AsBytes(command->value)});
}

std::string_view CommandTag(std::string_view text) {
  const auto command = TextCommand::Split(text);
  const ConfigCommand* row = command ? command->Row() : nullptr;
  return row ? row->tag : std::string_view();
}

bool CommandCheck(ByteView binary) {
  const ConfigCommand* last = nullptr;
  for (const ConfigCommand& command : CommandTable()) {
    if (HasCode(command, binary)) last = &command;
  }
  CommandRun run;
  return last &&
         !RefusesAtOnce({.run = run, .command = *last, .value = BinaryValueBytes(*last, binary), .binary = true});
}

std::string AllowedValues(const ConfigCommand& command) {
  if (command.binaryOnly) return "";
  std::string text;
  for (const ValuePair pair : command.textMap) text += (text.empty() ? "" : ", ") + std::to_string(pair.given);
  if (!text.empty() || command.field.width == 0) return text;
  return command.field.width == 1 ? "0, 1" : "0-" + std::to_string(command.field.Mask() >> command.field.firstBit);
}

std::string CommandValueText(const ConfigCommand& command, const SettingsProfile& profile) {
  return GivenValue(command.textMap, profile[command.field]);
}

}  // namespace kestro
