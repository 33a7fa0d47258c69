// Programming mode, and the other states in which the next barcode is not plain data. Any thread may ask.
#pragma once

#include <cstdint>

namespace kestro {

// Setting codes go to a shadow profile, which the closing code commits.
bool ProgrammingMode();
// In programming mode, digits or the identity are awaited.
bool ValueEntryPending();
// After any input. Does nothing outside programming mode.
void RestartProgrammingTimeout();
// Callback of the programming time-out timer: the session ends and its changes are dropped.
void ProgModeTimeout();

// Setting barcodes are read as data.
bool EmulationMode();

// An affix command waits for its character.
bool AffixPending();
void StoreAffixCharacter(uint8_t character);

// True once after "SN_T": the next data barcode is the serial number.
bool TakeSerialNumberRequest();

// While the test window is open, the next data barcode of a trigger session is answered by a beep and not sent.
void OpenTestWindow();
// False when it was not open.
bool CloseTestWindow();
// Callback of the notice-tone timer.
void TestWindowExpired();

}  // namespace kestro
