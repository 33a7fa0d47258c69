// What a press and a release of the trigger mean in each scan mode.
#pragma once

namespace kestro {

enum class TriggerSource { Key, Host, Automatic };

// A second press before the release, and a release without a press, do nothing.
void TriggerPressed(TriggerSource source);
void TriggerReleased(TriggerSource source);

// Pressed, from any source, and not yet released.
bool TriggerIsPressed();
// The key is down right now, or a host or automatic press is unreleased.
bool TriggerIsHeld();
// A release has put off the end of the scan, and the no-read text is to follow if nothing is read meanwhile.
bool NoReadTextIsDue();

// Timer callbacks.
void TriggerPeriodExpired();
void HostTriggerExpired();
void ReleaseDelayExpired();
void KeyHoldExpired();
void AutoTriggerExpired();

// Limits how long a host press lasts.
void HostTriggerTimerStart();
// With the automatic trigger on, schedules its next press.
void AutoTriggerSchedulePress();

}  // namespace kestro
