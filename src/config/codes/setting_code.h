// Setting codes, the one writer of profile fields: commands and barcodes all end here.
// The caller holds the command mutex.
#pragma once

#include <optional>
#include <string_view>

#include "config/command_run.h"
#include "config/status.h"
#include "settings/profile.h"

namespace kestro {

inline constexpr size_t kMenuCodeLength = 6;

// Each opens programming mode, and closes it when it is open.
inline constexpr std::string_view kProgramAndSave = "999999";
inline constexpr std::string_view kProgramWithoutSaving = "998999";
inline constexpr std::string_view kEnterIdentity = "999973";

constexpr bool TogglesProgramming(std::string_view code) {
  return code == kProgramAndSave || code == kProgramWithoutSaving;
}

// Applied when the code has changed the live profile.
CommandStatus SettingCodeDispatch(CommandRun& run, std::string_view code);
// Through the setting code that says the same.
CommandStatus WriteSetting(CommandRun& run, const Setting& setting);

// A menu code, a digit or a field code, without any sound. False when it is refused.
bool RunSettingCode(CommandRun& run, std::string_view code);

// Nothing when the six characters are no menu code, else whether it was accepted.
std::optional<bool> SpecialMenuCode(CommandRun& run, std::string_view code);

CommandStatus BinarySettingsBlock(CommandRun& run, ByteView data);

}  // namespace kestro
