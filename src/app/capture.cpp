/*
 * Takes a frame into the raw image, decodes it, and sets the exposure for the frames to come.
 * CaptureFrame retries and resets the sensor until it has a frame or the scan is called off;
 * DecodeFrame then plans the engines and runs them under a timeout. Whether the last decoded frame
 * gave a read decides if the exposure is adjusted before decoding or after it. That memory lasts
 * from call to call, so frames must be handled one after another.
 */
#include "app/capture.h"

#include <optional>
#include <utility>

#include "app/exposure.h"
#include "app/frame_store.h"
#include "app/image_dump.h"
#include "app/scan_lighting.h"
#include "app/scan_state.h"
#include "app/trigger.h"
#include "base/console.h"
#include "devices/camera.h"
#include "devices/host_port.h"
#include "devices/scan_mode.h"
#include "devices/trigger_key.h"
#include "frontend/decoder_ops.h"
#include "frontend/frame_plan.h"
#include "runtime/app_timers.h"
#include "runtime/task.h"
#include "settings/fields/decoder.h"
#include "settings/fields/exposure.h"

namespace kestro {
namespace {

constexpr int kAttemptsBeforeReset = 2;
constexpr int kDeadCameraPauseMs = 100;
constexpr int kLongestOutputWaitMs = 1000;
constexpr int kDecodePauseUnitMs = 50;

// The engine that read the frame before. The scan task's own.
std::optional<Engine> lastDecoded;
// DecodeFrame leaves this alone when it returns early, so a frame skipped during a pause does not
// count as a failed read.
bool previousFrameRead = false;

// Repeats the whole bring-up in order: the sensor is selected while the camera is closed, and
// powered before its stream starts.
void ResetSensor() {
  DebugPrint("error happens during captureing - reset the sensor - Video mode=%d\r\n", LightingIsActive());
  CameraClose();
  CameraSelectSensor(kFittedSensorName);
  CameraOpen();
  CameraPowerOn();
  SensorStream(true);
  CameraStreamOn();
  DebugPrint("reseted - Video mode=%d\r\n", LightingIsActive());
  MarkLightingActive();
}

bool ScanIsCalledOff() {
  // The stop request and the trigger concern the scan task alone. In other tasks CaptureFrame goes
  // on until it has a frame or the task is killed.
  if (!CallerIsTask(TaskKind::Scan)) return false;
  if (TheScanState().stopRequested) {
    DebugPrint("exit\r");
    return true;
  }
  return CurrentScanMode() == ScanMode::Held && !TriggerIsHeld();
}

// Whether the failure weighs double, as it does once the session's time is up.
bool RecoverFromMissedFrame() {
  if (!CameraIsStreaming()) TaskSleep(kDeadCameraPauseMs);  // such a camera fails at once
  if (TimerExpired(AppTimer::Frame)) return true;
  // A busy USB port can starve the camera.
  if (UsbChannel() != kNoChannel) TaskAwaitEnd(TaskKind::Message, kLongestOutputWaitMs);
  return false;
}

// Tries until a frame is in the raw image, or the scan is called off.
bool CaptureFrame(bool dropFirst) {
  if (ActiveProfile()[kUseImageInMemory]) {
    TaskSleep(1);  // there is no frame wait at which a kill could arrive
    return true;
  }
  for (int attempts = 0; !ScanIsCalledOff();) {
    TaskCheckKill();
    // A plain miss counts one, so two of them bring a reset in the third round. A miss after the
    // Frame timer has expired, or a frame that cannot be returned into the raw image, counts two
    // and brings the reset in the next round.
    if (attempts++ >= kAttemptsBeforeReset) {
      attempts = 0;
      ResetSensor();
    }
    if (!CameraTakeFrame()) {
      attempts += RecoverFromMissedFrame();
    } else if (!CameraReturnFrame(RawImage().Pixels())) {
      // The extra count makes this failure weigh double, on top of the one added at the start of
      // the round.
      ++attempts;
    } else if (!std::exchange(dropFirst, false)) {
      MarkFrameRaw();
      return true;
    }
  }
  return false;
}

void AdjustExposure(int frameIndex, ExposurePurpose purpose) {
  if (frameIndex % 2 != 0 || ActiveProfile()[kSkipExposureSteps]) return;  // a new setting shows a frame late
  const ExposureOutcome outcome = ExposureStep(RawImage().View(), frameIndex, purpose);
  if (outcome != ExposureOutcome::Done) {
    DebugPrint("EXPOSURE WRONG, get image again!!!!!!!!! , rc3=%d\r\n", static_cast<int>(outcome));
  }
}

CaptureMeasures Measures() {
  const ExposureReading& reading = LastExposureReading();
  return {.exposure = reading.setting.exposure,
          .gain = reading.setting.gain,
          .target = reading.target,
          .brightness = reading.brightness,
          .triggerPressed = CurrentScanMode() == ScanMode::Held ? TriggerPressTime() : std::nullopt};
}

int DecodeFrame(std::span<DecodeResult> results, int frameIndex) {
  const SettingsProfile& profile = ActiveProfile();
  // Cleared before the early returns, because CaptureAndDecode looks at the first result to decide
  // on a pause; an old read left there would start the pause anew. There must be room for at least
  // one result.
  results.front().Clear();
  if (profile[kDecodePauseAfterRead] != 0 && !TimerIsIdle(AppTimer::DecodePause)) return 0;
  const FramePlan plan = PlanFrame(profile, frameIndex, lastDecoded, CurrentScanMode());
  if (plan.engines.Empty()) return 0;

  const KillShield shield;
  ScanState& scan = TheScanState();
  TimerStart(AppTimer::DecodeTimeout, plan.timeoutMs);
  const DecodeOutcome outcome = DecoderOpsDecode({.frame = RawImage().View(),
                                                  .frameIndex = frameIndex,
                                                  .engines = plan.engines,
                                                  .timeoutMs = plan.timeoutMs,
                                                  .abortFlag = &scan.frameAbandoned,
                                                  .scanAbort = &scan.taskStopping,
                                                  .capture = Measures()},
                                                 results);
  TimerStop(AppTimer::DecodeTimeout);
  lastDecoded = outcome.lastDecoded;
  previousFrameRead = outcome.count > 0;
  return outcome.count;
}

}  // namespace

int CaptureAndDecode(std::span<DecodeResult> results, int frameIndex) {
  const SettingsProfile& profile = ActiveProfile();
  if (!CaptureFrame(frameIndex == 0 && profile[kDropFirstFrame])) return 0;

  // An exposure that has just given a read gets another chance before it is changed.
  const bool exposureFirst = !previousFrameRead;
  // The choice was stored before DecodeFrame, which changes previousFrameRead, so the exposure is
  // adjusted at most once per frame.
  if (exposureFirst) AdjustExposure(frameIndex, ExposurePurpose::Decoding);
  const int count = DecodeFrame(results, frameIndex);
  if (TheScanState().stopRequested) return count;

  // The setting counts units of 50 ms, so 4 gives 200 ms. Meanwhile frames are still captured but
  // not decoded.
  const int pauseMs = profile[kDecodePauseAfterRead] * kDecodePauseUnitMs;
  if (pauseMs != 0 && !results.front().data.empty()) {
    TimerStart(AppTimer::DecodePause, pauseMs);
  } else if (!exposureFirst) {
    AdjustExposure(frameIndex, ExposurePurpose::Decoding);
  }
  DumpCheckFrame(frameIndex);
  // While a dump is pending the caller is told of no reads, even if the results hold some.
  return DumpPending() ? 0 : count;
}

void CaptureForPresence() {
  // Index 0 is even, so AdjustExposure does not skip this frame as it skips every second one of a
  // scan.
  if (CaptureFrame(false)) AdjustExposure(0, ExposurePurpose::Presence);
}

void CameraWarmUp() {
  constexpr ExposureGain kFirstSetting{.exposure = 1000, .gain = 4};
  constexpr int kSettlingMs = 50;
  SensorSetExposure(kFirstSetting.exposure);
  SensorSetGain(kFirstSetting.gain);
  CameraStreamOn();
  CameraStreamOff();
  CameraStreamOn();
  TaskSleep(kSettlingMs);
  // A frame that cannot be taken is passed over; the stream ends up off either way.
  if (CameraTakeFrame()) CameraReturnFrame();
  CameraStreamOff();
}

}  // namespace kestro
