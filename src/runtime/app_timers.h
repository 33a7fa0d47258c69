// The fixed set of timers that start-up creates, addressed by name.
#pragma once

#include <initializer_list>

#include "runtime/timer.h"

namespace kestro {

enum class AppTimer {
  Frame,               // length of a scan session in the single-read mode
  DecodeTimeout,       // time limit of one decode
  ScanTimeLimit,       // length of a scan that no trigger session holds open
  DecodePause,         // no decoding for a while after a read
  StxTimeout,          // drops an unfinished host text command
  ProgrammingTimeout,  // ends programming mode
  TriggerPeriod,       // length of a trigger session
  ReadLightOff,        // lighting off some time after a read
  AimerDelay,          // the aimer alone, before the first capture
  LightingIdle,        // sensor power off once the lighting has been idle
  Sleep,               // idle time before standby or presence detection
  HostTrigger,         // length of a timed host trigger
  Rearm,               // the window in which a batch of results is collected
  BeepEnd,             // end of the running beep
  PresenceStart,       // starts a scan after presence was detected
  PresenceScan,        // time limit of such a scan
  ReleaseDelay,        // delayed stop of the scan after a release
  LightToggle,         // periodic: alternating illumination in continuous mode
  IdleLong,            // measures a long idle time
  KeyHold,             // releases a key that is held too long
  AutoTrigger,         // automatic press and release
  NoticeTone,          // ends the confirmation window with a tone
  FrameGap,            // the pause that closes a frame of serial input
  LogTransfer,         // starts sending the barcode log
  Count
};

bool TimerCreate(AppTimer timer, TimerCallback callback);
// kNoTimer before it is created.
TimerId IdOf(AppTimer timer);

inline bool TimerStart(AppTimer timer, int milliseconds) { return TimerStart(IdOf(timer), milliseconds); }
inline bool TimerStop(AppTimer timer) { return TimerStop(IdOf(timer)); }
inline bool TimerIsIdle(AppTimer timer) { return TimerIsIdle(IdOf(timer)); }
inline bool TimerExpired(AppTimer timer) { return TimerExpired(IdOf(timer)); }
inline int TimerRemainingMs(AppTimer timer) { return TimerRemainingMs(IdOf(timer)); }
inline int TimerElapsedMs(AppTimer timer) { return TimerElapsedMs(IdOf(timer)); }

inline void TimerStop(std::initializer_list<AppTimer> timers) {
  for (const AppTimer timer : timers) TimerStop(timer);
}

}  // namespace kestro
