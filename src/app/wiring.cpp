#include "app/wiring.h"

#include <array>

#include "app/frame_store.h"
#include "app/image_dump.h"
#include "app/power.h"
#include "app/presence.h"
#include "app/reconfigure.h"
#include "app/scan_lighting.h"
#include "app/scan_task.h"
#include "app/startup.h"
#include "app/trigger.h"
#include "config/hooks.h"
#include "config/host_input.h"
#include "config/programming.h"
#include "devices/beeper.h"
#include "devices/camera.h"
#include "devices/host_port.h"
#include "devices/led.h"
#include "devices/serial_port.h"
#include "devices/trigger_key.h"
#include "frontend/decoder_ops.h"
#include "output/barcode_log.h"
#include "output/hooks.h"
#include "output/keyboard/keyboard.h"
#include "output/packet/host_packet.h"
#include "output/queue/multi_result.h"
#include "output/reads/repeat_filter.h"
#include "runtime/app_timers.h"
#include "runtime/error_log.h"
#include "runtime/task.h"
#include "runtime/watchdog.h"
#include "settings/files.h"
#include "settings/store.h"

namespace kestro {
namespace {

struct TimerWiring {
  AppTimer timer;
  void (*callback)() = nullptr;  // none: the timer is only ever asked whether it still counts
};

constexpr std::array<TimerWiring, static_cast<size_t>(AppTimer::Count)> kTimers = {{
    {AppTimer::Frame, FrameTimeExpired},
    {AppTimer::DecodeTimeout, DecodeTimeoutExpired},
    {AppTimer::ScanTimeLimit, ScanTimeLimitExpired},
    {AppTimer::DecodePause},
    {AppTimer::StxTimeout, StxTimeoutExpired},
    {AppTimer::ProgrammingTimeout, ProgModeTimeout},
    {AppTimer::TriggerPeriod, TriggerPeriodExpired},
    {AppTimer::ReadLightOff, LightingIdleOff},
    {AppTimer::AimerDelay, AimerDelayExpired},
    {AppTimer::LightingIdle, CameraPowerOffIdle},
    {AppTimer::Sleep, SleepTimerExpired},
    {AppTimer::HostTrigger, HostTriggerExpired},
    {AppTimer::Rearm, BatchTimerExpired},
    {AppTimer::BeepEnd},
    {AppTimer::PresenceStart, PresenceStartExpired},
    {AppTimer::PresenceScan, PresenceScanExpired},
    {AppTimer::ReleaseDelay, ReleaseDelayExpired},
    {AppTimer::LightToggle, LightToggle},
    {AppTimer::IdleLong},
    {AppTimer::KeyHold, KeyHoldExpired},
    {AppTimer::AutoTrigger, AutoTriggerExpired},
    {AppTimer::NoticeTone, TestWindowExpired},
    {AppTimer::FrameGap, FrameGapExpired},
    {AppTimer::LogTransfer, LogTransferStart},
}};
static_assert(kTimers.back().timer == AppTimer::LogTransfer);

void InstallRuntimeHooks() {
  InstallHooks(TaskHooks{
      .taskEnded =
          [](TaskKind kind) {
            if (kind == TaskKind::Message) LedOffInMode16();
          },
      .lastTaskEnded = SleepTimerIdleRestart,
  });
  InstallHooks(ErrorHooks{
      .logWritten = [] { TriggerJffs2Gc(); },
      .logUnavailable = ErrorTextToHost,
      .shutDown = ShutdownDevices,
  });
}

void InstallDeviceHooks() {
  InstallHooks(TriggerKeyHooks{
      .pressed = [] { TriggerPressed(TriggerSource::Key); },
      .released = [] { TriggerReleased(TriggerSource::Key); },
  });
  InstallHooks(HostPortHooks{
      .hostInput = HostInputProcess,
      .hidPortOpened = KeyboardChannelSetup,
      .typeText = KeyboardSendData,
  });
}

void InstallSettingsHooks() {
  InstallHooks(StoreHooks{
      .saveFailed = SaveErrorTones,
      .applyHostPort = [] { ApplyHostPort(); },
      .resumeScanning =
          [] {
            ResumeHostChannel();
            ApplyScanMode();
          },
  });
  InstallHooks(ConfigHooks{
      .hostTriggerPressed = [] { TriggerPressed(TriggerSource::Host); },
      .hostTriggerReleased = [] { TriggerReleased(TriggerSource::Host); },
      .applyScanMode = ApplyScanMode,
      .restartSleepTimer = SleepTimerRestart,
      .enterStandby = [] { EnterStandby(StandbyCause::Command); },
      .setDumpRequest = SetDumpRequest,
      .sendWorkImage = SendWorkImage,
  });
}

void InstallResultHooks() {
  SetDecoderHooks({
      .watchdogKeepAlive = WatchdogKeepAlive,
      .lightingOffAfterRead = LightingOffAfterRead,
      .isNewRead = IsNewRead,
      .resultHasOutput = ResultHasOutput,
      .programmingMode = ProgrammingMode,
      .emulationMode = EmulationMode,
      .maybeEnhanceImage = MaybeEnhanceImage,
  });
  InstallHooks(OutputHooks{.dumpPending = DumpPending});
}

}  // namespace

void InstallAllHooks() {
  InstallRuntimeHooks();
  InstallDeviceHooks();
  InstallSettingsHooks();
  InstallResultHooks();
}

void CreateApplicationTimers() {
  for (const auto& [timer, callback] : kTimers) {
    if (!TimerCreate(timer, callback)) FatalError("ERROR: INIT TIMER...\r\n");
  }
}

}  // namespace kestro
