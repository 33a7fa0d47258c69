#include "output/reads/repeat_filter.h"

#include <array>
#include <mutex>

#include "devices/scan_mode.h"
#include "settings/fields/host_port.h"
#include "settings/fields/scan.h"

namespace kestro {
namespace {

constexpr int kSameCodeDelayUnitMs = 50;

// The scan task works on it; a trigger press clears it from the IO thread.
struct RecentReads {
  std::mutex mutex;
  std::array<DecodeResult, 1 << kHistoryDepth.width> history;
  int current = 0;
  int next = 0;
  Bytes lastReadData;
  WallTime lastAccepted;
  RepeatFilterClock clock = WallClock::now;
};

RecentReads reads;

}  // namespace

bool SameCodeFilterActive(const SettingsProfile& profile, ScanMode mode) {
  const bool triggerIsHeld = mode == ScanMode::Held || mode == ScanMode::HeldRepeating;
  const bool inSession = triggerIsHeld || (mode == ScanMode::Session && SessionActive());
  return profile[kSameCodeRule] != 0 && !(profile[kSameCodeExemptInSession] && inSession);
}

void ResultHistoryAdd(const DecodeResult& result) {
  const std::lock_guard lock(reads.mutex);
  reads.current = reads.next;
  reads.history[reads.current] = result;
  reads.next = reads.current < ActiveProfile()[kHistoryDepth] ? reads.current + 1 : 0;
}

void RememberForRepeatFilter(const DecodeResult& result) {
  if (SameCodeFilterActive(ActiveProfile(), CurrentScanMode())) ResultHistoryAdd(result);
}

void ClearResultHistory() {
  const std::lock_guard lock(reads.mutex);
  for (DecodeResult& result : reads.history) result.Clear();
  reads.current = reads.next = 0;
}

void RememberLastRead(ByteView data) {
  const std::lock_guard lock(reads.mutex);
  reads.lastReadData.assign(data.begin(), data.end());
}

bool IsRepeatOfLastRead(const DecodeResult& result) {
  const std::lock_guard lock(reads.mutex);
  return DecodeResultRepeats(result, reads.history[reads.current], reads.lastReadData);
}

bool IsNewRead(const DecodeResult& result) {
  const SettingsProfile& profile = ActiveProfile();
  const ScanMode mode = CurrentScanMode();
  if (!SameCodeFilterActive(profile, mode)) return true;
  const bool repeats = IsRepeatOfLastRead(result);
  if (profile[kSameCodeNever]) return !repeats;

  const std::lock_guard lock(reads.mutex);
  const int64_t elapsedMs = ElapsedMs(reads.lastAccepted, result.readTime);  // negative: the clock was set back
  const bool suppressed = repeats && mode != ScanMode::Held && elapsedMs >= 0 &&
                          elapsedMs <= profile[kSameCodeDelay] * kSameCodeDelayUnitMs;
  // In a trigger session a code must have been out of sight for the whole delay.
  const bool sightingRestartsDelay = mode == ScanMode::Session && !profile[kTestMode];
  if (!suppressed || sightingRestartsDelay) reads.lastAccepted = reads.clock();
  return !suppressed;
}

void SetRepeatFilterClock(RepeatFilterClock now) {
  const std::lock_guard lock(reads.mutex);
  reads.clock = now != nullptr ? now : WallClock::now;
}

}  // namespace kestro
