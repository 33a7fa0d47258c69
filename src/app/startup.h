// Start-up and shutdown of the whole firmware, on the board that is installed. One start per process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestro {

// Starts the scanner and sleeps for ever. It returns only when the runtime cannot be set up, with a code that is not 0.
int KestroRun();

// KestroRun without the sleep: 0 once the scanner is up.
int KestroStart();

// Lets a running save finish, ends the IO thread and every task, waits until they are gone and closes the devices.
void KestroStop();

// The orderly shutdown after a fatal error. It waits for nothing, so any thread may call it.
void ShutdownDevices();

// No save, reconfiguration or message task is running or pending, and no input or result is being acted on. A no-read
// text that a release has put off counts as a pending message.
bool KestroIsSettled();

// How many frames have given a result, data or setting barcode, since the start. It counts before the result is acted
// on.
uint32_t KestroReadCount();

// Acts on a text as on a host's text command, with no port to answer on, and gives the answer that a port would get.
struct CommandAnswer {
  bool accepted = false;  // no command in the text was refused
  std::string response;
};
CommandAnswer KestroRunCommand(std::string_view text);

}  // namespace kestro
