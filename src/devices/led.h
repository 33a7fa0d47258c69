// The status LED. A board may have none; then nothing here has an effect.
#pragma once

namespace kestro {

void LedOpen();
void LedClose();

void LedFlash(int milliseconds);
void LedOff();
// Only in continuous mode.
void LedOffInMode16();
// The pattern that shows a running trigger session.
void LedBlink();

// Two services of the same driver that have nothing to do with the light. The first is -1 without the driver.
int LedReadBaseInput();
void LedSwitchRadioOff();

}  // namespace kestro
