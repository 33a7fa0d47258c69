// The Corvexa engine behind the front end's adapter interface. One decode yields at most one symbol.
#pragma once

#include <atomic>
#include <optional>

#include "decoders/corvexa/corvexa.h"
#include "frontend/core/engine_adapter.h"
#include "frontend/core/symbol_filter.h"

namespace kestro {

class CvxAdapter final : public SdEngineAdapter {
 public:
  bool Create(int width, int height, SdEngineHost& host) override;
  void Destroy() override { context_.reset(); }
  int Decode(ImageView image, DecodeDepth depth) override;
  void Stop() override { running_ = false; }
  bool SetProperty(SdPropertyId id, const SdPropertyValue& value) override;
  std::string Version() const override { return CvxVersionText(); }

  // The engine's result callback: once for each segment of a symbol.
  void SD_CvxProcessResult(const CvxDecodeResult& segment);

  // For the settings that no property reaches. The engine must exist.
  CorvexaContext& Context() { return *context_; }

 private:
  CvxPermission SD_CvxMayContinue();
  bool AddSegment(const CvxDecodeResult& segment);
  bool KindEnabled(const SdResult& symbol, const CvxDecodeResult& segment) const;
  void ForgetSymbol();
  void SetPolarity(InverseMode mode);
  void SetCode11Lengths();

  // As the front end set them.
  struct Code11Limits {
    std::optional<int32_t> min;
    std::optional<int32_t> max;
    Code11CheckMode check = Code11CheckMode::OneSent;  // the engine's own default

    void Set(SdPropertyId id, int32_t value);
  };

  SdEngineHost* host_ = nullptr;
  CvxHandle context_;
  CvxImage request_;
  std::atomic<bool> running_ = true;
  SymbolFilter filter_;
  SdResult symbol_;       // its segments so far
  bool dropped_ = false;  // the rest of them is ignored
  bool delivered_ = false;
  // Bits as the front end's enables have them: dark on light, light on dark, then the same for Micro QR.
  int qrKinds_ = 0xF;
  int dataMatrixKinds_ = 0x3;
  Code11Limits code11_;
};

}  // namespace kestro
