// What commands do besides, or instead of, writing their field. Unless they go through a setting code, handlers write
// the live profile, in programming mode too.
#pragma once

#include "config/commands/command.h"

namespace kestro {

// Service and diagnosis: device_handlers.cpp.
CommandStatus menu_debug_read_yelk(CommandCall& call);
CommandStatus RawSettingCode(CommandCall& call);
CommandStatus CameraRegisterWriteCommand(CommandCall& call);
CommandStatus CameraRegisterReadCommand(CommandCall& call);
CommandStatus CameraOnCommand(CommandCall& call);
CommandStatus CameraOffCommand(CommandCall& call);
CommandStatus CameraGainQuery(CommandCall& call);
CommandStatus CameraExposureQuery(CommandCall& call);
CommandStatus DigitalGainCommand(CommandCall& call);
CommandStatus DigitalGainSetting(CommandCall& call);
CommandStatus LedDeviceRequest(CommandCall& call);
CommandStatus LightingCheckCommand(CommandCall& call);
CommandStatus ImageDumpCommand(CommandCall& call);
CommandStatus ImageSizeQuery(CommandCall& call);
CommandStatus ImageUploadCommand(CommandCall& call);
CommandStatus TriggerStateQuery(CommandCall& call);
CommandStatus HostTriggerOn(CommandCall& call);
CommandStatus HostTriggerOff(CommandCall& call);
CommandStatus Rs232ReopenCommand(CommandCall& call);
CommandStatus DeviceInfoQuery(CommandCall& call);
CommandStatus SerialNumberWrite(CommandCall& call);
CommandStatus SerialNumberSendRequest(CommandCall& call);
CommandStatus ProductNameQuery(CommandCall& call);
CommandStatus ProductNameWrite(CommandCall& call);

// Several settings at once: setting_handlers.cpp.
CommandStatus StoreWordCommand(CommandCall& call);
CommandStatus TestPresetCommand(CommandCall& call);
CommandStatus BeepLedPreset(CommandCall& call);
CommandStatus BeepProfileCommand(CommandCall& call);
CommandStatus AffixCommandArm(CommandCall& call);
CommandStatus PrefixDirectSet(CommandCall& call);
CommandStatus SuffixDirectSet(CommandCall& call);
CommandStatus AffixCheckCommand(CommandCall& call);
CommandStatus CutCommand(CommandCall& call);
CommandStatus PrefixTableCommand(CommandCall& call);
CommandStatus RepeatMarkerCommand(CommandCall& call);

// Output formats that exclude each other: format_handlers.cpp.
CommandStatus DataFormatSelect(CommandCall& call);
CommandStatus ExtendedConfigCommand(CommandCall& call);

// 1 switches the batch on, 0 off; any other value is refused and does nothing.
template <void (*kBatch)(bool on)>
CommandStatus BatchCommand(CommandCall& call) {
  const int value = call.Number();
  if (value != 0 && value != 1) return CommandStatus::Refused;
  kBatch(value == 1);
  return CommandStatus::Accepted;
}

}  // namespace kestro
