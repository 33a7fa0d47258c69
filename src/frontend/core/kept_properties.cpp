#include "frontend/core/kept_properties.h"

#include <algorithm>
#include <utility>

namespace kestro {
namespace {

enum class Use { Plain, ShapesWindow, ReadFromEngine };

struct KeptProperty {
  SdPropertyId id;
  int KeptProperties::* member;
  Use use = Use::Plain;
};

using Id = SdPropertyId;
using Kept = KeptProperties;

constexpr KeptProperty kKept[] = {
    {Id::RetryMode, &Kept::retryMode},
    {Id::CompositeSearch, &Kept::compositeSearch},
    {Id::FrameHeight, &Kept::frameHeight, Use::ShapesWindow},
    {Id::FrameWidth, &Kept::frameWidth, Use::ShapesWindow},
    {Id::FrameStride, &Kept::frameStride, Use::ShapesWindow},
    {Id::WindowMode, &Kept::windowMode, Use::ShapesWindow},
    {Id::WindowTop, &Kept::windowTop, Use::ShapesWindow},
    {Id::WindowBottom, &Kept::windowBottom, Use::ShapesWindow},
    {Id::WindowLeft, &Kept::windowLeft, Use::ShapesWindow},
    {Id::WindowRight, &Kept::windowRight, Use::ShapesWindow},
    {Id::Overlay, &Kept::overlay},
    {Id::CentreX, &Kept::centreX, Use::ShapesWindow},
    {Id::CentreY, &Kept::centreY, Use::ShapesWindow},
    {Id::Orientation, &Kept::orientation},
    {Id::MacroEscapeRemoval, &Kept::macroEscapeRemoval},
    {Id::RetryBudgetMs, &Kept::retryBudgetMs},
    {Id::PairTimeoutMs, &Kept::pairTimeoutMs},
    {Id::CompositeTimeoutMs, &Kept::compositeTimeoutMs},
    {Id::ControlReserved, &Kept::controlReserved},
    {Id::FastLinearDecodes, &Kept::fastLinearDecodes},
    {Id::IntegratedEnable, &Kept::integratedEnable},
    {Id::CouponPairing, &Kept::couponPairing},
    {Id::Gs1Conversion, &Kept::gs1Conversion},
    {Id::CouponStrict, &Kept::couponStrict},
    {Id::PixelGridEnable, &Kept::pixelGridEnable, Use::ShapesWindow},
    {Id::PixelGridOffsetX, &Kept::pixelGridOffsetX, Use::ShapesWindow},
    {Id::PixelGridOffsetY, &Kept::pixelGridOffsetY, Use::ShapesWindow},
    {Id::PixelGridPitchX, &Kept::pixelGridPitchX, Use::ShapesWindow},
    {Id::PixelGridPitchY, &Kept::pixelGridPitchY, Use::ShapesWindow},
    {Id::UpcEExpand, &Kept::upcEExpand, Use::ReadFromEngine},
    {Id::Code128Enable, &Kept::code128Enable, Use::ReadFromEngine},
    {Id::Code128Append, &Kept::code128Append},
    {Id::IsbtEnable, &Kept::isbtEnable},
    {Id::Code39Append, &Kept::code39Append},
    {Id::Tlc39Enable, &Kept::tlc39Enable, Use::ReadFromEngine},
    {Id::Code93Append, &Kept::code93Append},
    {Id::CodabarSendStartStop, &Kept::codabarSendStartStop},
    {Id::CodabarPairing, &Kept::codabarPairing},
    {Id::MacroPdf417Collect, &Kept::macroPdf417Collect},
    {Id::CompositeEnable, &Kept::compositeEnable},
    {Id::CompositeMinLength, &Kept::compositeMinLength},
    {Id::CompositeMaxLength, &Kept::compositeMaxLength},
    {Id::CompositeUpcEan, &Kept::compositeUpcEan},
    {Id::AztecAppend, &Kept::aztecAppend},
    {Id::AztecAppendStripHeader, &Kept::aztecAppendStripHeader},
    {Id::QrAppend, &Kept::qrAppend},
};
static_assert(std::ranges::is_sorted(kKept, {}, &KeptProperty::id));

const KeptProperty* Find(SdPropertyId id) {
  const auto* found = std::ranges::lower_bound(kKept, id, {}, &KeptProperty::id);
  return found != std::end(kKept) && found->id == id ? found : nullptr;
}

}  // namespace

bool KeptProperties::Keep(SdPropertyId id, int32_t value) {
  const KeptProperty* property = Find(id);
  if (property == nullptr) return false;
  const bool changed = std::exchange(this->*property->member, value) != value;
  return property->use == Use::ShapesWindow && (changed || id == Id::PixelGridOffsetX);
}

std::optional<int32_t> KeptProperties::Read(SdPropertyId id) const {
  const KeptProperty* property = Find(id);
  if (property == nullptr || property->use == Use::ReadFromEngine) return std::nullopt;
  // Waiting without a time-out reads back one higher than it was set.
  if (id == Id::CodabarPairing && codabarPairing > 1) return codabarPairing + 1;
  return this->*property->member;
}

}  // namespace kestro
