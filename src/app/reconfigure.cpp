#include "app/reconfigure.h"

#include <atomic>
#include <mutex>

#include "app/power.h"
#include "app/presence.h"
#include "app/scan_lighting.h"
#include "app/scan_state.h"
#include "app/scan_task.h"
#include "app/trigger.h"
#include "base/console.h"
#include "config/execute.h"
#include "devices/beeper.h"
#include "devices/host_port.h"
#include "devices/scan_mode.h"
#include "frontend/decoder_ops.h"
#include "output/keyboard/keyboard.h"
#include "output/queue/multi_result.h"
#include "output/reads/read_statistics.h"
#include "runtime/app_timers.h"
#include "runtime/error_log.h"
#include "runtime/task.h"
#include "settings/fields/system.h"
#include "settings/overrides.h"

namespace kestro {
namespace {

struct Reconfiguration {
  std::mutex scanModeMutex;  // the IO thread and a save task may both apply the scan mode; the scan task never does
  std::atomic<bool> testStatistics = false;
  std::atomic<bool> decoderExists = false;
  std::atomic<bool> hidHoldWarningGiven = false;
};
Reconfiguration state;

void ScanModeFromProfile(const SettingsProfile& profile) {
  const int statistics = profile[kStatisticsMode];
  SetScanMode(statistics != 0 ? ScanMode::Continuous : static_cast<ScanMode>(profile[kScanMode]));
  const bool testStatistics = statistics % 2 != 0;
  if (state.testStatistics.exchange(testStatistics) != testStatistics) ResetReadStatistics();
}

void StopWhatRuns() {
  AimerIdle();
  if (ScanTaskExists()) {
    TheScanState().stopRequested = true;
    TheScanState().continuousLighting = false;
    TaskStop();
  }
  if (!PresenceDetectionWanted()) ObjectDetectStop();
}

// A frame that is still being decoded would give its result while no port is open.
void StopBeforePortChange() {
  if (HostKindFromProfile() == CurrentHostKind()) return;
  const std::lock_guard lock(state.scanModeMutex);
  StopWhatRuns();
}

void StartContinuousScanning() {
  while (TaskIsBeingKilled(TaskKind::Scan)) TaskStop();  // it may be sending a picture, which takes seconds
  TimerStop({AppTimer::LightingIdle, AppTimer::ScanTimeLimit});
  LightingSet(ScanLighting());
  ScanThreadStart();
}

void AwaitSessions() {
  TimerStop({AppTimer::LightingIdle, AppTimer::ScanTimeLimit});
  if (PresenceDetectReady()) {
    ObjectDetectStart();
  } else if (PresenceDetectionWanted() && ScanTaskExists() && !SessionActive()) {
    ScanTimeLimitStart();
  }
}

// A timed host trigger makes no sense on a HID port. The user hears that once.
void WarnOfHostTriggerOnHid() {
  constexpr std::string_view kSelectUsbSerial = "0042719";
  if (CurrentGadgetMode() != GadgetMode::Hid || !ActiveProfile()[kHostTriggerHoldEnabled]) return;
  if (state.hidHoldWarningGiven.exchange(true)) return;
  ErrorToneLong();
  TaskSleep(1000);
  if (ExecuteSettingCode(AsBytes(kSelectUsbSerial), SettingSource::Code) == CommandStatus::Refused) ErrorBeep();
}

}  // namespace

void ApplyDecoderSettings() {
  SetDebugOutput(ActiveProfile()[kDebugLevel] % 2 != 0);
  state.decoderExists = true;
  if (!DecoderOpsCreate()) FatalError("SD_Create failed\r\n");
}

bool ApplyHostPort() {
  SettingsProfile& profile = ActiveProfile();
  ApplyForcedSettings(profile);
  StopBeforePortChange();
  const bool opened = HostPortConfigure();
  SetSleepDelay(0);  // none of the four ports lets the scanner fall asleep by itself
  ScanModeFromProfile(profile);
  if (state.decoderExists) ApplyDecoderSettings();
  if (!CollectsBatches(profile) || CurrentScanMode() == ScanMode::Continuous) TimerStop(AppTimer::Rearm);
  KeyboardApplySettings();
  PresenceRequestScan();
  return opened;
}

void ApplyScanMode() {
  std::unique_lock lock(state.scanModeMutex);
  StopWhatRuns();
  switch (CurrentScanMode()) {
    case ScanMode::Continuous:
      return StartContinuousScanning();
    case ScanMode::Session:
      return AwaitSessions();
    case ScanMode::Held:
    case ScanMode::HeldRepeating:
      lock.unlock();
      WarnOfHostTriggerOnHid();
      return AutoTriggerSchedulePress();
  }
}

}  // namespace kestro
