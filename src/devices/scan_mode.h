// The two facts about scanning that every layer consults: the scan mode in force and whether a trigger session runs.
#pragma once

namespace kestro {

// The values are those of the setting; one that is not listed scans once per start.
enum class ScanMode {
  Session = 0x00,     // a press, or an object coming into view, starts a timed session
  Continuous = 0x10,  // scans all the time
  SingleRead = 0x20,  // scans while the trigger is held, until one read
  Repeating = 0x50,   // scans while the trigger is held, read after read
};

ScanMode CurrentScanMode();
void SetScanMode(ScanMode mode);

// Only ever true in ScanMode::Session. A press sets it; a release, the end of the period or a read clears it.
bool SessionActive();
void SetSessionActive(bool active);

}  // namespace kestro
