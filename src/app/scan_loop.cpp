/*
 * Runs scan sessions for the scan task: ScanThreadMain makes a ScanSession for each session, and
 * this takes frame after frame until a decision or a stop request ends it. A frame goes through
 * ReadFrame, ActOn and Decide, so results are processed before anything decides whether to go on.
 * In Held mode the task stays alive and sleeps on the scan semaphore between sessions; in the
 * other modes it returns after one. Handlers outside the task steer it through the shared
 * ScanState.
 */
#include "app/scan_loop.h"

#include <algorithm>
#include <array>
#include <span>

#include "app/capture.h"
#include "app/frame_store.h"
#include "app/image_dump.h"
#include "app/presence.h"
#include "app/process_results.h"
#include "app/scan_lighting.h"
#include "app/scan_state.h"
#include "app/scan_task.h"
#include "app/trigger.h"
#include "base/clock.h"
#include "base/console.h"
#include "devices/scan_mode.h"
#include "frontend/decoder_ops.h"
#include "output/queue/messages.h"
#include "output/queue/multi_result.h"
#include "output/reads/repeat_filter.h"
#include "runtime/app_timers.h"
#include "runtime/task.h"
#include "settings/fields/decoder.h"
#include "settings/fields/output_format.h"
#include "settings/fields/upc_ean.h"

namespace kestro {
namespace {

constexpr int kMaxResultsPerFrame = 8;
constexpr int kFrameTimeUnitMs = 100;
constexpr int kAimerPollMs = 50;
constexpr int kLightToggleMs = 1000;
// After a longer pause the frames waiting in the driver show an old scene.
constexpr uint32_t kStaleStreamMs = 400;

enum class Next { Frame, EndOfSession };

// What came of one frame.
struct Cycle {
  int resultCount = 0;
  bool counted = false;   // as a read of the session
  bool rejected = false;  // by result processing
  bool outputQueued = false;
};

// The first setting that applies decides. In the last case the room shrinks as the session reads:
// with a history depth of 3 and one code read so far, 3 + 1 - 1 = 3 codes are wanted, and from
// three reads on it stays at 1.
int WantedCount(const SettingsProfile& profile) {
  if (profile[kSymbolsPerFrame] != 0) return profile[kSymbolsPerFrame];
  if (profile[kCouponMode] != 0) return 2;
  if (CollectsBatches(profile)) return std::clamp(MultiResultExpected(), 1, kMaxResultsPerFrame);
  const ScanMode mode = CurrentScanMode();
  if ((mode != ScanMode::Session && mode != ScanMode::Held) || !SameCodeFilterActive(profile, mode)) return 1;
  return std::max(profile[kHistoryDepth] + 1 - TheScanState().sessionReadCount, 1);
}

// The time limit is stopped so that sending a dump does not use up scan time. It then starts again
// at its full length, not with what was left.
void SendPendingDump() {
  if (!DumpPending()) return;
  const bool limitRuns = !TimerIsIdle(AppTimer::ScanTimeLimit);
  TimerStop(AppTimer::ScanTimeLimit);
  DumpSend();
  if (limitRuns) ScanTimeLimitStart();
}

bool IsSettingCode(const DecodeResult& result) {
  return (result.Is(SymbologyCode::Code128) || result.Is(SymbologyCode::Pdf417)) && result.Has(modifier::kSettingCode);
}

class ScanSession {
 public:
  void Run() {
    Begin();
    while (NextFrame() == Next::Frame) {
      // Both belong to one frame: a leftover frameAbandoned would make the decoders give up the
      // next frame too. stopRequested is left alone here, because it has to end the session.
      scan_.resultCount = 0;
      scan_.frameAbandoned = false;
    }
    MultiCodeReset();
  }

 private:
  void Begin() {
    scan_.stopRequested = false;
    if (TaskExists(TaskKind::Presence)) {
      DebugPrint("OBJ is alive!Stop it now\r");
      ObjectDetectStop();
    }
    AimerDelayStart();
    scan_.continuousLighting = false;
    scan_.frameAbandoned = false;
    scan_.resultCount = 0;
    MultiCodeReset();
    // Started once per session, not per frame. In Held mode its expiry requests a stop, so a
    // setting of 30 limits the whole session to 3000 ms.
    TimerStart(AppTimer::Frame, profile_[kFrameInterval] * kFrameTimeUnitMs);
  }

