// Packets kept in flash instead of being sent, and their later transfer to the host.
#pragma once

#include "base/bytes.h"

namespace kestro {

// Appends and counts one packet. False when it could not be stored.
bool LogBarcodeToFile(ByteView packet);

// Packets stored since start-up or since the count was last reset.
int LoggedCodeCount();
void ResetLoggedCodeCount();

// Deletes the log and resets the count.
void ClearBarcodeLog();

// Starts the log transfer timer, unless it runs already. The transfer is due from then until the log has been sent.
void ScheduleLogTransfer(int delayMs);
bool LogTransferIsDue();

// Callback of the log transfer timer: starts the task that sends the log.
void LogTransferStart();

}  // namespace kestro
