// The body of the scan task: sessions, frame after frame, and what each scan mode makes of a read.
#pragma once

namespace kestro {

void ScanThreadMain();

// Sleeps while a task re-applies the settings. False when there was none.
bool SleepIfReconfiguring();

}  // namespace kestro