  Next NextFrame() {
    TaskCheckKill();
    mode_ = CurrentScanMode();
    // Asks for the trigger itself, so a release whose stop request was wiped by Begin still ends
    // the session.
    if (mode_ == ScanMode::Held && !TriggerIsHeld()) return Next::EndOfSession;
    // No frame is taken while the settings are being re-applied. The loop comes back here and
    // reads the mode afresh.
    if (SleepIfReconfiguring()) return Next::Frame;
    MultiCodeResetIfComplete();
    if (mode_ == ScanMode::Continuous && profile_[kContinuousLightToggle] && TimerIsIdle(AppTimer::LightToggle)) {
      TimerStart(AppTimer::LightToggle, kLightToggleMs);
    }
    if (scan_.stopRequested) return Next::EndOfSession;

    const Cycle cycle = AimerDelayIsOver() ? ActOn(ReadFrame()) : WaitForIllumination();
    // A stop that arrived during the frame takes effect only now, after its results were acted on.
    // Decide is passed over, so no automatic press is scheduled, and the time limit has to be
    // stopped here.
    if (!scan_.stopRequested) return Decide(cycle);
    TimerStop(AppTimer::ScanTimeLimit);
    return Next::EndOfSession;
  }

  std::span<DecodeResult> ReadFrame() {
    LightingOnForScan(ScanLighting());
    // Worked out anew for each frame, because the session's read count may have grown. The
    // returned span points into results_, which the next frame overwrites.
    const auto room = std::span(results_).first(WantedCount(profile_));
    return room.first(CaptureAndDecode(room, frameIndex_++));
  }

  // While the aimer shows alone, the session runs on as through frames without a read: a dump may be sent, the scan
  // time limit started and the no-read text given.
  Cycle WaitForIllumination() {
    TaskSleep(kAimerPollMs);
    return ActOn({});
  }

  // What has been read reaches the host, even if the task is being killed.
  Cycle ActOn(std::span<DecodeResult> results) {
    const KillShield shield;
    Cycle cycle{.resultCount = static_cast<int>(results.size())};
    // Published before the results are processed: from here on FinishOrStopScan requests a stop
    // instead of killing the task, and KestroIsSettled answers false. Run sets it back to 0 after
    // the decision.
    scan_.resultCount = cycle.resultCount;
    if (!results.empty()) NoteRead();
    DumpCheckCycle(cycle.resultCount);
    SendPendingDump();
    if (results.empty()) return cycle;

    RememberLastRead(results.front().data);
    // A setting code counts as no read only when it is alone in the frame. With three results all
    // three are added to the session's count.
    cycle.counted = results.size() > 1 || !IsSettingCode(results.front());
    const ProcessOutcome outcome = ProcessResults(results);
    cycle.rejected = outcome.rejected;
    cycle.outputQueued = outcome.outputQueued;
    if (cycle.counted) scan_.sessionReadCount += cycle.resultCount;
    // hasRead stays as it was, so a rejected read does not by itself suppress the no-read text.
    if (cycle.rejected) return cycle;

    scan_.hasRead = true;
    if (mode_ == ScanMode::Session || mode_ == ScanMode::Held) {
      scan_.continuousLighting = false;
      LightingIdleOff();
    }
    return cycle;
  }

  void NoteRead() {
    ++scan_.framesRead;
    if (mode_ != ScanMode::Held || profile_[kDigitsOnly]) return;
    LightingOffAfterRead();
    if (!scan_.stopRequested) CopyRawToWorkImage();
  }

  Next Decide(const Cycle& cycle) {
    switch (mode_) {
      case ScanMode::Continuous:
        if (cycle.resultCount == 0 && profile_[kNoReadText]) NoReadMessage();
        return profile_[kEndSessionAfterNoRead] ? Next::EndOfSession : Next::Frame;
      case ScanMode::Session:
        return DecideInSessionMode(cycle);
      case ScanMode::Held:
        return DecideInHeldMode(cycle);
      // No result ends this session. It takes a stop request, a kill or a change of mode.
      case ScanMode::HeldRepeating:
        return Next::Frame;
    }
    return Next::EndOfSession;
  }

