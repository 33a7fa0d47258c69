#include "app/power.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "app/presence.h"
#include "app/scan_lighting.h"
#include "app/scan_state.h"
#include "app/scan_task.h"
#include "base/console.h"
#include "board/board.h"
#include "board/drivers.h"
#include "config/programming.h"
#include "devices/beeper.h"
#include "devices/camera.h"
#include "devices/led.h"
#include "devices/scan_mode.h"
#include "devices/trigger_key.h"
#include "output/queue/multi_result.h"
#include "runtime/app_timers.h"
#include "runtime/task.h"

namespace kestro {
namespace {

constexpr int kPresenceLaunchMs = 100;

// While one of these counts, something is still going to happen.
constexpr std::array kActivityTimers = {
    AppTimer::ScanTimeLimit, AppTimer::StxTimeout,    AppTimer::ProgrammingTimeout,
    AppTimer::TriggerPeriod, AppTimer::HostTrigger,   AppTimer::Rearm,
    AppTimer::BeepEnd,       AppTimer::PresenceStart, AppTimer::PresenceScan,
    AppTimer::NoticeTone,
};

std::atomic<int> sleepDelaySeconds = 0;

void SleepDelayStart() { TimerStart(AppTimer::Sleep, sleepDelaySeconds * 1000); }

void SchedulePresenceDetection() {
  if (PresenceDetectReady()) TimerStart(AppTimer::Sleep, kPresenceLaunchMs);
}

bool NothingIsGoingOn() {
  return TaskCount() == 0 && std::ranges::all_of(kActivityTimers, [](AppTimer timer) { return TimerIsIdle(timer); });
}

void StopScanning() {
  ObjectDetectStop();
  if (!CallerIsTask(TaskKind::Scan)) {
    TaskStop();
  } else if (CurrentScanMode() != ScanMode::Continuous) {
    TheScanState().stopRequested = true;
  }
  LightingIdleOff();
}

void SleepUntilWoken() {
  const BoardDescriptor powerState = OpenOnBoard(power_driver::kStatePath, O_WRONLY);
  if (powerState) TheBoard().Write(powerState.Get(), AsBytes("standby\n"));
}

}  // namespace

void SetSleepDelay(int seconds) { sleepDelaySeconds = seconds; }

void SleepTimerRestart() {
  if (PresenceDetectionWanted()) return SchedulePresenceDetection();
  if (sleepDelaySeconds < 1) return;
  if (TaskCount() != 0) return DebugPrint("Can't sleep. There are taks up-running.\r");
  DebugPrint("Start the Sleep timer.\r");
  SleepDelayStart();
}

void SleepTimerIdleRestart() {
  if (PresenceDetectionWanted()) return SchedulePresenceDetection();
  if (sleepDelaySeconds < 1) return;
  CameraPowerOffIdle();
  SleepDelayStart();
}

// Holding the task mutex through standby keeps any task from starting between the look and the sleep.
void SleepTimerExpired() {
  const std::lock_guard lock(TaskMutex());
  if (PresenceDetectionWanted()) {
    if (PresenceDetectReady()) ObjectDetectStart();
    return;
  }
  if (sleepDelaySeconds >= 1 && !ProgrammingMode() && TimerIsIdle(AppTimer::PresenceStart) &&
      TimerIsIdle(AppTimer::TriggerPeriod)) {
    if (NothingIsGoingOn()) {
      DebugPrint("Sleep Now\r");
      EnterStandby(StandbyCause::Idle);
    }
    DebugPrint("Sleep #1\r");
    SleepDelayStart();
  }
  DebugPrint("Sleep #2\r");
}

void EnterStandby(StandbyCause cause) {
  const bool commanded = cause == StandbyCause::Command;
  if (commanded) {
    StopScanning();
    TriggerWakeMode(TriggerEdges::Press);
    BeeperTone(3000, 500);
    LightingOff();
  }
  CameraPowerOffStandby();  // the next scan switches it on again
  LedOffInMode16();

  SleepUntilWoken();

  if (CurrentScanMode() == ScanMode::Session && SessionActive()) LedBlink();
  if (commanded) TriggerWakeMode(TriggerEdges::Both);
  if (CurrentScanMode() == ScanMode::Continuous) ScanThreadStart();  // no press would
}

void SessionTimerRearm(bool afterReject) {
  const SettingsProfile& profile = ActiveProfile();
  if (!CollectsBatches(profile) || CurrentScanMode() == ScanMode::Continuous ||
      (afterReject && TimerIsIdle(AppTimer::Rearm)))
    return;
  TimerStart(AppTimer::Rearm, profile[kCollectionWindow] * (profile[kCollectionWindowInQuarters] ? 250 : 1000));
}

}  // namespace kestro
