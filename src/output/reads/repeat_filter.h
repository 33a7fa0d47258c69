// The latest reads, and the filter that keeps a code which stays in view from being sent on every frame.
#pragma once

#include "base/bytes.h"
#include "devices/scan_mode.h"
#include "frontend/decode_result.h"
#include "settings/profile.h"

namespace kestro {

bool SameCodeFilterActive(const SettingsProfile& profile, ScanMode mode);

void ResultHistoryAdd(const DecodeResult& result);
// Adds the result only while the filter is in force.
void RememberForRepeatFilter(const DecodeResult& result);
void ClearResultHistory();

// The scan loop's note of the first result of a frame, as decoded. The history holds it only as rewritten, if at all.
void RememberLastRead(ByteView data);

bool IsRepeatOfLastRead(const DecodeResult& result);

// False for a repeat that is to be suppressed.
bool IsNewRead(const DecodeResult& result);

// The clock that stamps the reads that the filter lets through: the wall clock unless a test puts its own in its place
// (null restores it).
using RepeatFilterClock = WallTime (*)();
void SetRepeatFilterClock(RepeatFilterClock now);

}  // namespace kestro
