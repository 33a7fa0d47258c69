// Starting and stopping the scan task, and the timers that end a scan.
#pragma once

namespace kestro {

bool ScanTaskExists();
// Does nothing while the task exists.
void ScanThreadStart();

// In the one-read-per-press mode the task sleeps between sessions. Several posts wake it once.
void ScanSemaphorePost();
bool ScanSemaphoreIsPosted();
void ScanSemaphoreWait();

// Kills the scan task and waits a limited time for its end. A result that it already has still reaches the host.
// The caller must not hold the task mutex.
void TaskStop();
// A scan that is acting on results is asked to stop after them, any other is stopped at once: then the answer is true.
bool FinishOrStopScan();
bool ScanHasResults();
// Gives a task that is on its way out the time to go, so that a new scan can start.
void AwaitStoppingScanTask();

// Unless the settings say "no limit".
void ScanTimeLimitStart();

// Timer callbacks.
void FrameTimeExpired();
void DecodeTimeoutExpired();
void ScanTimeLimitExpired();
void PresenceScanExpired();

}  // namespace kestro
