// The front end with its engines, set up from a profile, and what it remembers from frame to frame.
// The scanner has one, behind decoder_ops.h; tools and tests make their own.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

#include "base/clock.h"
#include "frontend/core/front_end.h"
#include "frontend/decoder_ops.h"
#include "frontend/glue/result_intake.h"
#include "frontend/mrz/multi_code_session.h"
#include "settings/profile.h"

namespace kestro {

class FrameDecode;

// An adapter for each engine that this firmware has.
EngineAdapters InstalledEngines();

// Any thread may call; all calls but Stop and IsDecoding wait for one another, so a hook must make none of them.
class DecoderOps {
 public:
  // Milliseconds that only grow, wrapping like MonotonicMs; the time limits of a decode and the engines' time boxes
  // run on it.
  using Clock = std::function<uint32_t()>;

  explicit DecoderOps(const SettingsProfile& profile, EngineAdapters adapters = InstalledEngines(),
                      Clock clock = MonotonicMs);

  void SetHooks(DecoderHooks hooks);

  // Creates the engines unless they exist, and applies the profile. False when there is no engine.
  bool DecoderCreate();
  bool DecoderRecreate();
  DecodeOutcome DecodeImage(const DecodeRequest& request, std::span<DecodeResult> results);

  void Stop() { frontEnd_.SD_Stop(); }
  bool IsDecoding() const { return running_ != nullptr; }

  template <typename Action>
  auto WithZones(Action action) {
    const std::lock_guard lock(mutex_);
    return std::invoke(action, zones_);
  }

 private:
  bool CreateLocked();
  void DecodedResultsCallback(std::span<const SdResult> symbols);
  void DecodeAbortPoll();

  const SettingsProfile& profile_;
  const Clock clock_;
  std::mutex mutex_;
  DecoderHooks hooks_;
  FrontEnd frontEnd_;
  MultiCodeSession zones_{profile_};
  ResultIntake intake_{profile_, hooks_, frontEnd_, zones_};
  std::optional<Engine> preferredEngine_;
  std::atomic<const FrameDecode*> running_ = nullptr;
  Bytes frameBackup_;
  Bytes markingBuffers_;
};

}  // namespace kestro
