/*
 * Stores and reads the front end's own properties by identifier, through one table that ties each
 * identifier to a member of KeptProperties. Keep and Read both look the entry up with Find, and
 * the entry's use decides what else happens: whether a new value calls for another decode window,
 * or whether reading is left to an engine.
 */
#include "frontend/core/kept_properties.h"

#include <algorithm>
#include <utility>

namespace kestro {
namespace {

enum class Use { Plain, ShapesWindow, ReadFromEngine };

struct KeptProperty {
  // A pointer to member, so the same constant table serves any KeptProperties object, for writing
  // as well as reading.
  int KeptProperties::* member;
  SdPropertyId id;
  // An entry has a single use, so it cannot both shape the window and be read from the engine.
  Use use = Use::Plain;
};

using Id = SdPropertyId;
using Kept = KeptProperties;

// A new entry goes where its identifier falls in the order of SdPropertyId, not at the end. A
// member without an entry cannot be reached through Keep or Read.
constexpr KeptProperty kKept[] = {
    {&Kept::retryMode, Id::RetryMode},
    {&Kept::compositeSearch, Id::CompositeSearch},
    {&Kept::frameHeight, Id::FrameHeight, Use::ShapesWindow},
    {&Kept::frameWidth, Id::FrameWidth, Use::ShapesWindow},
    {&Kept::frameStride, Id::FrameStride, Use::ShapesWindow},
    {&Kept::windowMode, Id::WindowMode, Use::ShapesWindow},
    {&Kept::windowTop, Id::WindowTop, Use::ShapesWindow},
    {&Kept::windowBottom, Id::WindowBottom, Use::ShapesWindow},
    {&Kept::windowLeft, Id::WindowLeft, Use::ShapesWindow},
    {&Kept::windowRight, Id::WindowRight, Use::ShapesWindow},
    {&Kept::overlay, Id::Overlay},
    {&Kept::centreX, Id::CentreX, Use::ShapesWindow},
    {&Kept::centreY, Id::CentreY, Use::ShapesWindow},
    {&Kept::orientation, Id::Orientation},
    {&Kept::macroEscapeRemoval, Id::MacroEscapeRemoval},
    {&Kept::retryBudgetMs, Id::RetryBudgetMs},
    {&Kept::pairTimeoutMs, Id::PairTimeoutMs},
    {&Kept::compositeTimeoutMs, Id::CompositeTimeoutMs},
    {&Kept::controlReserved, Id::ControlReserved},
    {&Kept::fastLinearDecodes, Id::FastLinearDecodes},
    {&Kept::integratedEnable, Id::IntegratedEnable},
    {&Kept::couponPairing, Id::CouponPairing},
    {&Kept::gs1Conversion, Id::Gs1Conversion},
    {&Kept::couponStrict, Id::CouponStrict},
    {&Kept::pixelGridEnable, Id::PixelGridEnable, Use::ShapesWindow},
    {&Kept::pixelGridOffsetX, Id::PixelGridOffsetX, Use::ShapesWindow},
    {&Kept::pixelGridOffsetY, Id::PixelGridOffsetY, Use::ShapesWindow},
    {&Kept::pixelGridPitchX, Id::PixelGridPitchX, Use::ShapesWindow},
    {&Kept::pixelGridPitchY, Id::PixelGridPitchY, Use::ShapesWindow},
    {&Kept::upcEExpand, Id::UpcEExpand, Use::ReadFromEngine},
    {&Kept::code128Enable, Id::Code128Enable, Use::ReadFromEngine},
    {&Kept::code128Append, Id::Code128Append},
    {&Kept::isbtEnable, Id::IsbtEnable},
    {&Kept::code39Append, Id::Code39Append},
    {&Kept::tlc39Enable, Id::Tlc39Enable, Use::ReadFromEngine},
    {&Kept::code93Append, Id::Code93Append},
    {&Kept::codabarSendStartStop, Id::CodabarSendStartStop},
    {&Kept::codabarPairing, Id::CodabarPairing},
    {&Kept::macroPdf417Collect, Id::MacroPdf417Collect},
    {&Kept::compositeEnable, Id::CompositeEnable},
    {&Kept::compositeMinLength, Id::CompositeMinLength},
    {&Kept::compositeMaxLength, Id::CompositeMaxLength},
    {&Kept::compositeUpcEan, Id::CompositeUpcEan},
    {&Kept::aztecAppend, Id::AztecAppend},
    {&Kept::aztecAppendStripHeader, Id::AztecAppendStripHeader},
    {&Kept::qrAppend, Id::QrAppend},
};
// The binary search in Find relies on this order. Equal neighbours still pass the check, and of
// two entries with one identifier only the first would be found.
static_assert(std::ranges::is_sorted(kKept, {}, &KeptProperty::id));

const KeptProperty* Find(SdPropertyId id) {
  const auto* found = std::ranges::lower_bound(kKept, id, {}, &KeptProperty::id);
  // For an identifier that is not in the table the search stops at the next higher entry or at the
  // end, so both have to be ruled out, the end first.
  return found != std::end(kKept) && found->id == id ? found : nullptr;
}

}  // namespace

bool KeptProperties::Keep(SdPropertyId id, int32_t value) {
  const KeptProperty* property = Find(id);
  if (property == nullptr) return false;
  // The value is stored whatever the entry's use, also for those that Read leaves to the engine.
  // The exchange hands back the old value for the comparison.
  const bool changed = std::exchange(this->*property->member, value) != value;
  // False does not mean that the identifier is unknown: a new overlay value is kept and still
  // gives false, as does setting windowTop to 40 when it is 40 already. PixelGridOffsetX gives
  // true even when its value stays the same.
  return property->use == Use::ShapesWindow && (changed || id == Id::PixelGridOffsetX);
}

std::optional<int32_t> KeptProperties::Read(SdPropertyId id) const {
  const KeptProperty* property = Find(id);
  // An unknown identifier and one to be read from the engine look alike to the caller.
  if (property == nullptr || property->use == Use::ReadFromEngine) return std::nullopt;
  // Waiting without a time-out reads back one higher than it was set.
  if (id == Id::CodabarPairing && codabarPairing > 1) return codabarPairing + 1;
  return this->*property->member;
}

}  // namespace kestro
