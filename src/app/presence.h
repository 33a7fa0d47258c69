// Presence detection: between trigger sessions a task watches the scene and starts a scan when something moves.
#pragma once

namespace kestro {

// The scan mode and the settings ask for it.
bool PresenceDetectionWanted();
// It is switched on, and nothing runs or is about to.
bool PresenceDetectReady();

void ObjectDetectStart();
// Waits a limited time for the task to go.
void ObjectDetectStop();

// Has the watching task start a scan at its next look, whatever it sees.
void PresenceRequestScan();

// Timer callback.
void PresenceStartExpired();

}  // namespace kestro
