#include "devices/lighting.h"

#include <cstdint>
#include <mutex>
#include <optional>

#include "board/drivers.h"
#include "devices/camera.h"
#include "devices/scan_mode.h"
#include "runtime/app_timers.h"
#include "settings/fields/exposure.h"

namespace kestro {
namespace {

// The driver's lighting word.
constexpr uint32_t kModeBits = 0x03;
constexpr int kDriverOptionsShift = 2;
constexpr uint32_t kIllumination = camera_driver::kLightingIllumination;
constexpr uint32_t kAimer = camera_driver::kLightingAimer;
constexpr uint32_t kFirstControl = 0x40;
constexpr uint32_t kSecondControl = 0x80;
constexpr uint32_t kAimerAlways = 0x100;

constexpr uint32_t kUncontrolledMode = 2;
constexpr uint32_t kToggledMode = 2;
constexpr int kAimerAlwaysSetting = 2;

struct Lights {
  std::mutex mutex;
  uint32_t flags = 0;
  uint32_t controlInForce = 0;
  std::optional<uint32_t> controlApplied;
  bool togglePhase = false;

  void Send(uint32_t newFlags) {
    flags = newFlags;
    CameraLightingWrite(flags);
  }
};
Lights lights;

uint32_t ControlFlag(const SettingsProfile& profile) {
  const int control = profile[kIlluminationControl];
  return control == 1 ? kFirstControl : control == 2 ? kSecondControl : 0;
}

void SwitchOff(uint32_t flags) {
  const std::lock_guard lock(lights.mutex);
  lights.Send(lights.flags & ~flags);
}

}  // namespace

void LightingSet(const Lighting& lighting) {
  SettingsProfile& profile = ActiveProfile();
  const std::lock_guard lock(lights.mutex);
  const uint32_t control = ControlFlag(profile);
  if (!lights.controlApplied) lights.controlApplied = control;
  if (!CameraIsOpen()) return;

  uint32_t mode = lighting.mode & kModeBits;
  if (control != 0) lights.controlInForce = control;
  if (lights.controlInForce != lights.controlApplied) {
    mode = lights.controlInForce == 0 ? kUncontrolledMode : 0;
    profile.Set(kIlluminationControlMode, mode);
    lights.controlApplied = lights.controlInForce;
  }
  lights.Send((lighting.illumination ? kIllumination : 0) | (lighting.aimer ? kAimer : 0) | mode | control |
              profile[kLightingDriverOptions] << kDriverOptionsShift);
}

Lighting ScanLighting() {
  const int level = ActiveProfile()[kIlluminationLevel];
  return {.illumination = level != 0, .aimer = ActiveProfile()[kAimerMode] != 0, .mode = level};
}

void LightingOff() { SwitchOff(kIllumination | kAimer); }

void IlluminationOff() { SwitchOff(kIllumination); }

void AimerOff() {
  const std::lock_guard lock(lights.mutex);
  if ((lights.flags & kAimer) != 0) lights.Send(lights.flags & ~kAimer);
}

void LightingFlag100On() {
  const std::lock_guard lock(lights.mutex);
  if ((lights.flags & kAimerAlways) == 0) lights.Send(lights.flags | kAimerAlways);
}

void AimerIdle() {
  if (ActiveProfile()[kAimerMode] == kAimerAlwaysSetting) {
    LightingFlag100On();
  } else {
    AimerOff();
  }
}

void LightToggle() {
  if (CurrentScanMode() != ScanMode::Continuous || !ActiveProfile()[kContinuousLightToggle]) {
    TimerStop(AppTimer::LightToggle);
    return;
  }
  const std::lock_guard lock(lights.mutex);
  lights.togglePhase = !lights.togglePhase;
  CameraLightingWrite(kIllumination | (lights.togglePhase ? kToggledMode : 0));
}

}  // namespace kestro
