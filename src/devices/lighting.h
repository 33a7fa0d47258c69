// The scan engine's illumination and aimer, switched through the camera driver.
#pragma once

namespace kestro {

struct Lighting {
  bool illumination = false;
  bool aimer = false;
  int mode = 0;  // 1 to 3, or 0 for none
};

void LightingSet(const Lighting& lighting);
// What the settings "IL" and "AI" ask for during a scan.
Lighting ScanLighting();

void LightingOff();
void IlluminationOff();
void AimerOff();
// Has the driver keep the aimer lit between scans.
void LightingFlag100On();
// The aimer between scans, as "AI" says.
void AimerIdle();

// Callback of the light-toggle timer.
void LightToggle();

}  // namespace kestro
