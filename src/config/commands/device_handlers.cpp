// The commands that work the devices or tell the host about the scanner.

#include "base/console.h"
#include "config/codes/session.h"
#include "config/codes/setting_code.h"
#include "config/commands/handlers.h"
#include "config/hooks.h"
#include "devices/camera.h"
#include "devices/host_port.h"
#include "devices/led.h"
#include "devices/lighting.h"
#include "devices/scan_mode.h"
#include "devices/sensor.h"
#include "imaging/image.h"
#include "output/text_edits.h"
#include "settings/fields/system.h"
#include "settings/identity.h"

namespace kestro {
namespace {

using enum CommandStatus;

CommandStatus AppliedIf(bool succeeded) { return succeeded ? Applied : Refused; }

// Only what changes something is Applied: a restart of the scan mode would end the scan that a host asks about.
CommandStatus AnswerNumber(CommandCall& call, std::optional<int> number) {
  if (number) call.answer = std::to_string(*number);
  return number ? Accepted : Refused;
}

CommandStatus AnswerAndInform(CommandCall& call, const std::string& text) {
  call.answer = text;
  call.run.Inform(text);
  return Accepted;
}

CommandStatus Afterwards(CommandCall& call, std::function<void()> action) {
  call.run.afterwards.push_back(std::move(action));
  return Accepted;
}

}  // namespace

CommandStatus menu_debug_read_yelk(CommandCall& call) {
  const int byte = call.Number();
  if (std::to_string(byte) != call.Text() || byte < 0 || byte >= kProfileSize) return Refused;
  ConsolePrint("menu_debug_read_yelk: %d , %s\r\n", byte, "");
  return AnswerNumber(call, ActiveProfile()[WholeByte(byte)]);
}

CommandStatus RawSettingCode(CommandCall& call) { return SettingCodeDispatch(call.run, call.Text()); }

// A sensor register's address, in decimal. Nothing for a number that no 16-bit register has.
std::optional<uint16_t> RegisterNumber(std::string_view digits) {
  const int number = LeadingNumber(digits);
  if (digits.empty() || !std::ranges::all_of(digits, IsDigit) || number > UINT16_MAX) return std::nullopt;
  return static_cast<uint16_t>(number);
}

// Five digits for the register, then four for its value.
CommandStatus CameraRegisterWriteCommand(CommandCall& call) {
  const auto address = RegisterNumber(output::Slice(call.Text(), 0, 5));
  const std::string_view valueDigits = output::Slice(call.Text(), 5);
  const auto value = valueDigits.empty() ? std::optional<uint16_t>(0) : RegisterNumber(valueDigits);
  if (!address || !value || call.Text().size() > 9) return Refused;
  ConsolePrint("addr is %x value is %d\n", *address, *value);
  return AppliedIf(CameraRegisterWrite(*address, *value));
}

CommandStatus CameraRegisterReadCommand(CommandCall& call) {
  constexpr uint16_t kUnreadable = 255;
  const auto address = RegisterNumber(call.Text());
  if (!address) return Refused;
  ConsolePrint("addr is %x value is %d\n", *address, 0);
  return AnswerNumber(call, CameraRegisterRead(*address).value_or(kUnreadable));
}

CommandStatus CameraOnCommand(CommandCall&) { return AppliedIf(CameraSetPower(true)); }
CommandStatus CameraOffCommand(CommandCall&) { return AppliedIf(CameraSetPower(false)); }
CommandStatus CameraGainQuery(CommandCall& call) { return AnswerNumber(call, SensorGetGain()); }
CommandStatus CameraExposureQuery(CommandCall& call) { return AnswerNumber(call, SensorGetExposure()); }

// The sensor has no digital gain to set or to read.
CommandStatus DigitalGainCommand(CommandCall&) { return Refused; }

// As a setting it is acknowledged like any other, though the sensor turns it down and nothing keeps the value.
CommandStatus DigitalGainSetting(CommandCall& call) {
  DigitalGainCommand(call);
  return Accepted;
}

CommandStatus LedDeviceRequest(CommandCall&) {
  LedSwitchRadioOff();
  return Applied;
}

CommandStatus LightingCheckCommand(CommandCall& call) {
  constexpr void (*kChecks[])() = {
      LightingFlag100On,
      [] { LightingSet({.illumination = true, .aimer = true, .mode = 2}); },
      AimerOff,
      IlluminationOff,
  };
  const int check = call.Number();
  if (check < 0 || check >= std::ssize(kChecks)) return Refused;
  kChecks[check]();
  return Applied;
}

CommandStatus ImageDumpCommand(CommandCall& call) {
  constexpr int kEveryNoRead = -3;  // the lowest moment; frame indices count up from 0
  constexpr int kNone = -128;       // withdraws a request, which -3 would keep armed for ever
  if (call.Number() < kEveryNoRead && call.Number() != kNone) return Refused;
  return Afterwards(call, [request = call.Number()] { TheConfigHooks().setDumpRequest(request); });
}

CommandStatus ImageSizeQuery(CommandCall& call) {
  call.run.information = std::to_string(kFrameWidth) + "  " + std::to_string(kFrameHeight);
  call.run.binaryInformation = {kFrameWidth >> 8, kFrameWidth & 0xFF, kFrameHeight >> 8, kFrameHeight & 0xFF};
  return Accepted;
}

CommandStatus ImageUploadCommand(CommandCall& call) { return Afterwards(call, TheConfigHooks().sendWorkImage); }

CommandStatus TriggerStateQuery(CommandCall& call) {
  const bool active = SessionActive();
  call.run.information = active ? "1" : "0";
  call.run.binaryInformation = {active};
  return Accepted;
}

// Not Applied: a restart of the scan mode would stop the scan that the press has just started.
CommandStatus HostTriggerOn(CommandCall& call) { return Afterwards(call, TheConfigHooks().hostTriggerPressed); }
CommandStatus HostTriggerOff(CommandCall& call) { return Afterwards(call, TheConfigHooks().hostTriggerReleased); }

CommandStatus Rs232ReopenCommand(CommandCall& call) { return !call.run.detached && Rs232Reopen() ? Accepted : Refused; }

CommandStatus DeviceInfoQuery(CommandCall& call) {
  AnswerAndInform(call, DeviceIdentityText());
  if (ActiveProfile()[kFactoryMode]) call.run.binaryInformation.push_back('*');
  return Accepted;
}

// Goes through the codes that a user would scan, of which only the identity itself sounds.
CommandStatus SerialNumberWrite(CommandCall& call) {
  if (call.Text().size() != kIdentityLength) return Refused;
  CommandRun& run = call.run;
  const CommandFlags flags = run.flags;
  const auto dispatch = [&](std::string_view code, bool feedback) {
    run.flags.feedback = feedback;
    return SettingCodeDispatch(run, code);
  };
  dispatch(kProgramAndSave, false);
  if (dispatch(kEnterIdentity, false) != Refused) dispatch(call.Text(), flags.feedback);
  const CommandStatus status = dispatch(kProgramAndSave, false);
  run.flags.feedback = flags.feedback;
  return status;
}

CommandStatus SerialNumberSendRequest(CommandCall&) {
  RequestSerialNumber();
  return Accepted;
}

CommandStatus ProductNameQuery(CommandCall& call) {
  return AnswerAndInform(call, std::string(AsText(output::ProfileText(ActiveProfile(), kProductName))));
}

CommandStatus ProductNameWrite(CommandCall& call) {
  if (call.Text().empty()) return Accepted;                     // the bare command asks for the name
  if (call.Text().size() > kProductName.count) return Refused;  // a name cut short is not the one sent
  Bytes name = ToBytes(call.Text());
  name.resize(kProductName.count);
  ActiveProfile().CopyIn(kProductName.first, name);
  call.run.Save(SaveMode::SaveAndReconfigure);
  ProductNameQuery(call);
  call.answer.clear();
  return Accepted;
}

}  // namespace kestro
