// Power saving: the sleep timer, which also launches presence detection, and standby.
#pragma once

namespace kestro {

// The idle time before standby; 0 means never.
void SetSleepDelay(int seconds);

// After any activity.
void SleepTimerRestart();
// When the last task has ended.
void SleepTimerIdleRestart();
void SleepTimerExpired();

enum class StandbyCause { Idle, Command };
// Returns when the board has woken up.
void EnterStandby(StandbyCause cause);

// After each handled read: restarts the window in which a batch is collected. A result that does not belong to the
// batch (afterReject) only prolongs a window that is open.
void SessionTimerRearm(bool afterReject);

}  // namespace kestro
