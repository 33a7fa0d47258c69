// Running commands and setting codes, from wherever they come. Any thread may call; one runs at a time.
// Each call gives one sound, starts at most one save of its own, and sends what its commands had to tell.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "config/status.h"

namespace kestro {

enum class CommandOrigin { Barcode, Host };

struct CommandResult {
  CommandStatus status = CommandStatus::Refused;  // of the last command
  bool anyRefused = false;
  std::string response;  // per command its tag, its value and ACK or NAK
};

// Commands separated by ";". The text ends at its first zero byte, if it has one. `answer`, when given, sends the
// response after what the commands do once they have run, and before what they have to tell. `dropped` commands
// followed the text but were lost on the way: they are answered NAK and count as refused.
using CommandAnswerer = std::function<void(const CommandResult&)>;
CommandResult CommandExecute(std::string_view text, CommandOrigin origin, const CommandAnswerer& answer = {});
CommandResult CommandExecute(std::string_view text, CommandOrigin origin, int dropped, const CommandAnswerer& answer);

// The command code and the two bytes after it. A reply repeats them.
using FrameHeader = std::array<uint8_t, 3>;

struct BinaryCommands {
  std::vector<ByteView> commands;  // each its code bytes, then its value bytes
  CommandOrigin origin = CommandOrigin::Host;
  bool save = true;
  FrameHeader header{};
};
CommandResult CommandExecute(const BinaryCommands& batch);

// The first byte of a list of binary commands, each with a length byte before it.
inline constexpr uint8_t kCommandListCode = ']';
// Takes what follows that byte. Empty when an item is too long or cut short.
std::vector<ByteView> SplitCommandList(ByteView list);

// A barcode that holds a bare setting code, or a binary settings block.
CommandStatus ExecuteSettingCode(ByteView code, SettingSource source);

// For tools that have neither board nor runtime: changes the live profile and does nothing else. Menu codes, which
// work on files and timers, are refused. False when any command is refused.
bool CommandApplyDetached(std::string_view text);
// The same, with the answer that a host would get.
CommandResult CommandRunDetached(std::string_view text);

}  // namespace kestro
