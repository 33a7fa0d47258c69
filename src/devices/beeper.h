// The beeper. Every sound is played by the driver; nothing sounds while the beeper is closed.
#pragma once

namespace kestro {

bool BeeperOpen();
void BeeperClose();

// Returns at once.
void BeeperTone(int hertz, int milliseconds);

inline constexpr int kDefaultBeepHertz = 2700;

struct BeepPattern {
  int count = 1;
  int hertz = kDefaultBeepHertz;
  int onMs = 0;
  int offMs = 0;
  bool flashLed = false;  // with every tone, if the settings allow it
};

// Waits for the previous beep to end and returns when the last tone starts. A kill never cuts it short.
void Beep(const BeepPattern& pattern);
// Sleeps while the last tone of a beep and its pause last.
void AwaitBeepEnd();

// The length of a short tone as the settings have it: 30 or 60 ms.
int BeepDurationMs();

void GoodReadBeep(int count);
void ErrorBeepPattern(int count);
void ErrorBeep();
void ErrorToneLong();
void PowerUpTones();
void SaveErrorTones();

}  // namespace kestro
