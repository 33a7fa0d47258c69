// The IO thread: it runs every timer callback and every read handler, one at a time, and kicks the watchdog.
#pragma once

namespace kestro {

// 0, or an error number.
int IoThreadStart();
// It ends after its current pass.
void IoThreadRequestStop();
void IoThreadJoin();

// For a test that plays the IO thread on its own thread, which has not been started: its reads then never wait.
void ActAsIoThread();
bool CallerIsIoThread();
// It is inside a callback or a handler.
bool IoThreadIsBusy();
// Makes it look at the channel table again.
void IoThreadWake();
// Waits, for a limited time, until the callback or handler that runs now has returned.
void IoThreadAwaitPass();

}  // namespace kestro
