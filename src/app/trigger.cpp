/*
 * Turns presses and releases, whether from the key, the host or a timer, into starting and ending
 * scans. Everything passes through TriggerPressed and TriggerReleased, where an atomic exchange of
 * the pressed flag drops repeats, and then branches by scan mode. Who started a scan is kept in
 * ScanState, because in most paths a release counts only from the side that pressed. The timer
 * callbacks at the end release for a holder who does not, or press automatically.
 */
#include "app/trigger.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "app/image_dump.h"
#include "app/power.h"
#include "app/reconfigure.h"
#include "app/scan_lighting.h"
#include "app/scan_state.h"
#include "app/scan_task.h"
#include "config/programming.h"
#include "devices/beeper.h"
#include "devices/led.h"
#include "devices/scan_mode.h"
#include "devices/trigger_key.h"
#include "frontend/decoder_ops.h"
#include "output/queue/messages.h"
#include "output/reads/repeat_filter.h"
#include "runtime/app_timers.h"
#include "runtime/task.h"

namespace kestro {
namespace {

constexpr int kDefaultTriggerPeriodMs = 7000;
constexpr int kReleaseDelayUnitMs = 10;
constexpr int kAutoTriggerUnitMs = 500;
// A key held past its time gets this many more polls before it is released for its holder.
constexpr int kKeyHoldPolls = 8;
constexpr int kKeyHoldPollMs = 125;

struct Trigger {
  std::atomic<bool> pressed = false;
  // Stands in for the key's state in TriggerIsHeld when the host or a timer did the pressing.
  std::atomic<bool> pressedWithoutKey = false;
  std::atomic<int> keyHoldPolls = 0;
  // From a release that puts off the end of the scan until the text has been queued, or a press has called it off.
  std::atomic<bool> noReadTextDue = false;
};
Trigger trigger;

const SettingsProfile& Profile() { return ActiveProfile(); }

bool ScanIsUnderWay() { return ScanTaskExists() && !TheScanState().stopRequested; }

void TriggerPeriodStart() {
  const int seconds = Profile()[kTriggerPeriod];
  // A setting of 5 gives 5000 ms, and 0 gives the default of 7000 ms.
  TimerStart(AppTimer::TriggerPeriod, seconds != 0 ? seconds * 1000 : kDefaultTriggerPeriodMs);
}

void AutoTriggerTimerStart(Field time) {
  // A setting of 0 counts as 1, so the shortest time is 500 ms; 4 gives 2000 ms.
  TimerStart(AppTimer::AutoTrigger, std::max(Profile()[time], 1) * kAutoTriggerUnitMs);
}

void ForgetEarlierReads() {
  if (!Profile()[kPressKeepsHistory]) ClearResultHistory();
}

// Starts the task or wakes the one that is there, as one step against that task's end. True when it was there.
bool StartScan(bool byHost) {
  const std::lock_guard lock(TaskMutex());
  ScanState& scan = TheScanState();
  const bool existed = ScanTaskExists();
  scan.hostTriggered = byHost;
  scan.hasRead = false;
  if (byHost) {
    HostTriggerTimerStart();
  } else {
    TimerStop(AppTimer::HostTrigger);
  }
  // Posted even when the task does not exist yet: a new one finds the post in AwaitPress and
  // starts scanning without a wait.
  if (CurrentScanMode() == ScanMode::Held) ScanSemaphorePost();
  ScanThreadStart();
  return existed;
}

void PressInHeldModes(bool byHost) {
  TimerStop({AppTimer::ReleaseDelay, AppTimer::DecodePause});
  trigger.noReadTextDue = false;
  TheScanState().continuousLighting = true;
  if (!ScanTaskExists()) ForgetEarlierReads();
  // StartScan stands first in the condition, so the scan starts whatever the setting says. The
  // overrun text is for a press that found a task still there with no message thread running.
  if (StartScan(byHost) && Profile()[kOverrunMessage] && !MessageThreadRunning()) {
    return QueueTextMessage("SYSTEM OVERRUN!!!", MessageKind::Overrun);
  }
  if (CurrentScanMode() == ScanMode::Held && Profile()[kKeyHoldLimited] && !byHost) {
    trigger.keyHoldPolls = 0;
    TimerStart(AppTimer::KeyHold, Profile()[kKeyHoldSeconds] * 1000);
  }
}

void PressInSessionMode(bool byHost) {
  // A press during a running scan changes nothing. If the session is open but its task is gone,
  // the key may start again while the host gets the error sound.
  if (SessionActive()) {
    if (ScanTaskExists()) return;
    if (byHost) return ErrorBeep();
  }
  SetSessionActive(true);
  TimerStop(AppTimer::ScanTimeLimit);
  if (byHost) {
    TimerStop(AppTimer::TriggerPeriod);
  } else if (!Profile()[kSessionEndsAtRelease]) {
    // A session needs something to end it: the hold timer for the host, the release if the
    // settings say so, and otherwise this period.
    TriggerPeriodStart();
  }
  ForgetEarlierReads();
  // A scan started by presence may already run. ScanThreadStart then does nothing and no init hook
  // resets the count.
  TheScanState().sessionReadCount = 0;
  StartScan(byHost);
}

bool NoReadTextWanted(bool hostTriggered) {
  const bool wanted = Profile()[kNoReadText] || (hostTriggered && Profile()[kNoReadTextForHostTrigger]);
  return wanted && !TheScanState().hasRead;
}

void ReportIfNothingWasRead(bool hostTriggered) {
  if (NoReadTextWanted(hostTriggered)) NoReadMessage();
}

void ReleaseInHeldMode(bool byHost) {
  ScanState& scan = TheScanState();
  scan.continuousLighting = false;
  // Set before SD_Stop, so that the task finds the request as soon as the decoders return.
  scan.stopRequested = true;
  LightingOff();
  if (!LightingIsActive() && !Profile()[kLightingIdleTimerOrder]) LightingIdleTimerStart();
  SD_Stop();

  if (!ScanTaskExists()) {
    DumpCheckRelease();
  } else if (byHost != scan.hostTriggered || ScanHasResults() || DumpRequest() == kDumpAtRelease) {
    return;  // the task ends its session by itself
  } else if (const int delay = Profile()[kReleaseDelay]; delay != 0) {
    // Recorded now, so that KestroIsSettled sees a text pending during the delay. A delay setting
    // of 20 means 200 ms; ReleaseDelayExpired then stops the task and checks again whether
    // anything was read.
    trigger.noReadTextDue = NoReadTextWanted(byHost);
    TimerStart(AppTimer::ReleaseDelay, delay * kReleaseDelayUnitMs);
  } else {
    TaskStop();
    // Asked only after the stop, because a result that the task already had may still have become
    // a read.
    ReportIfNothingWasRead(byHost);
  }
  TimerStop(AppTimer::KeyHold);
}

void ReleaseInSessionMode(bool byHost) {
  if (!SessionActive() || byHost != TheScanState().hostTriggered) return;
  const bool endsSession = byHost || Profile()[kSessionEndsAtRelease];
  if (endsSession) {
    TimerStop({AppTimer::TriggerPeriod, AppTimer::HostTrigger});
    SetSessionActive(false);
  } else {
    // The session outlasts the release by one full trigger period.
    TriggerPeriodStart();
  }
  if (!ScanTaskExists()) return;

  // Without presence detection, a scan whose session is over runs on to its time limit.
  if (ScanHasResults() || !endsSession || Profile()[kPresenceDetection]) {
    // False means that results are at hand: the task finishes by itself and no text is owed.
    if (!FinishOrStopScan()) return;
    SetSessionActive(false);
  }
  if (byHost) ReportIfNothingWasRead(true);
}

}  // namespace

void TriggerPressed(TriggerSource source) {
  // While output is busy the flag is not set, so the release that belongs to this press is dropped
  // as well.
  if (OutputBusy() || trigger.pressed.exchange(true)) return;
  trigger.pressedWithoutKey = source != TriggerSource::Key;
  TimerStop(AppTimer::Sleep);
  // Without this wait StartScan could find the dying task, create none, and the press would be
  // lost.
  AwaitStoppingScanTask();

  const bool byHost = source == TriggerSource::Host;
  const ScanMode mode = CurrentScanMode();
  if (mode == ScanMode::Held || mode == ScanMode::HeldRepeating) {
    PressInHeldModes(byHost);
  } else if (mode == ScanMode::Session && !MessageThreadRunning()) {
    PressInSessionMode(byHost);
  }
  SleepTimerRestart();
}

void TriggerReleased(TriggerSource source) {
  if (!trigger.pressed.exchange(false)) return;
  trigger.pressedWithoutKey = false;
  TimerStop(AppTimer::Sleep);

  const bool byHost = source == TriggerSource::Host;
  const ScanMode mode = CurrentScanMode();
  if (mode == ScanMode::Held) {
    ReleaseInHeldMode(byHost);
  } else if (mode == ScanMode::HeldRepeating) {
    if (ScanTaskExists() && byHost == TheScanState().hostTriggered) FinishOrStopScan();
  } else if (mode == ScanMode::Session) {
    ReleaseInSessionMode(byHost);
  }
  AimerIdle();
  SleepTimerRestart();
}

bool TriggerIsPressed() { return trigger.pressed; }

// Asks for the key itself and not for trigger.pressed, so the scan loop can notice a lifted key
// before the release has been handled.
bool TriggerIsHeld() { return TriggerIsDown() || trigger.pressedWithoutKey; }

void HostTriggerTimerStart() { TimerStart(AppTimer::HostTrigger, Profile()[kHostTriggerHoldSeconds] * 1000); }

void AutoTriggerSchedulePress() {
  if (Profile()[kAutoTrigger]) AutoTriggerTimerStart(kAutoTriggerOffTime);
}

void TriggerPeriodExpired() {
  // Read before it is cleared, since the steps below depend on whether a session was really open.
  const bool sessionEnds = SessionActive();
  SetSessionActive(false);
  if (!ScanTaskExists()) {
    if (!ProgrammingMode()) LedOff();
    if (sessionEnds) ApplyScanMode();
  } else if (sessionEnds && Profile()[kPresenceDetection]) {
    TaskStop();
  }
  SleepTimerRestart();
}

void HostTriggerExpired() {
  if (Profile()[kHostTriggerHoldEnabled] || CurrentScanMode() == ScanMode::Held) TriggerReleased(TriggerSource::Host);
}

void ReleaseDelayExpired() {
  // During the delay the mode may have changed or the task ended, and then there is nothing to
  // stop or report.
  if (CurrentScanMode() == ScanMode::Held && ScanTaskExists()) {
    const bool hostTriggered = TheScanState().hostTriggered;  // the end of the task clears it
    TaskStop();
    ReportIfNothingWasRead(hostTriggered);
  }
  trigger.noReadTextDue = false;  // only now: the message task that took the text is there to be seen
}

bool NoReadTextIsDue() { return trigger.noReadTextDue; }

void KeyHoldExpired() {
  if (!ScanIsUnderWay()) return;
  // The counter is compared before it goes up: expiries that find 0 to 7 start another poll, and
  // the one that finds 8 releases. That adds 8 * 125 = 1000 ms to the set time.
  if (trigger.keyHoldPolls++ == kKeyHoldPolls) return TriggerReleased(TriggerSource::Automatic);
  TimerStart(AppTimer::KeyHold, kKeyHoldPollMs);
}

void AutoTriggerExpired() {
  // Going by the press, not by the task: that may outlive a release, or be stopped under a press.
  if (TriggerIsPressed()) {
    TriggerReleased(TriggerSource::Automatic);
    AutoTriggerSchedulePress();
  } else if (Profile()[kAutoTrigger]) {
    TriggerPressed(TriggerSource::Automatic);
    // Started even if the press was dropped because output was busy; the next expiry then finds
    // nothing pressed and tries again.
    AutoTriggerTimerStart(kAutoTriggerOnTime);
  }
}

}  // namespace kestro
