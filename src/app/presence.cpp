#include "app/presence.h"

#include <atomic>
#include <mutex>

#include "app/capture.h"
#include "app/frame_store.h"
#include "app/image_dump.h"
#include "app/power.h"
#include "app/scan_lighting.h"
#include "app/scan_loop.h"
#include "app/scan_state.h"
#include "app/scan_task.h"
#include "app/trigger.h"
#include "base/console.h"
#include "devices/scan_mode.h"
#include "imaging/motion.h"
#include "output/queue/messages.h"
#include "runtime/app_timers.h"
#include "runtime/error_log.h"
#include "runtime/task.h"

namespace kestro {
namespace {

constexpr int kFramesPerLook = 5;
constexpr int kLongestStopMs = 5000;

std::atomic<bool> scanRequested = false;

int StartDelayMs() {
  constexpr int kDefaultMs = 220;
  constexpr int kNoDelay = 255;
  const int setting = ActiveProfile()[kPresenceStartDelay];
  // Even without a delay the timer starts the scan, so that the scan task never has to wait for its own creator.
  return setting == 0 ? kDefaultMs : setting == kNoDelay ? 1 : setting * 10;
}

bool MotionDetect(MotionDetector& detector) {
  const int sensitivity = ActiveProfile()[kPresenceThreshold];
  const int limit = sensitivity == 1 ? 1 : 2 * (sensitivity / 5 + 1);
  return detector.CountChangedCells(RawImage().View()) > limit;
}

void ScheduleScan() {
  if (CurrentScanMode() == ScanMode::Continuous && ActiveProfile()[kContinuousLightToggle]) return;
  TimerStop(AppTimer::Sleep);
  if (OutputBusy() || TriggerIsPressed()) return;
  if (BetweenSessions()) {
    TimerStop(AppTimer::PresenceScan);
    TheScanState().stopRequested = false;
    if (ScanTaskExists() && !TimerIsIdle(AppTimer::ScanTimeLimit)) ScanTimeLimitStart();
  }
  if (!ScanTaskExists() && !MessageThreadRunning()) TimerStart(AppTimer::PresenceStart, StartDelayMs());
}

void ObjectDetected() {
  ScheduleScan();
  SleepTimerRestart();
}

// False when a scan has taken the camera over.
bool CaptureWatchedFrame() {
  while (SleepIfReconfiguring()) continue;
  TaskCheckKill();
  if (ScanTaskExists()) return false;
  LightingOnForScan({.illumination = ScanLighting().illumination && !ActiveProfile()[kPresenceWithoutIllumination]});
  AimerIdle();
  CaptureForPresence();
  DumpSend();
  return true;
}

void WatchScene() {
  MotionDetector detector;
  do {
    for (int frame = 0; frame < kFramesPerLook; ++frame) {
      if (!CaptureWatchedFrame()) return;
    }
  } while (!MotionDetect(detector) && !TriggerIsPressed() && !scanRequested);
  scanRequested = false;
  ObjectDetected();
}

void StopWatching() {
  if (!ScanTaskExists()) TheScanState().noReadPending = false;
  LightingIdleOff();
}

}  // namespace

bool PresenceDetectionWanted() { return ActiveProfile()[kPresenceDetection] && CurrentScanMode() == ScanMode::Session; }

bool PresenceDetectReady() {
  return ActiveProfile()[kPresenceDetection] && TaskCount() == 0 && TimerIsIdle(AppTimer::PresenceStart);
}

void ObjectDetectStart() {
  std::unique_lock lock(TaskMutex());
  if (TaskExists(TaskKind::Presence) || ScanTaskExists() || SessionActive()) return DebugPrint("DEAD.....\r");
  DebugPrint("OHO!\r");
  const int error = TaskCreate({.kind = TaskKind::Presence, .main = WatchScene, .exit = StopWatching});
  lock.unlock();
  if (error != 0) FatalError("ERROR %d: Failed to Object Detection task\r\n", error);
}

void ObjectDetectStop() {
  if (TaskKill(TaskKind::Presence)) TaskAwaitEnd(TaskKind::Presence, kLongestStopMs);
}

void PresenceRequestScan() { scanRequested = true; }

void PresenceStartExpired() {
  if (!BetweenSessions() || ScanTaskExists() || MessageThreadRunning()) return;
  TheScanState().noReadPending = true;
  TheScanState().hasRead = false;
  ScanThreadStart();
}

}  // namespace kestro
