// The two facts about scanning that every layer consults: the scan mode in force and whether a trigger session runs.
#pragma once

#include "settings/fields/scan.h"

namespace kestro {

ScanMode CurrentScanMode();
void SetScanMode(ScanMode mode);

// Only ever true in ScanMode::Session. A press sets it; a release, the end of the period or a read clears it.
bool SessionActive();
void SetSessionActive(bool active);

inline bool BetweenSessions() { return CurrentScanMode() == ScanMode::Session && !SessionActive(); }

}  // namespace kestro
