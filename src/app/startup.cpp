/*
 * Brings the firmware up and takes it down. Start-up runs in a fixed order of hooks, timer
 * service, IO thread, devices with settings and host port, and finally the watchdog, since later
 * steps use what earlier ones opened. KestroStop ends the IO thread first, then the tasks, and
 * closes the devices once no task is left. The remaining functions let a caller see whether work
 * is pending and run commands as a host would.
 */
#include "app/startup.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "app/capture.h"
#include "app/power.h"
#include "app/reconfigure.h"
#include "app/scan_state.h"
#include "app/scan_task.h"
#include "app/trigger.h"
#include "app/wiring.h"
#include "base/console.h"
#include "board/drivers.h"
#include "config/execute.h"
#include "config/symbology_batches.h"
#include "devices/beeper.h"
#include "devices/camera.h"
#include "devices/host_port.h"
#include "devices/led.h"
#include "devices/lighting.h"
#include "devices/trigger_key.h"
#include "output/barcode_log.h"
#include "output/queue/multi_result.h"
#include "output/reads/read_statistics.h"
#include "output/reads/repeat_filter.h"
#include "runtime/app_timers.h"
#include "runtime/error_log.h"
#include "runtime/io_thread.h"
#include "runtime/task.h"
#include "runtime/watchdog.h"
#include "settings/fields/signals.h"
#include "settings/store.h"

namespace kestro {
namespace {

constexpr int kWatchdogSeconds = 10;
constexpr int kPortSettlingMs = 150;
constexpr int kLastWordsMs = 2000;

constexpr std::array kSaveTasks = {TaskKind::Save, TaskKind::SaveAndReconfigure, TaskKind::Reconfigure};

// A missing device is fatal, yet start-up goes on: the watchdog that nobody kicks then restarts the board.
void OpenDevices() {
  if (!BeeperOpen()) FatalError("InitZUVO: Beeper driver not loaded\r\n");
  if (!TriggerChannelOpen()) FatalError("InitZUVO:Failed to initialize the trigger\r\n");
  LedOpen();
  CameraSelectSensor(kFittedSensorName);
  if (!CameraOpen()) {
    ErrorToneLong();
    FatalError("InitZUVO:  camera not loaded\r\n");
  }
  LightingOff();
}

// A port that does not open is not fatal, unlike the beeper, trigger and camera: start-up goes on
// and only the long tone tells of it.
void OpenHostPort() {
  const bool opened = ApplyHostPort();
  TaskSleep(kPortSettlingMs);
  ClearResultHistory();
  ResumeHostChannel();
  if (!opened) ErrorToneLong();
}

// The order matters: the beeper must be open before the tones, and the settings loaded before the
// profile is asked about them and the port is opened.
void InitZUVO() {
  SetDebugOutput(true);
  ResetReadStatistics();
  CreateApplicationTimers();
  OpenDevices();
  SettingsStartUp();
  HostPortPrepare();
  MultiResultReset();
  if (ActiveProfile()[kPowerUpBeep]) PowerUpTones();
  OpenHostPort();
  ApplyScanMode();
  LedOff();
  CameraWarmUp();
  ApplyDecoderSettings();
  SaveSymbologyEnables();
}

// Before the timers there is neither sound nor log: the console alone can say why the scanner does not come up.
int StartFailure(std::string_view device, int error) {
  // The precision passes the length along, because a string_view need not end in a zero byte.
  ConsolePrint("kestro: cannot open %.*s (%s), which the firmware needs to start; see docs/porting.md\n",
               static_cast<int>(device.size()), device.data(), std::strerror(error));
  return -1;
}

void KillCapturingTasks() {
  // Set before the kills, so that decoders at work give up their frame.
  TheScanState().taskStopping = true;
  TaskKill(TaskKind::Scan);
  TaskKill(TaskKind::Presence);
}

}  // namespace

int KestroStart() {
  InstallAllHooks();
  if (!TimerServiceOpen()) return StartFailure(timer_driver::kPath, errno);
  SegvHandlerInstall();

  const StartUpGate gate;
  if (const int error = IoThreadStart()) {
    // No device has been opened yet, so only the runtime has to be undone.
    ShutdownRuntime();
    return error;
  }
  InitZUVO();
  if (TaskCount() == 0) SleepTimerIdleRestart();
  // Opened last, so the pauses and device openings of start-up do not count against its 10
  // seconds.
  WatchdogOpen();
  WatchdogSetTimeout(kWatchdogSeconds);
  return 0;
}

int KestroRun() {
  if (const int error = KestroStart()) return error;
  for (;;) TaskSleep(1000);
}

void ShutdownDevices() {
  // The caller may itself be one of the tasks killed below. The shield lets it get through to the
  // last close.
  const KillShield shield;
  KillCapturingTasks();
  Rs232RestoreLine();
  CameraClose();
  LedClose();
  BeeperClose();
  ShutdownRuntime();
}

void KestroStop() {
  // Goes first, so that the IO thread hands on no new work while the tasks are being ended.
  IoThreadRequestStop();
  IoThreadJoin();
  KillCapturingTasks();
  TaskAwaitEnd(TaskKind::Message, kLastWordsMs);
  // A save is left to finish, and may start the scan task once more.
  while (TaskCount() > 0) {
    KillCapturingTasks();
    TaskKill(TaskKind::Message);
    TaskKill(TaskKind::LogTransfer);
    // This wait has no time limit, since a save may take long, so the watchdog is fed here.
    WatchdogKeepAlive();
    TaskSleep(2);
  }
  TaskJoinEnded();
  ShutdownDevices();
}

bool KestroIsSettled() {
  // In the order in which work is handed on, so that none slips past between two looks.
  if (NoReadTextIsDue() || TimerRemainingMs(AppTimer::FrameGap) > 0 || IoThreadIsBusy() ||
      TheScanState().resultCount > 0) {
    return false;
  }
  // One lock over all the task checks, so that no task is created between them.
  const std::lock_guard lock(TaskMutex());
  return std::ranges::none_of(kSaveTasks, TaskExists) && !TaskExists(TaskKind::Message) && !LogTransferIsDue();
}

uint32_t KestroReadCount() { return TheScanState().framesRead; }

CommandAnswer KestroRunCommand(std::string_view text) {
  const CommandResult result = CommandExecute(text, CommandOrigin::Host);
  // A command may have changed the scan mode, which takes effect only when applied.
  if (result.status == CommandStatus::Applied) ApplyScanMode();
  return {.accepted = !result.anyRefused, .response = result.response};
}

}  // namespace kestro
