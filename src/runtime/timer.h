// Software timers, kept by the board's timer device. Any thread may start and stop one; callbacks run in the IO
// thread, one at a time. An operation on a timer that does not exist does nothing.
#pragma once

#include <functional>

namespace kestro {

enum class TimerId : int {};
inline constexpr TimerId kNoTimer{-1};

enum class TimerKind { OneShot, Periodic };
using TimerCallback = std::function<void()>;

bool TimerServiceOpen();
void TimerServiceClose();

// kNoTimer when all 256 are taken. The callback may be empty.
TimerId TimerCreate(TimerKind kind, TimerCallback callback);
void TimerDelete(TimerId timer);

// Starts or restarts. A duration of 0 stops the timer; a negative one is refused.
bool TimerStart(TimerId timer, int milliseconds);
bool TimerStop(TimerId timer);

// Stopped, never started or run out. False for a timer that does not exist.
bool TimerIsIdle(TimerId timer);
bool TimerExpired(TimerId timer);
// Both -1 for a timer that does not exist.
int TimerRemainingMs(TimerId timer);
int TimerElapsedMs(TimerId timer);

// For the IO thread: readable while expiries wait, and the call that runs their callbacks.
int TimerDescriptor();
void TimerExpiryRead();

}  // namespace kestro
