/*
 * Creates and ends the scan task and owns the ScanState that it shares with the handlers. A scan
 * ends in one of two ways: TaskStop kills it, or flags ask it to finish when results are at hand,
 * and FinishOrStopScan chooses between them. The init and exit hooks reset the shared state around
 * each task, and the timer callbacks at the end feed into the same paths.
 */
#include "app/scan_task.h"

#include <condition_variable>
#include <mutex>

#include "app/scan_lighting.h"
#include "app/scan_loop.h"
#include "app/scan_state.h"
#include "config/programming.h"
#include "devices/camera.h"
#include "devices/led.h"
#include "devices/lighting.h"
#include "devices/scan_mode.h"
#include "devices/sensor.h"
#include "frontend/decoder_ops.h"
#include "output/queue/messages.h"
#include "runtime/app_timers.h"
#include "runtime/error_log.h"
#include "runtime/task.h"

namespace kestro {
namespace {

constexpr int kLongestStopMs = 2000;

ScanState scan;

struct ScanSemaphore {
  std::mutex mutex;
  std::condition_variable_any changed;
  bool posted = false;
};
ScanSemaphore semaphore;

// Runs at both ends of a task's life. A taskStopping left over from a kill would make the decoders
// of the next task give up their frames.
void ResetProgress() {
  scan.resultCount = 0;
  scan.sessionReadCount = 0;
  scan.stopRequested = false;
  scan.taskStopping = false;
}

void SignalScanOver() {
  LightingOff();
  if (!ProgrammingMode()) LedOffInMode16();
}

void EndUntriggeredScan() {
  if (!ScanTaskExists()) return;
  const bool noReadOwed = scan.noReadPending;  // the end of the task clears it
  // The text goes out only if the scan was really stopped. When results are still being acted on,
  // FinishOrStopScan answers false and nothing is reported.
  if (FinishOrStopScan() && noReadOwed && !scan.hasRead && ActiveProfile()[kNoReadTextAtTimeLimit]) NoReadMessage();
}

void ScanThreadInit() {
  TimerStop({AppTimer::Sleep, AppTimer::ScanTimeLimit});
  ResetProgress();
  if (BetweenSessions() && ActiveProfile()[kPresenceDetection]) ScanTimeLimitStart();
}

void ScanThreadExit() {
  TimerStop(
      {AppTimer::LightToggle, AppTimer::DecodeTimeout, AppTimer::Frame, AppTimer::PresenceScan, AppTimer::HostTrigger});
  ResetProgress();
  // Only a scan started by the host takes the session down with it; one started by the key leaves
  // the session as it is.
  if (scan.hostTriggered.exchange(false)) SetSessionActive(false);
  scan.noReadPending = false;
  LightingIdleOff();
  SignalScanOver();
  AimerIdle();
}

}  // namespace

ScanState& TheScanState() { return scan; }

bool ScanTaskExists() { return TaskExists(TaskKind::Scan); }

void ScanThreadStart() {
  // Check and creation happen under one lock, so two callers cannot both create a task. StartScan
  // already holds this mutex when it calls, so it must stay a recursive one.
  std::unique_lock lock(TaskMutex());
  if (ScanTaskExists()) return;
  CameraPowerOn();
  SensorStream(true);
  const int error =
      TaskCreate({.kind = TaskKind::Scan, .main = ScanThreadMain, .init = ScanThreadInit, .exit = ScanThreadExit});
  lock.unlock();
  if (error != 0) FatalError("ERROR %d: Failed to start main task\r\n", error);
}

void ScanSemaphorePost() {
  const std::lock_guard lock(semaphore.mutex);
  semaphore.posted = true;
  semaphore.changed.notify_one();
}

bool ScanSemaphoreIsPosted() {
  const std::lock_guard lock(semaphore.mutex);
  return semaphore.posted;
}

void ScanSemaphoreWait() {
  std::unique_lock lock(semaphore.mutex);
  TaskWait(semaphore.changed, lock, [] { return semaphore.posted; });
  // Cleared under the lock that saw it set, so a post that comes later is kept for the next wait.
  semaphore.posted = false;
}

void TaskStop() {
  {
    const std::lock_guard lock(TaskMutex());
    if (!ScanTaskExists()) return;
    // Set before the kill, so that the decoders give up the current frame. The block ends before
    // the wait, during which the mutex must not be held.
    scan.taskStopping = true;
    TaskKill(TaskKind::Scan);
  }
  AwaitStoppingScanTask();
}

bool ScanHasResults() { return scan.resultCount > 0 || MultiCodeCount() > 0; }

bool FinishOrStopScan() {
  if (!ScanHasResults()) {
    TaskStop();
    return true;
  }
  scan.stopRequested = true;
  // Codes collected from earlier frames are enough to finish with, so the current frame need not
  // be decoded to its end.
  if (MultiCodeCount() > 0) scan.frameAbandoned = true;
  return false;
}

void AwaitStoppingScanTask() {
  // Outside Held mode the end of a session is the end of the task. In Held mode the task goes back
  // to waiting for a press, so only a kill is worth waiting for.
  const bool endsWithSession = CurrentScanMode() != ScanMode::Held && scan.stopRequested;
  if (endsWithSession || TaskIsBeingKilled(TaskKind::Scan)) TaskAwaitEnd(TaskKind::Scan, kLongestStopMs);
}

void ScanTimeLimitStart() {
  constexpr int kNoLimit = 15;
  constexpr int kDefaultLimitMs = 5000;
  const SettingsProfile& profile = ActiveProfile();
  const int units = profile[kScanTimeLimit];
  if (units == kNoLimit) return;
  const int unitMs = profile[kScanTimeLimitTripled] ? 3000 : 1000;
  // A setting of 0 gives 5000 ms, 4 gives 4000 ms or, tripled, 12000 ms, and 15 starts no timer.
  TimerStart(AppTimer::ScanTimeLimit, units == 0 ? kDefaultLimitMs : units * unitMs);
}

void FrameTimeExpired() {
  if (CurrentScanMode() != ScanMode::Held) return;
  scan.frameAbandoned = true;
  scan.stopRequested = true;
}

void DecodeTimeoutExpired() {
  // Gives up this frame only. stopRequested is untouched, so the session goes on with the next
  // one.
  scan.frameAbandoned = true;
  SD_Stop();
}

void ScanTimeLimitExpired() {
  // While the presence timer still runs, the scan is left to PresenceScanExpired.
  if (CurrentScanMode() == ScanMode::Session && !TimerIsIdle(AppTimer::PresenceScan)) return;
  SignalScanOver();
  if (BetweenSessions()) {
    EndUntriggeredScan();
  } else {
    TaskStop();
  }
}

void PresenceScanExpired() {
  if (BetweenSessions()) EndUntriggeredScan();
  scan.noReadPending = false;
}

}  // namespace kestro
