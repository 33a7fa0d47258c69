// Putting changed settings into force.
#pragma once

namespace kestro {

// The host port, the scan-mode word, the decoder and the keyboard. False when the port does not open.
bool ApplyHostPort();

// Creates the decoder, or gives it the settings in force. From then on ApplyHostPort does it too.
void ApplyDecoderSettings();

// Stops what the old scan mode had running and starts what the new one needs. It waits for the scan task to end, so
// the caller must hold no lock that this task may want.
void ApplyScanMode();

}  // namespace kestro
