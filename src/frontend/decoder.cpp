#include "frontend/decoder.h"

#include "frontend/corvexa/cvx_adapter.h"
#include "frontend/fastlinear/fld_adapter.h"
#include "frontend/glue/apply_settings.h"
#include "frontend/glue/frame_decode.h"
#include "frontend/integrated/intg_adapter.h"
#include "frontend/qvo/qvo_adapter.h"

namespace kestro {
namespace {

// Withdrawn again even when a hook ends the task by an exception.
class Publication {
 public:
  Publication(std::atomic<const FrameDecode*>& slot, const FrameDecode& decode) : slot_(slot) { slot_ = &decode; }
  Publication(const Publication&) = delete;
  Publication& operator=(const Publication&) = delete;
  ~Publication() { slot_ = nullptr; }

 private:
  std::atomic<const FrameDecode*>& slot_;
};

}  // namespace

EngineAdapters InstalledEngines() {
  EngineAdapters adapters;
  adapters[Engine::FastLinear] = std::make_unique<FldAdapter>();
  adapters[Engine::Integrated] = std::make_unique<IntgAdapter>();
  adapters[Engine::Corvexa] = std::make_unique<CvxAdapter>();
  adapters[Engine::Qvo] = std::make_unique<QvoAdapter>();
  return adapters;
}

DecoderOps::DecoderOps(const SettingsProfile& profile, EngineAdapters adapters, Clock clock)
    : profile_(profile), clock_(std::move(clock)), frontEnd_(std::move(adapters)) {}

void DecoderOps::SetHooks(DecoderHooks hooks) {
  const std::lock_guard lock(mutex_);
  hooks_ = std::move(hooks);
}

bool DecoderOps::DecoderCreate() {
  const std::lock_guard lock(mutex_);
  return CreateLocked();
}

bool DecoderOps::DecoderRecreate() {
  const std::lock_guard lock(mutex_);
  frontEnd_.SD_Destroy();
  return CreateLocked();
}

bool DecoderOps::CreateLocked() {
  if (frontEnd_.Engines().Empty() && !frontEnd_.SD_Create(kFrameWidth, kFrameHeight, kFrameWidth)) return false;
  frontEnd_.SD_SetCallbacks({
      .list = {.clock = clock_, .deliver = [this](auto symbols) { DecodedResultsCallback(symbols); }},
      .keepAlive = [this] { hooks_.watchdogKeepAlive(); },
      .abortPoll = [this] { DecodeAbortPoll(); },
  });
  DecoderApplyAllSettings(frontEnd_, {profile_, hooks_.programmingMode(), markingBuffers_});
  return true;
}

DecodeOutcome DecoderOps::DecodeImage(const DecodeRequest& request, std::span<DecodeResult> results) {
  if (request.frame.pixels == nullptr) return {};
  const std::lock_guard lock(mutex_);
  intake_.BeginFrame(results);
  zones_.MultiCodeClearDocLines();

  FrameDecode decode({profile_, clock_, hooks_, frontEnd_, intake_.Results(), zones_, frameBackup_}, request);
  const Publication published(running_, decode);
  DecodeOutcome outcome{.lastDecoded = decode.RunEngines(preferredEngine_)};
  if (!outcome.lastDecoded) decode.RetryInverted();
  outcome.aborted = decode.ScanAborted() && intake_.Results().Count() == 0;
  if (outcome.aborted) {
    request.scanAbort->store(false);
  } else {
    decode.FollowUpOcr();
    intake_.EndFrame();
  }

  if (outcome.lastDecoded) preferredEngine_ = outcome.lastDecoded;
  outcome.count = intake_.Results().Count();
  return outcome;
}

void DecoderOps::DecodedResultsCallback(std::span<const SdResult> symbols) {
  for (const SdResult& symbol : symbols) intake_.DecodedDataCallback(symbol);
}

void DecoderOps::DecodeAbortPoll() {
  if (running_.load()->MustStop()) frontEnd_.SD_Stop();
}

}  // namespace kestro
