// The inside of programming mode, for the setting codes. The caller holds the command mutex.
#pragma once

#include <optional>

#include "config/command_run.h"
#include "settings/profile.h"

namespace kestro {

// Who opened the session. It is remembered after the session's end.
enum class SessionOwner { Code, IdentityEntry, Block };

// Three digits that are being collected, one code each.
struct DigitCollection {
  enum class Use { ByteValue, ClearOptionBit, SetOptionBit };

  Use use = Use::ByteValue;
  int byte = 0;  // that takes the value
  int count = 0;
  int value = 0;
};

struct ProgrammingState {
  SessionOwner owner = SessionOwner::Code;
  bool identityPending = false;
  std::optional<DigitCollection> digits;
  bool changed = false;  // by the latest code; in programming mode, by any code of the session
};

ProgrammingState& Programming();

// The shadow profile in programming mode, else the live one.
SettingsProfile& TargetProfile();
void MarkChanged(CommandRun& run);

void ProgModeEnter(SessionOwner owner);
void ShadowCommit();
void ProgModeExit();

// True when it is now on.
bool ToggleEmulation();
// Names the affix by its enable field; nothing ends the wait.
void SetPendingAffix(std::optional<Field> enabled);
void RequestSerialNumber();

}  // namespace kestro
