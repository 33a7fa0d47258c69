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

// Whether the command would be refused for its tag or its value alone; its handler may still refuse it when it runs.
bool CommandCheck(std::string_view text);
bool CommandCheck(ByteView binary);
// The tag of the command's row, empty when there is none.
std::string_view CommandTag(std::string_view text);

// The values that a text command may give, as "0, 1", "0-15" or a list; empty where the command's handler decides.
std::string AllowedValues(const ConfigCommand& command);

// What a text query for the command's field answers.
std::string CommandValueText(const ConfigCommand& command, const SettingsProfile& profile);

}  // namespace kestro
