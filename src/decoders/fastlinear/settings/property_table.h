// Every property of the engine with its default.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "decoders/fastlinear/property.h"

namespace kestro::fld {

// Says which of the two stores holds a property: Settings, which is live, or ParamRegistry, which
// is the record.
enum class Kept : uint8_t { LiveAndRecorded, LiveOnly, RecordedOnly };

struct PropertyInfo {
  FldProperty id;
  uint32_t defaultValue;
  // Rows that name no store belong to both.
  Kept kept = Kept::LiveAndRecorded;
};

// The rows stand in ascending order of id, because Find searches by bisection. A new property goes
// where its id belongs, not at the end or beside related names.
inline constexpr auto kProperties = std::to_array<PropertyInfo>({
    {FldProperty::CodabarCheck, 0},
    {FldProperty::CodabarConcatenation, 0},
    {FldProperty::CodabarEnable, 1},
    {FldProperty::CodabarMaxLength, 60},
    {FldProperty::CodabarMinLength, 4},
    {FldProperty::CodabarSendStartStop, 1},
    {FldProperty::Code128Enable, 1},
    {FldProperty::Code128MaxLength, 80},
    {FldProperty::Code128MinLength, 0},
    {FldProperty::Code128Append, 0, Kept::RecordedOnly},
    {FldProperty::Code128FncMapping, 0, Kept::RecordedOnly},
    {FldProperty::Code128WithholdIsbt, 0},
    {FldProperty::Code128Reserved, 1, Kept::RecordedOnly},
    {FldProperty::CodablockARows, 0},
    {FldProperty::CodablockFRows, 0},
    {FldProperty::Gs1128Enable, 0, Kept::RecordedOnly},
    {FldProperty::Gs1128MaxLength, 80},
    {FldProperty::Gs1128MinLength, 0},
    {FldProperty::Code32Enable, 0},
    {FldProperty::Code39Check, 0},
    {FldProperty::Code39Enable, 1},
    {FldProperty::Code39FullAscii, 0},
    {FldProperty::Code39Append, 0},
    {FldProperty::Code39MaxLength, 48},
    {FldProperty::Code39MinLength, 0},
    {FldProperty::Code39SendStartStop, 0},
    {FldProperty::Tlc39Enable, 0},
    {FldProperty::UpcEanComposite, 0},
    {FldProperty::CompositeEnable, 0},
    {FldProperty::CouponEnable, 0},
    {FldProperty::Ean13AddOn2, 0},
    {FldProperty::Ean13AddOn5, 0},
    {FldProperty::Ean13AddOnRequired, 0},
    {FldProperty::Ean13AddOnSeparator, 0},
    {FldProperty::Ean13SendCheckDigit, 0},
    {FldProperty::Ean13Enable, 1},
    {FldProperty::Ean13ToIsbn, 0},
    {FldProperty::Ean8AddOn2, 0},
    {FldProperty::Ean8AddOn5, 0},
    {FldProperty::Ean8AddOnRequired, 0},
    {FldProperty::Ean8AddOnSeparator, 0},
    {FldProperty::Ean8SendCheckDigit, 1},
    {FldProperty::Ean8Enable, 1},
    {FldProperty::SceneActivity, 0, Kept::LiveOnly},
    {FldProperty::EffortLevel, 0},
    {FldProperty::SceneChange, 0, Kept::LiveOnly},
    {FldProperty::ItfCheck, 0},
    {FldProperty::ItfEnable, 1},
    {FldProperty::ItfMaxLength, 80},
    {FldProperty::ItfMinLength, 4},
    {FldProperty::DataBarOmniEnable, 0},
    {FldProperty::DataBarExpandedEnable, 0},
    {FldProperty::DataBarExpandedMaxLength, 0},
    {FldProperty::DataBarExpandedMinLength, 0},
    {FldProperty::DataBarLimitedEnable, 0},
    {FldProperty::DataBarSubtypeInModifier, 0},
    {FldProperty::UpcAAddOn2, 0},
    {FldProperty::UpcAAddOn5, 0},
    {FldProperty::UpcAAddOnRequired, 0},
    {FldProperty::UpcAAddOnSeparator, 0},
    {FldProperty::UpcASendCheckDigit, 1},
    {FldProperty::UpcAEnable, 1},
    {FldProperty::UpcASendNumberSystem, 1},
    {FldProperty::UpcAAsEan13, 0, Kept::LiveOnly},
    {FldProperty::UpcE0Enable, 1},
    {FldProperty::UpcE1Enable, 1},
    {FldProperty::UpcEAddOn2, 0},
    {FldProperty::UpcEAddOn5, 0},
    {FldProperty::UpcEAddOnRequired, 0},
    {FldProperty::UpcEAddOnSeparator, 0},
    {FldProperty::UpcESendCheckDigit, 1},
    {FldProperty::UpcEExpand, 0},
    {FldProperty::UpcESendNumberSystem, 1},
    {FldProperty::ScanCentreX, 0},
    {FldProperty::ScanCentreY, 0},
    {FldProperty::HexCodeEnable, 1},
    {FldProperty::ScanReserved, 1, Kept::RecordedOnly},
    {FldProperty::ScanDirection, 0},
    {FldProperty::Code93Enable, 0},
    {FldProperty::Code93MaxLength, 80},
    {FldProperty::Code93MinLength, 0},
});
// Stops the build when a row is out of order. Equal ids would pass, and Find would then reach just
// the first of them, so ids have to be unique.
static_assert(std::ranges::is_sorted(kProperties, {}, &PropertyInfo::id));

// A value for each row of kProperties except those kept only elsewhere.
class PropertyValues {
 public:
  // Takes the kind of row to leave out, not the kind to hold. Settings passes RecordedOnly and the
  // registry LiveOnly, so rows marked LiveAndRecorded are found in both.
  constexpr explicit PropertyValues(Kept elsewhere) : elsewhere_(elsewhere) { Reset(); }

  // Rows kept elsewhere get their default too, but Get and Set do not reach them.
  constexpr void Reset() { std::ranges::transform(kProperties, values_.begin(), &PropertyInfo::defaultValue); }

  // Returns false and changes nothing when the id is unknown or kept elsewhere. Setting
  // Gs1128Enable is therefore refused by Settings and accepted by the registry. The value itself
  // is not checked against any range.
  constexpr bool Set(FldProperty id, uint32_t value) {
    const auto row = Find(id);
    if (row) values_[*row] = value;
    return row.has_value();
  }

  // An empty result means that this store has no such property, which differs from a stored 0.
  // Settings::operator[] merges the two cases into 0.
  constexpr std::optional<uint32_t> Get(FldProperty id) const {
    const auto row = Find(id);
    return row ? std::optional(values_[*row]) : std::nullopt;
  }

 private:
  // Returns the index of the row, which is also the index into values_.
  constexpr std::optional<size_t> Find(FldProperty id) const {
    const auto row = std::ranges::lower_bound(kProperties, id, {}, &PropertyInfo::id);
    // The end test comes first, since an id above the last row gives an iterator that must not be
    // dereferenced. The id is compared because lower_bound stops at the next larger id when the
    // wanted one is absent.
    if (row == kProperties.end() || row->id != id || row->kept == elsewhere_) return std::nullopt;
    return row - kProperties.begin();
  }

  Kept elsewhere_;
  // Runs parallel to kProperties, with a slot even for rows kept elsewhere, so one index serves
  // both arrays.
  std::array<uint32_t, kProperties.size()> values_{};
};

}  // namespace kestro::fld
