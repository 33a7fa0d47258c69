// Finds one command in the table and carries it out. The caller holds the command mutex.
#pragma once

#include <string>
#include <string_view>

#include "config/commands/command.h"

namespace kestro {

// The tag, a space and the value. The tag and the command's answer are appended to the response.
CommandStatus CommandParse(CommandRun& run, std::string_view text, std::string& response);
// The code bytes, then the value bytes.
CommandStatus CommandParse(CommandRun& run, ByteView binary, std::string& response);

// The values that a text command may give, as "0, 1", "0-15" or a list; empty where the command's handler decides.
std::string AllowedValues(const ConfigCommand& command);

// What a text query for the command's field answers.
std::string CommandValueText(const ConfigCommand& command, const SettingsProfile& profile);

}  // namespace kestro
