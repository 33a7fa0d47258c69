// Switching whole groups of symbologies in the live profile.
#pragma once

namespace kestro {

void SymbologyBatch1D(bool on);
void SymbologyBatch2D(bool on);
void SymbologyBatchAll(bool on);

// On: the retail symbologies alone. Off: those that were on before, or at start-up.
void MarketPreset(bool on);
// Notes what MarketPreset(false) goes back to. Start-up calls it once the settings are loaded.
void SaveSymbologyEnables();

}  // namespace kestro
