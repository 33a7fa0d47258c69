// The fast linear engine behind the front end's adapter interface.
#pragma once

#include <array>
#include <optional>

#include "decoders/fastlinear/fast_linear.h"
#include "frontend/core/engine_adapter.h"
#include "frontend/core/symbol_filter.h"

namespace kestro {

// The engine exists once, so only one adapter may be created at a time.
class FldAdapter final : public SdEngineAdapter {
 public:
  bool Create(int width, int height, SdEngineHost& host) override;
  void Destroy() override;
  int Decode(ImageView image, DecodeDepth depth) override;
  bool SetProperty(SdPropertyId id, const SdPropertyValue& value) override;
  std::optional<int32_t> GetProperty(SdPropertyId id) override;
  std::string Version() const override;

  // The engine's result callback.
  void ProcessResult(const FldResult& result);

 private:
  // What a suspend turns off. Code 93 is among them, since the hexadecimal code keeps the engine searching lines.
  static constexpr std::array kEnables{
      FldProperty::CodabarEnable,         FldProperty::Code39Enable,      FldProperty::ItfEnable,
      FldProperty::Code128Enable,         FldProperty::Gs1128Enable,      FldProperty::UpcAEnable,
      FldProperty::UpcE0Enable,           FldProperty::UpcE1Enable,       FldProperty::Ean8Enable,
      FldProperty::Ean13Enable,           FldProperty::DataBarOmniEnable, FldProperty::DataBarLimitedEnable,
      FldProperty::DataBarExpandedEnable, FldProperty::Code93Enable};

  bool WriteToEngine(FldProperty property, int32_t value);
  void Suspend(int32_t suspendWord);

  SdEngineHost* host_ = nullptr;
  FldImage image_;
  SymbolFilter filter_;
  int dataBarMinLength_ = 0;
  int dataBarMaxLength_ = 0;
  int32_t suspendWord_ = 0;
  // While the symbologies are suspended: the values that kEnables get back.
  std::optional<std::array<uint32_t, kEnables.size()>> suspended_;
  SdResult symbol_;
  bool delivered_ = false;
};

}  // namespace kestro
