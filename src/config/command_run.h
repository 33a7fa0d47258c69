// The state of one command text, frame or barcode while it runs.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "settings/store.h"

namespace kestro {

// Held by whoever writes a profile or touches the programming session.
std::mutex& CommandMutex();

// What is wanted of the command that runs now.
struct CommandFlags {
  bool save = false;
  bool reconfigure = false;
  bool feedback = false;
};

struct CommandRun {
  CommandFlags flags;
  bool detached = false;  // there is no board and no runtime
  bool feedbackGiven = false;
  bool unsaved = false;  // the live profile has changes that no save has taken yet
  bool saved = false;    // a save has been started

  std::string information;  // for the host, as a message
  Bytes binaryInformation;  // the same for a reply frame

  // What may wait for another thread, and therefore runs after the command mutex is released.
  std::vector<std::function<void()>> afterwards;

  void Save(SaveMode mode);
  void Inform(const std::string& text);

  // These two sound only when feedback is wanted.
  void Beep(int count, int pauseMs);
  void Confirm(bool customDefaults);
};

// Two rising tones, or three falling ones when custom defaults have been restored.
void SettingConfirmBeep(bool customDefaults);

}  // namespace kestro
