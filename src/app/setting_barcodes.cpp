/*
 * Sorts out decode results that are meant for the scanner itself and carries them out as commands.
 * What the scanner is waiting for counts as much as a barcode's own marks, so the same data can be
 * a control result at one moment and plain data at another. RunSettingBarcode first checks whether
 * settings may be changed now, then stores an awaited affix character or lets Run choose between
 * binary commands, text and setting codes.
 */
#include "app/setting_barcodes.h"

#include "app/power.h"
#include "config/codes/setting_code.h"
#include "config/execute.h"
#include "config/programming.h"
#include "devices/beeper.h"
#include "devices/scan_mode.h"
#include "frontend/setting_marks.h"
#include "output/reads/repeat_filter.h"
#include "output/rewrites/rewrites.h"
#include "settings/fields/system.h"

namespace kestro {
namespace {

constexpr size_t kMaxCommandBody = 1280;
constexpr size_t kMaxBinaryCommand = 128;  // what follows is not looked at

bool IsMarkedAsSetting(const DecodeResult& result) {
  const bool hasMark =
      result.Is(SymbologyCode::Code128) || result.Is(SymbologyCode::Pdf417) || result.Is(SymbologyCode::QrCode);
  // The result's own flag is enough in any symbology, while the modifier counts only in the three
  // named above.
  return result.isSettingCode || (hasMark && result.Has(modifier::kSettingCode));
}

std::optional<uint8_t> AwaitedAffixCharacter(ByteView data) {
  return AffixPending() ? FramedCharacter(data) : std::nullopt;
}

// The order sets the priority. A required trigger is demanded even in programming mode,
// programming mode overrides the lock, and the lock refuses even the code that would toggle
// programming.
bool IsAllowed(const DecodeResult& result) {
  const SettingsProfile& profile = ActiveProfile();
  if (profile[kSettingBarcodesNeedTrigger] && !SessionActive()) return false;
  if (ProgrammingMode()) return true;
  if (profile[kSettingBarcodesLocked]) return false;
  return profile[kSettingBarcodesAnyTime] || TogglesProgramming(AsText(result.data));
}

CommandStatus RunBinaryCommands(ByteView body) {
  if (body.size() > kMaxCommandBody) return CommandStatus::Refused;
  BinaryCommands batch{.origin = CommandOrigin::Barcode};
  if (body.front() == kCommandListCode) {
    batch.commands = SplitCommandList(body.subspan(1));
  } else {
    // A single command is cut, not refused: of a body of 200 bytes the first 128 are run.
    batch.commands = {body.first(std::min(body.size(), kMaxBinaryCommand))};
  }
  return CommandExecute(batch).status;
}

CommandStatus RunTextOrCode(ByteView data, SettingSource source) {
  if (ActiveProfile()[kRawSettingCodes]) return ExecuteSettingCode(data, source);
  return CommandExecute(AsText(data), CommandOrigin::Barcode).status;
}

CommandStatus Run(const DecodeResult& result) {
  const ByteView data = result.data;
  // An awaited value goes first, so data that happens to begin with the setting prefix is not
  // taken for binary commands.
  if (ValueEntryPending()) return RunTextOrCode(data, SettingSource::Code);
  if (HasSettingCodePrefix(AsText(data))) return RunBinaryCommands(data.subspan(kSettingCodePrefix.size()));
  return RunTextOrCode(data, result.Is(SymbologyCode::Code128) ? SettingSource::Code : SettingSource::Block);
}

}  // namespace

bool IsControlResult(const DecodeResult& result) {
  return IsMarkedAsSetting(result) || ValueEntryPending() || HasSettingCodePrefix(AsText(result.data)) ||
         AwaitedAffixCharacter(result.data);
}

void RunSettingBarcode(const DecodeResult& result) {
  if (!IsAllowed(result)) {
    // Unlike RefuseBarcode, this leaves the programming timeout running.
    ErrorBeep();
  } else if (const auto character = AwaitedAffixCharacter(result.data); character && !ValueEntryPending()) {
    StoreAffixCharacter(*character);
    RestartProgrammingTimeout();
  } else {
    const CommandStatus status = Run(result);
    // RefuseBarcode restarts the timeout and rearms the session timer itself, so nothing below may
    // run as well.
    if (status == CommandStatus::Refused) return RefuseBarcode();
    // Only an applied code is remembered; one with another status leaves the filter as it was.
    if (status == CommandStatus::Applied) RememberForRepeatFilter(result);
    RestartProgrammingTimeout();
    // Outside programming mode one command ends the session.
    if (!ProgrammingMode()) SetSessionActive(false);
  }
  SessionTimerRearm(true);
}

void RefuseBarcode() {
  ErrorBeep();
  RestartProgrammingTimeout();
  SessionTimerRearm(true);
}

void StoreScannedSerialNumber(const DecodeResult& result) {
  const std::string_view number = AsText(result.data);
  // What follows a separator would run as a command.
  if (number.find(';') != std::string_view::npos) return ErrorBeep();
  CommandExecute(std::string("SN ").append(number), CommandOrigin::Barcode);
}

}  // namespace kestro
