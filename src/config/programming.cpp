#include "config/programming.h"

#include <atomic>
#include <utility>

#include "config/codes/session.h"
#include "config/hooks.h"
#include "devices/beeper.h"
#include "devices/led.h"
#include "devices/scan_mode.h"
#include "runtime/app_timers.h"
#include "runtime/task.h"
#include "settings/fields/output_format.h"
#include "settings/reset.h"

namespace kestro {
namespace {

constexpr int kSessionTimeoutMs = 60'000;
constexpr int kTickMs = 250;

struct Affix {
  Field character;
  Field enabled;
};

constexpr Affix kAffixes[] = {
    {kPrefix1, kPrefix1Enabled}, {kPrefix2, kPrefix2Enabled}, {kSuffix1, kSuffix1Enabled}, {kSuffix2, kSuffix2Enabled}};

// Guarded by the command mutex.
ProgrammingState state;
SettingsProfile shadow;
TimerId tickTimer = kNoTimer;

// Read by the decoder and the scan task without it.
std::atomic<bool> programming = false;
std::atomic<bool> emulation = false;
std::atomic<bool> serialNumberRequested = false;
std::atomic<bool> testWindowOpen = false;
std::atomic<const Affix*> pendingAffix = nullptr;

}  // namespace

ProgrammingState& Programming() { return state; }
bool ProgrammingMode() { return programming; }

bool ValueEntryPending() {
  if (!programming) return false;
  const std::lock_guard lock(CommandMutex());
  return state.digits || state.identityPending;
}

SettingsProfile& TargetProfile() { return programming ? shadow : ActiveProfile(); }

void MarkChanged(CommandRun& run) {
  state.changed = true;
  if (!programming) run.unsaved = true;
}

void ProgModeEnter(SessionOwner owner) {
  shadow = ActiveProfile();
  PortFieldKeep(shadow);
  tickTimer = TimerCreate(TimerKind::Periodic, LedOffInMode16);
  TimerStart(tickTimer, kTickMs);
  state.owner = owner;
  state.digits.reset();
  programming = true;
  RestartProgrammingTimeout();
}

void ShadowCommit() {
  PortFieldRestore(shadow);
  ActiveProfile() = shadow;
}

void ProgModeExit() {
  TimerDelete(std::exchange(tickTimer, kNoTimer));
  TimerStop(AppTimer::ProgrammingTimeout);
  programming = false;
  state.digits.reset();
  if (SessionActive()) {
    LedBlink();
  } else {
    LedOffInMode16();
  }
}

void RestartProgrammingTimeout() {
  if (programming) TimerStart(AppTimer::ProgrammingTimeout, kSessionTimeoutMs);
}

void ProgModeTimeout() {
  if (const std::lock_guard lock(CommandMutex()); programming) ProgModeExit();
  TheConfigHooks().restartSleepTimer();
}

bool EmulationMode() { return emulation; }

bool ToggleEmulation() {
  emulation = !emulation;
  return emulation;
}

bool AffixPending() { return pendingAffix != nullptr; }

void SetPendingAffix(std::optional<Field> enabled) {
  const Affix* affix = std::ranges::find_if(kAffixes, [&](const Affix& each) { return each.enabled == enabled; });
  pendingAffix = affix == std::end(kAffixes) ? nullptr : affix;
}

void StoreAffixCharacter(uint8_t character) {
  const KillShield shield;
  const std::lock_guard lock(CommandMutex());
  if (const Affix* affix = pendingAffix.exchange(nullptr)) {
    ActiveProfile().Apply({{affix->character, character}, {affix->enabled, 1}});
  }
  SettingsSave(SaveMode::Save);
  SettingConfirmBeep(false);
}

void RequestSerialNumber() { serialNumberRequested = true; }
bool TakeSerialNumberRequest() { return serialNumberRequested.exchange(false); }

void OpenTestWindow() { testWindowOpen = true; }

bool CloseTestWindow() {
  if (!testWindowOpen.exchange(false)) return false;
  TimerStop(AppTimer::NoticeTone);
  return true;
}

void TestWindowExpired() {
  testWindowOpen = false;
  BeeperTone(3000, 1000);
}

}  // namespace kestro
