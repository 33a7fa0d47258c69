// What the scan task and the handlers in the IO thread tell each other about the scan that runs.
#pragma once

#include <atomic>
#include <cstdint>

namespace kestro {

struct ScanState {
  // Set by the handlers; the scan task clears them.
  std::atomic<bool> stopRequested = false;       // end the session at the next check
  std::atomic<bool> frameAbandoned = false;      // the decoders are to give this frame up
  std::atomic<bool> taskStopping = false;        // they are to give it up because the task is being killed
  std::atomic<bool> illuminationReady = false;   // the aimer delay is over
  std::atomic<bool> continuousLighting = false;  // a press has come since the session began
  std::atomic<bool> hostTriggered = false;       // the host started this scan, so only the host releases it
  std::atomic<bool> noReadPending = false;       // presence started this scan, and it owes a no-read text if it fails

  // Set by the scan task.
  std::atomic<int> resultCount = 0;       // of the frame that is being acted on
  std::atomic<int> sessionReadCount = 0;  // setting barcodes do not count
  std::atomic<bool> hasRead = false;      // since the last press or presence event, which clear it
  std::atomic<uint32_t> framesRead = 0;   // since start-up
};

ScanState& TheScanState();

}  // namespace kestro
