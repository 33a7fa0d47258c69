// Every command that the scanner understands. The order counts: a text command reaches the first row with its tag, and
// a binary command runs every row with its code in turn.
#pragma once

#include <ranges>
#include <span>

#include "config/commands/command.h"

namespace kestro {

using CommandRows = std::span<const ConfigCommand>;

CommandRows DeviceCommands();
CommandRows FormatCommands();
CommandRows LinearCommands();
CommandRows AreaCommands();
CommandRows HostCommands();

inline auto CommandTable() {
  static const CommandRows sections[] = {DeviceCommands(), FormatCommands(), LinearCommands(), AreaCommands(),
                                         HostCommands()};
  return std::views::join(sections);
}

inline constexpr size_t kMaxTagLength = 7;

constexpr bool IsWellFormed(const ConfigCommand& command) {
  const Field field = command.field;
  return !command.tag.empty() && command.tag.size() <= kMaxTagLength && field.byte < kProfileSize &&
         field.firstBit + field.width <= 8;
}

// The binary maps that many rows share.
inline constexpr ValuePair kNumber[] = {{kBinaryZero, 0}};
inline constexpr ValuePair kOffOn[] = {{kBinaryZero, 0}, {1, 1}};
inline constexpr ValuePair kOnAtTwo[] = {{kBinaryZero, 0}, {1, 0}, {2, 1}};

}  // namespace kestro
