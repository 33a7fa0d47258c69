// The camera stream and the lights, which a scan switches on and off together.
#pragma once

#include "devices/lighting.h"

namespace kestro {

// A task has turned the stream and the lights on.
bool LightingIsActive();
// For the task that has restarted the stream by itself.
void MarkLightingActive();

void LightingOnForScan(const Lighting& lighting);
// When active: lights and stream off, and the sensor too after ten more seconds without a scan.
void LightingIdleOff();
void LightingIdleTimerStart();

// The lights alone, as soon as the decoders have the one symbol that a press asks for.
void LightingOffAfterRead();

// The aimer alone for the time that "SCNDLY" gives, if any.
void AimerDelayStart();
bool AimerDelayIsOver();
void AimerDelayExpired();

}  // namespace kestro
