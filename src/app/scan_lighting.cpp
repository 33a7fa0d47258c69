#include "app/scan_lighting.h"

#include <atomic>
#include <mutex>

#include "app/scan_state.h"
#include "app/trigger.h"
#include "base/console.h"
#include "devices/camera.h"
#include "devices/scan_mode.h"
#include "devices/sensor.h"
#include "runtime/app_timers.h"
#include "runtime/task.h"

namespace kestro {
namespace {

constexpr int kSensorIdleMs = 10'000;
constexpr int kAimerDelayUnitMs = 10;

std::atomic<bool> lightingActive = false;

}  // namespace

bool LightingIsActive() { return lightingActive; }

void MarkLightingActive() { lightingActive = true; }

void LightingOnForScan(const Lighting& lighting) {
  const std::lock_guard lock(TaskMutex());
  if (lightingActive) {
    const ScanMode mode = CurrentScanMode();
    if (mode == ScanMode::Session || mode == ScanMode::Continuous) LightingSet(lighting);
    return;
  }
  TimerStop(AppTimer::LightingIdle);
  CameraPowerOn();
  SensorStream(true);
  LightingSet(lighting);
  lightingActive = !CameraIsOpen() || CameraStreamOn();
}

void LightingIdleOff() {
  const std::lock_guard lock(TaskMutex());
  if (!lightingActive.exchange(false)) return;
  LightingOff();
  if (CameraIsStreaming()) CameraStreamOff();
  LightingIdleTimerStart();
}

void LightingIdleTimerStart() { TimerStart(AppTimer::LightingIdle, kSensorIdleMs); }

void LightingOffAfterRead() {
  if (CurrentScanMode() != ScanMode::Held) return;
  TheScanState().continuousLighting = false;
  LightingOff();
}

void AimerDelayStart() {
  const int delayMs = ActiveProfile()[kAimerDelay] * kAimerDelayUnitMs;
  if (delayMs == 0) return;
  DebugPrint("start the aimer_delay timeout!\r");
  TheScanState().illuminationReady = false;
  TimerStart(AppTimer::AimerDelay, delayMs);
  LightingIdleOff();  // the last session's stream would keep the illumination from coming on afterwards
  if (ScanLighting().aimer) LightingSet({.aimer = true, .mode = 1});
}

bool AimerDelayIsOver() { return ActiveProfile()[kAimerDelay] == 0 || TheScanState().illuminationReady; }

void AimerDelayExpired() {
  if (!TaskExists(TaskKind::Scan) || (CurrentScanMode() == ScanMode::Held && !TriggerIsHeld())) return;
  DebugPrint("TRUN ON ILLUNINATION!\r");
  TheScanState().illuminationReady = true;
}

}  // namespace kestro
