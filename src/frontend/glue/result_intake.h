// Takes the front end's symbols during one frame and decides which of them fill the caller's records.
#pragma once

#include <span>

#include "frontend/core/front_end.h"
#include "frontend/decoder_ops.h"
#include "frontend/glue/result_array.h"
#include "frontend/glue/symbol_combiner.h"
#include "settings/profile.h"

namespace kestro {

class ResultIntake {
 public:
  ResultIntake(const SettingsProfile& profile, const DecoderHooks& hooks, FrontEnd& frontEnd, MultiCodeSession& zones)
      : profile_(profile), hooks_(hooks), frontEnd_(frontEnd), combiner_(profile, results_, zones) {}

  void BeginFrame(std::span<DecodeResult> records);
  // Stops the engines once the records are full.
  void DecodedDataCallback(const SdResult& result);
  // A symbol that is still held gets its last chance.
  void EndFrame();

  const ResultArray& Results() const { return results_; }

 private:
  void TakeAsCurrent(const SdResult& result);
  bool IsDisabledCode128() const;
  bool CurrentIsSettingCode();
  void StoreSettingCode();
  bool Accepts(const DecodeResult& record, bool isSettingCode) const;

  const SettingsProfile& profile_;
  const DecoderHooks& hooks_;
  FrontEnd& frontEnd_;
  ResultArray results_;
  SymbolCombiner combiner_;
  SdResult current_;
};

}  // namespace kestro
