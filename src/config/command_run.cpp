#include "config/command_run.h"

#include "devices/beeper.h"

namespace kestro {

std::mutex& CommandMutex() {
  static std::mutex mutex;
  return mutex;
}

void CommandRun::Save(SaveMode mode) {
  if (!detached) SettingsSave(mode);
  saved = true;
  if (mode == SaveMode::SaveAndReconfigure) unsaved = false;
}

void CommandRun::Inform(const std::string& text) {
  information = text;
  binaryInformation = ToBytes(text);
}

void CommandRun::Beep(int count, int pauseMs) {
  if (!flags.feedback) return;
  feedbackGiven = true;
  kestro::Beep({.count = count, .onMs = BeepDurationMs(), .offMs = pauseMs});
}

void CommandRun::Confirm(bool customDefaults) {
  if (!flags.feedback || feedbackGiven) return;
  feedbackGiven = true;
  SettingConfirmBeep(customDefaults);
}

void SettingConfirmBeep(bool customDefaults) {
  if (customDefaults) {
    const int ms = BeepDurationMs();
    for (const int hertz : {4098, 3401, 2874}) Beep({.hertz = hertz, .onMs = ms, .offMs = ms + 500});
  } else {
    for (const int hertz : {1350, 1800}) Beep({.hertz = hertz, .onMs = 100});
  }
}

}  // namespace kestro
