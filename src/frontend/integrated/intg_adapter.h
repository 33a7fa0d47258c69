// The Integrated engine behind the front end's adapter interface. It owns the engine's one instance, hands the front
// end's callbacks to it, and turns each of its results into an SdResult.
#pragma once

#include <atomic>

#include "decoders/integrated/integrated.h"
#include "frontend/core/engine_adapter.h"
#include "frontend/integrated/intg_result.h"
#include "frontend/integrated/intg_translation.h"

namespace kestro {

class IntgAdapter final : public SdEngineAdapter {
 public:
  bool Create(int width, int height, SdEngineHost& host) override;
  void Destroy() override;
  // The engine's answer when it reported anything, whether or not the adapter dropped it; else 0.
  int Decode(ImageView image, DecodeDepth depth) override;
  void Stop() override;
  void ClearStop() override;
  bool SetProperty(SdPropertyId id, const SdPropertyValue& value) override;
  std::optional<int32_t> GetProperty(SdPropertyId id) override;
  std::string Version() const override;

  // Called by the engine once per result, inside Decode.
  void SD_IntgResultCallback();

 private:
  SdEngineHost* host_ = nullptr;
  std::atomic<IntgHandle> handle_ = 0;
  IntgTranslation options_;
  IntgResultConverter converter_;
  bool resultSeen_ = false;
};

}  // namespace kestro
