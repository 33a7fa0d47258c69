#include "config/codes/setting_code.h"

#include <cstdio>
#include <utility>

#include "config/codes/session.h"
#include "config/programming.h"
#include "devices/beeper.h"
#include "frontend/glue/apply_settings.h"
#include "frontend/setting_marks.h"
#include "settings/fields/decoder.h"
#include "settings/fields/linear.h"
#include "settings/fields/system.h"
#include "settings/files.h"
#include "settings/identity.h"
#include "settings/reset.h"

namespace kestro {
namespace {

using enum CommandStatus;

constexpr int kDigitsPerValue = 3;
constexpr int kDigitPauseMs = 250;
constexpr int kClosingPauseMs = 500;

// A field code is the width, three digits for the byte, the value's digits and the first bit.
constexpr size_t kValueStart = 4;
constexpr size_t kMinFieldCodeLength = 6;
constexpr size_t kMaxFieldCodeLength = 260;
constexpr char kDigitEntryWidth = '9';

// False, and nothing written, for a postal code that could not be read beside those already on.
bool Write(CommandRun& run, Field field, unsigned value) {
  SettingsProfile& profile = TargetProfile();
  SettingsProfile written = profile;
  written.Set(field, value);
  if (PostalCodesClash(profile, written)) return false;
  PortFieldKeep(profile);
  profile.Set(field, value);
  PortFieldRestore(profile);
  MarkChanged(run);
  return true;
}

int LargestValue(const DigitCollection& digits) {
  if (digits.use != DigitCollection::Use::ByteValue) return kOptionBits.count * 8;
  const bool isPercentage = digits.byte >= kDecodeWindowLeft.byte && digits.byte <= kDecodeWindowBottom.byte;
  return isPercentage ? 100 : 255;
}

bool StoreDigits(CommandRun& run, const DigitCollection& digits) {
  if (digits.use == DigitCollection::Use::ByteValue) return Write(run, WholeByte(digits.byte), digits.value);
  if (digits.value == 0) return false;  // the bits count from 1
  const int bit = digits.value - 1;
  return Write(run, {.byte = kOptionBits.first + bit / 8, .firstBit = bit % 8},
               digits.use == DigitCollection::Use::SetOptionBit);
}

bool DigitEntry(CommandRun& run, char digit) {
  constexpr int kWeights[kDigitsPerValue] = {100, 10, 1};
  auto& digits = Programming().digits;
  if (!digits || !IsDigit(digit)) return false;
  const int value = digits->value + (digit - '0') * kWeights[digits->count];
  if (value > LargestValue(*digits)) return false;
  digits->value = value;
  if (++digits->count < kDigitsPerValue) return true;
  return StoreDigits(run, *std::exchange(digits, std::nullopt));
}

// The pair of data identifiers comes on a label that is itself an ISBT 128 symbol.
bool IsIsbtPairCode(std::string_view code) {
  return code.size() == 11 && code.starts_with("=&") && ActiveProfile()[kIsbtEnabled];
}

void StoreIsbtPair(CommandRun& run, std::string_view code) {
  TargetProfile().CopyIn(kIsbtUserPair.first, AsBytes(code.substr(2, kIsbtUserPair.count)));
  Write(run, kIsbtUserPairEnabled, code.back() == '1');  // no postal code
}

bool IsProtectedIdentityByte(int byte) {
  if (byte < kIdentityGuard.first || byte >= kIdentityGuard.first + kIdentityGuard.count) return false;
  return std::ranges::count(TargetProfile().CopyOut(kIdentityGuard), 0) == 0;
}

std::optional<int> WritableByte(std::string_view digits) {
  if (!std::ranges::all_of(digits, IsDigit)) return std::nullopt;
  const int byte = std::stoi(std::string(digits));
  if (byte >= kProfileSize || IsProtectedIdentityByte(byte)) return std::nullopt;
  return byte;
}

// Nothing when the value is no decimal number or more than the field holds: cut to its bits, it would store something
// else than the code says.
std::optional<unsigned> FieldValue(std::string_view digits, Field field) {
  constexpr unsigned kBeyondAnyField = 256;
  if (digits.empty() || !std::ranges::all_of(digits, IsDigit)) return std::nullopt;
  unsigned value = 0;
  for (const char digit : digits) value = std::min(value * 10 + (digit - '0'), kBeyondAnyField);
  const bool writesNothing = field.width < 1;
  if (!writesNothing && value > static_cast<unsigned>(field.Mask() >> field.firstBit)) return std::nullopt;
  return value;
}

bool FieldCode(CommandRun& run, std::string_view code) {
  const auto byte = WritableByte(code.substr(1, kValueStart - 1));
  if (!byte) return false;
  if (code.front() == kDigitEntryWidth) {
    if (ProgrammingMode()) Programming().digits = DigitCollection{.byte = *byte};
    return ProgrammingMode();
  }
  if (code.size() < kMinFieldCodeLength || code.size() > kMaxFieldCodeLength) return false;
  const Field field{.byte = *byte, .firstBit = code.back() & 0x0F, .width = code.front() & 0x0F};
  const auto value = FieldValue(code.substr(kValueStart, code.size() - kValueStart - 1), field);
  return value && Write(run, field, *value);
}

bool GeneralSettingCode(CommandRun& run, std::string_view code) {
  if (IsIsbtPairCode(code)) {
    StoreIsbtPair(run, code);
    return true;
  }
  if (code.size() == kDigitsPerValue + 1 && code.front() == '0') code.remove_prefix(1);
  if (code.size() == kDigitsPerValue) return std::ranges::all_of(code, [&](char c) { return DigitEntry(run, c); });
  return code.size() > kDigitsPerValue && !Programming().digits && FieldCode(run, code);
}

CommandStatus IdentityEntry(CommandRun& run, std::string_view code) {
  if (code.size() != kIdentityLength) return Refused;
  SetDeviceIdentity(TargetProfile(), AsBytes(code));
  MarkChanged(run);
  Programming().identityPending = false;
  if (Programming().owner == SessionOwner::Code) run.Confirm(CustomDefaultsActive());
  if (Programming().owner != SessionOwner::IdentityEntry) return Accepted;

  ShadowCommit();
  if (run.flags.save) run.Save(SaveMode::Save);
  ProgModeExit();
  run.Beep(3, kClosingPauseMs);
  return Applied;
}

// The two codes that open and close programming mode.
bool MenuCode(CommandRun& run, std::string_view code) {
  if (run.detached) return false;
  run.flags.save = code == kProgramAndSave;
  if (!ProgrammingMode()) {
    ProgModeEnter(SessionOwner::Code);
    run.Beep(3, BeepDurationMs());
    return true;
  }
  if (Programming().changed) {
    ShadowCommit();
    if (run.flags.save) run.Save(SaveMode::SaveAndReconfigure);
  }
  ProgModeExit();
  if (Programming().owner == SessionOwner::Code) run.Beep(3, kClosingPauseMs);
  return true;
}

void SwitchEmulation(CommandRun& run) {
  constexpr int kLowHertz = 2250;
  constexpr int kHighHertz = 2750;
  const bool on = ToggleEmulation();
  if (!run.flags.feedback) return;
  run.feedbackGiven = true;
  Beep({.count = 2, .hertz = on ? kHighHertz : kLowHertz, .onMs = 100, .offMs = 50});
  Beep({.hertz = on ? kLowHertz : kHighHertz, .onMs = 100});
}

// A digit is answered with as many tones as have been entered.
void AcknowledgeInSession(CommandRun& run, bool isDigit) {
  const ProgrammingState& state = Programming();
  if (!isDigit) {
    run.Beep(state.owner == SessionOwner::IdentityEntry ? 3 : 1, BeepDurationMs());
  } else if (state.owner == SessionOwner::Code) {
    run.Beep(state.digits ? state.digits->count : kDigitsPerValue, kDigitPauseMs);
  }
}

}  // namespace

bool RunSettingCode(CommandRun& run, std::string_view code) {
  if (code.size() == 1) return DigitEntry(run, code.front());
  if (code.size() == kMenuCodeLength) {
    if (const auto accepted = SpecialMenuCode(run, code)) return *accepted;
  }
  return GeneralSettingCode(run, code);
}

CommandStatus SettingCodeDispatch(CommandRun& run, std::string_view code) {
  if (code == kEmulationToggle) {
    SwitchEmulation(run);
    return Accepted;
  }
  ProgrammingState& state = Programming();
  if (!ProgrammingMode()) {
    state.changed = state.identityPending = false;
  } else if (state.owner == SessionOwner::Block) {
    return Refused;
  } else if (state.identityPending) {
    return IdentityEntry(run, code);
  }

  if (!(TogglesProgramming(code) ? MenuCode(run, code) : RunSettingCode(run, code))) return Refused;
  if (ProgrammingMode()) {
    AcknowledgeInSession(run, code.size() == 1);
    return Accepted;
  }
  ClearCustomDefaultsActive();
  return state.changed ? Applied : Accepted;
}

// A value wider than the field keeps the field's low bits, as the table's maps mean.
CommandStatus WriteSetting(CommandRun& run, const Setting& setting) {
  const auto& [field, value] = setting;
  char code[48];
  std::snprintf(code, sizeof code, "%d%03d%u%d", field.width, field.byte, value & (field.Mask() >> field.firstBit),
                field.firstBit);
  return SettingCodeDispatch(run, code);
}

}  // namespace kestro