  Next DecideInSessionMode(const Cycle& cycle) {
    if (cycle.resultCount == 0) {
      // Once the session is over, the first empty frame starts the limit. The idle check keeps
      // later empty frames from pushing it back.
      if (!SessionActive() && TimerIsIdle(AppTimer::ScanTimeLimit)) ScanTimeLimitStart();
      return Next::Frame;
    }
    TimerStop(AppTimer::ScanTimeLimit);
    if (profile_[kSessionEndsAfterRead]) return Next::EndOfSession;
    const bool batchIncomplete = CollectsBatches(profile_) && !cycle.outputQueued;
    // The scan goes on after a setting code, while a batch has collected codes but queued nothing,
    // and while the filter for equal codes is at work.
    if (!cycle.counted || batchIncomplete || SameCodeFilterActive(profile_, CurrentScanMode())) return Next::Frame;
    if (profile_[kHostTriggerHoldAfterRead] && profile_[kHostTriggerHoldEnabled] && scan_.hostTriggered) {
      HostTriggerTimerStart();
      TimerStop(AppTimer::TriggerPeriod);
    }
    return Next::EndOfSession;
  }

  Next DecideInHeldMode(const Cycle& cycle) {
    if (cycle.rejected && !scan_.stopRequested) LightingSet(ScanLighting());  // the read had put the lights out
    if (cycle.resultCount == 0 || cycle.rejected) return Next::Frame;
    // ActOn cleared the flag with this read, so it is set here only if a press has come since.
    // That press makes an automatic one needless.
    if (!scan_.continuousLighting) AutoTriggerSchedulePress();
    return Next::EndOfSession;
  }

  const SettingsProfile& profile_ = ActiveProfile();
  ScanState& scan_ = TheScanState();
  ScanMode mode_ = CurrentScanMode();
  int frameIndex_ = 0;
  std::array<DecodeResult, kMaxResultsPerFrame> results_;
};

void AwaitPress() {
  // With a post already waiting, the wait below returns at once, so the idle lights and the aimer
  // are passed over.
  if (!ScanSemaphoreIsPosted()) {
    LightingSet({.mode = 1});
    AimerIdle();
  }
  const uint32_t idleSince = MonotonicMs();
  ScanSemaphoreWait();
  TimerStop(AppTimer::ReadLightOff);
  // After 500 ms of waiting the stream goes off, and the first frame's LightingOnForScan starts it
  // afresh. After 300 ms it stays on and only the lights are set.
  if (MonotonicMs() - idleSince > kStaleStreamMs) LightingIdleOff();
  if (LightingIsActive()) LightingSet(ScanLighting());
}

void RestBetweenPresses() {
  TimerStop({AppTimer::LightToggle, AppTimer::DecodeTimeout, AppTimer::Frame, AppTimer::PresenceScan,
             AppTimer::ScanTimeLimit, AppTimer::DecodePause});
  if (!TriggerIsHeld()) DumpCheckRelease();
  DumpSend();
  ScanState& scan = TheScanState();
  scan.resultCount = 0;
  scan.stopRequested = false;
  scan.sessionReadCount = 0;
}

}  // namespace

void ScanThreadMain() {
  for (;;) {
    TimerStop(AppTimer::AimerDelay);
    if (CurrentScanMode() == ScanMode::Held) {
      AwaitPress();
      // The mode may have changed during the wait.
      if (CurrentScanMode() == ScanMode::Session) return;
    }
    // A new object per session, so the frame index starts at 0 and the profile and mode are
    // fetched again.
    ScanSession().Run();
    if (CurrentScanMode() != ScanMode::Held) return;
    RestBetweenPresses();
  }
}

bool SleepIfReconfiguring() {
  constexpr int kPollMs = 100;
  if (!TaskExists(TaskKind::SaveAndReconfigure) && !TaskExists(TaskKind::Reconfigure)) return false;
  TaskSleep(kPollMs);
  return true;
}

}  // namespace kestro
