#include "frontend/fastlinear/fld_adapter.h"

#include <algorithm>
#include <utility>

#include "frontend/core/upc_ean_variant.h"
#include "frontend/fastlinear/fld_translation.h"

namespace kestro {
namespace {

SdSymbology DataBarSymbology(uint8_t subtype) {
  return SdSymbology{static_cast<uint64_t>(SdSymbology::DataBarFamily) + subtype};
}

// The engine's letter is already in the symbol.
void Classify(SdResult& symbol) {
  const auto is = [&](SdSymbology symbology, uint32_t variant = 0) {
    symbol.symbology = symbology;
    symbol.variant = variant;
  };
  if (const auto variant = UpcEanVariantOf(symbol)) return is(SdSymbology::UpcEan, variant->Character());
  switch (FldCodeLetter{symbol.codeLetter}) {
    case FldCodeLetter::Code128:
      return is(SdSymbology::Code128);
    case FldCodeLetter::Code39:
      return is(SdSymbology::Code39);
    case FldCodeLetter::Code32:
      return is(SdSymbology::Code39, kVariantCode32);
    case FldCodeLetter::Codabar:
      return is(SdSymbology::Codabar);
    case FldCodeLetter::Interleaved2Of5:
      return is(SdSymbology::Interleaved25);
    case FldCodeLetter::Code93:
      return is(SdSymbology::Code93);
    case FldCodeLetter::HexCode:
      return is(SdSymbology::HexCode);
    case FldCodeLetter::DataBarOmni:
    case FldCodeLetter::DataBarLimited:
    case FldCodeLetter::DataBarExpanded:
      symbol.subKind = 1;
      return is(DataBarSymbology(std::exchange(symbol.aimModifier, '0')));
    default:
      return is(SdSymbology::Unknown);
  }
}

}  // namespace

bool FldAdapter::Create(int width, int height, SdEngineHost& host) {
  host_ = &host;
  image_ = {};
  const bool created = FldCreate(width, height, [this](const FldResult& result) { ProcessResult(result); });
  FldSetProperty(FldProperty::DataBarSubtypeInModifier, 1);
  return created;
}

void FldAdapter::Destroy() { FldDeinit(); }

std::string FldAdapter::Version() const { return std::string(FldGetVersion()); }

int FldAdapter::Decode(ImageView image, DecodeDepth depth) {
  delivered_ = false;
  image_.view = image;
  image_.mode = depth == DecodeDepth::Full ? FldMode::Decode : FldMode::MeasureOnly;
  FldDecode(image_);
  return delivered_ ? 1 : 0;
}

void FldAdapter::ProcessResult(const FldResult& result) {
  symbol_.Clear();
  if (!symbol_.data.Assign(result.data)) return;
  symbol_.engine = Engine::FastLinear;
  symbol_.codeLetter = static_cast<uint8_t>(result.codeLetter);
  symbol_.SetAim(result.aimCode, result.aimModifier);
  symbol_.readerProgramming = result.status != 0;
  symbol_.corners = result.corners;
  symbol_.SetBounds(result.corners);
  symbol_.engineWords[0] = result.moduleCount;
  Classify(symbol_);
  if (!filter_.Apply(symbol_)) return;

  const int length = symbol_.data.Count();
  if (result.codeLetter == FldCodeLetter::DataBarOmni && (length < dataBarMinLength_ || length > dataBarMaxLength_))
    return;
  delivered_ = true;
  host_->SD_ResultCallback(symbol_);
}

bool FldAdapter::SetProperty(SdPropertyId id, const SdPropertyValue& propertyValue) {
  const int32_t value = propertyValue.Number();
  switch (id) {
    using enum SdPropertyId;
    case RetryMode:
      image_.edgePolarity =
          InverseMode{value} == InverseMode::InverseOnly ? EdgePolarity::LightOnDark : EdgePolarity::DarkOnLight;
      return true;
    case FrameHeight:
    case FrameWidth:
    case FrameStride:
      return true;  // every image brings its own
    case PixelGridEnable:
      image_.gridPixelRepair = value != 0;
      return true;
    case DataBarMinLength:
      dataBarMinLength_ = value;
      return true;
    case DataBarMaxLength:
      dataBarMaxLength_ = value;
      return true;
    case SuspendEnables:
      Suspend(value);
      return true;
    case FastCode128FamilyEnable:
      WriteToEngine(FldProperty::Code128Enable, value);
      return WriteToEngine(FldProperty::Gs1128Enable, value);
    default:
      const bool filterOption = filter_.SetProperty(id, value);
      return WriteToEngine(FldPropertyToSet(id), value) || filterOption;
  }
}

std::optional<int32_t> FldAdapter::GetProperty(SdPropertyId id) {
  if (id == SdPropertyId::RetryMode) return static_cast<int32_t>(image_.edgePolarity);
  if (id == SdPropertyId::PixelGridEnable) return image_.gridPixelRepair ? 1 : 0;
  if (id == SdPropertyId::SuspendEnables) return suspendWord_;
  if (const auto value = filter_.GetProperty(id)) return value;
  return FldGetProperty(FldPropertyToGet(id));
}

bool FldAdapter::WriteToEngine(FldProperty property, int32_t value) {
  const auto* enable = std::ranges::find(kEnables, property);
  if (!suspended_ || enable == kEnables.end()) return FldSetProperty(property, value);
  (*suspended_)[enable - kEnables.begin()] = value;
  return true;
}

void FldAdapter::Suspend(int32_t suspendWord) {
  constexpr int32_t kSuspendLinear = 1;
  suspendWord_ = suspendWord;
  if (((suspendWord & kSuspendLinear) != 0) == suspended_.has_value()) return;
  if (suspended_) {
    for (size_t i = 0; i < kEnables.size(); ++i) FldSetProperty(kEnables[i], (*suspended_)[i]);
    suspended_.reset();
    return;
  }
  suspended_.emplace();
  for (size_t i = 0; i < kEnables.size(); ++i) {
    (*suspended_)[i] = FldGetProperty(kEnables[i]).value_or(0);
    FldSetProperty(kEnables[i], 0);
  }
}

}  // namespace kestro
