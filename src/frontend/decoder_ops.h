// The decoders as the rest of the scanner sees them: set them up from the profile, hand them a frame, stop them.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <span>

#include "frontend/decode_result.h"
#include "frontend/engine.h"
#include "imaging/image.h"

namespace kestro {

// What a decode sets off in, or asks of, the layers above. The defaults suit a decoder that runs on its own.
// They run under the decoder's lock: whoever holds a lock that a hook takes may call only SD_Stop.
struct DecoderHooks {
  std::function<void()> watchdogKeepAlive = [] {};
  std::function<void()> lightingOffAfterRead = [] {};
  std::function<bool(const DecodeResult&)> isNewRead = [](const DecodeResult&) { return true; };
  std::function<bool(const DecodeResult&)> resultHasOutput = [](const DecodeResult&) { return true; };
  // Keeps PDF417 on for setting codes. Asked when the settings are applied.
  std::function<bool()> programmingMode = [] { return false; };
  // While on, setting codes are ordinary data, except for the one that switches it off again.
  std::function<bool()> emulationMode = [] { return false; };
  // Gives the enhanced copy of the frame, if this is a frame to be enhanced. It must last until the decode ends.
  std::function<std::optional<ImageView>(int frameIndex)> maybeEnhanceImage = [](int) { return std::nullopt; };
  // The Integrated engine took longer over this frame than the "UPIMG" limit.
  std::function<void(int frameIndex)> slowFrame = [](int) {};
};

// Shown in the debug line of a frame.
struct CaptureMeasures {
  int exposure = 0;
  int gain = 0;
  int target = 0;
  int brightness = 0;
  std::optional<std::chrono::steady_clock::time_point> triggerPressed;  // "Total" counts from here
};

struct DecodeRequest {
  MutableImageView frame;  // 640 x 480; an inverse retry or the overlay may leave it changed
  int frameIndex = 0;      // within the scan cycle
  EngineSet engines = EngineSet::All();
  int timeoutMs = 0;  // when it has passed, the running engine is stopped and no other starts; 0 is no limit
  // Set by another thread to give this frame up.
  const std::atomic<bool>* abortFlag = nullptr;
  // Set by another thread to end the scan task. Cleared when the outcome reports it.
  std::atomic<bool>* scanAbort = nullptr;
  CaptureMeasures capture;
};

struct DecodeOutcome {
  int count = 0;         // records filled
  bool aborted = false;  // scanAbort was set and nothing was read
  std::optional<Engine> lastDecoded;
};

// Call before any thread decodes.
void SetDecoderHooks(DecoderHooks hooks);

// Creates the engines if they do not exist yet and applies the live profile, after waiting for a running decode.
// False when no engine could be created, which is fatal for the scanner ("SD_Create failed").
bool DecoderOpsCreate();

// Clears the records, then fills some. A read that was refused (a repeat, say) leaves its data in the record after
// the last. See frame_plan.h for the engines and the time-out.
DecodeOutcome DecoderOpsDecode(const DecodeRequest& request, std::span<DecodeResult> results);

// Never waits and may be called from any thread.
void SD_Stop();

// The lines of a machine-readable zone are collected over the frames of a scan session.
void MultiCodeReset();
void MultiCodeResetIfComplete();
bool MultiCodeCheckComplete();
// Collected lines never keep a session alive.
constexpr int MultiCodeCount() { return 0; }

}  // namespace kestro
