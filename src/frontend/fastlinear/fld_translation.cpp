#include "frontend/fastlinear/fld_translation.h"

#include <algorithm>

namespace kestro {
namespace {

using Sd = SdPropertyId;
using Fld = FldProperty;

struct Translation {
  SdPropertyId id;
  FldProperty property;
};

constexpr Translation kTranslations[] = {
    {Sd::CentreX, Fld::ScanCentreX},
    {Sd::CentreY, Fld::ScanCentreY},
    {Sd::SecurityLevel, Fld::EffortLevel},
    {Sd::CouponPairing, Fld::CouponEnable},

    {Sd::UpcAEnable, Fld::UpcAEnable},
    {Sd::UpcASendCheck, Fld::UpcASendCheckDigit},
    {Sd::UpcASendNumberSystem, Fld::UpcASendNumberSystem},
    {Sd::UpcAAddOn2, Fld::UpcAAddOn2},
    {Sd::UpcAAddOn5, Fld::UpcAAddOn5},
    {Sd::UpcAAddOnRequired, Fld::UpcAAddOnRequired},
    {Sd::UpcAAddOnSeparator, Fld::UpcAAddOnSeparator},

    {Sd::UpcEEnable, Fld::UpcE0Enable},
    {Sd::UpcE1Enable, Fld::UpcE1Enable},
    {Sd::UpcEExpand, Fld::UpcEExpand},
    {Sd::UpcESendCheck, Fld::UpcESendCheckDigit},
    {Sd::UpcESendNumberSystem, Fld::UpcESendNumberSystem},
    {Sd::UpcEAddOn2, Fld::UpcEAddOn2},
    {Sd::UpcEAddOn5, Fld::UpcEAddOn5},
    {Sd::UpcEAddOnRequired, Fld::UpcEAddOnRequired},
    {Sd::UpcEAddOnSeparator, Fld::UpcEAddOnSeparator},

    {Sd::Ean8Enable, Fld::Ean8Enable},
    {Sd::Ean8SendCheck, Fld::Ean8SendCheckDigit},
    {Sd::Ean8AddOn2, Fld::Ean8AddOn2},
    {Sd::Ean8AddOn5, Fld::Ean8AddOn5},
    {Sd::Ean8AddOnRequired, Fld::Ean8AddOnRequired},
    {Sd::Ean8AddOnSeparator, Fld::Ean8AddOnSeparator},

    {Sd::Ean13Enable, Fld::Ean13Enable},
    {Sd::Ean13SendCheck, Fld::Ean13SendCheckDigit},
    {Sd::Ean13AddOn2, Fld::Ean13AddOn2},
    {Sd::Ean13AddOn5, Fld::Ean13AddOn5},
    {Sd::Ean13AddOnRequired, Fld::Ean13AddOnRequired},
    {Sd::Ean13AddOnSeparator, Fld::Ean13AddOnSeparator},
    {Sd::Ean13ToIsbn, Fld::Ean13ToIsbn},

    {Sd::Code128Enable, Fld::Code128Enable},
    {Sd::Code128MinLength, Fld::Code128MinLength},
    {Sd::Code128MaxLength, Fld::Code128MaxLength},
    {Sd::IsbtEnable, Fld::Code128WithholdIsbt},
    {Sd::Code128Fnc1Substitute, Fld::Code128Append},
    {Sd::Code128KeepFunctionChars, Fld::Code128FncMapping},
    {Sd::Gs1128Enable, Fld::Gs1128Enable},
    {Sd::Gs1128MinLength, Fld::Gs1128MinLength},
    {Sd::Gs1128MaxLength, Fld::Gs1128MaxLength},

    {Sd::Code39Enable, Fld::Code39Enable},
    {Sd::Code39MinLength, Fld::Code39MinLength},
    {Sd::Code39MaxLength, Fld::Code39MaxLength},
    {Sd::Code39Check, Fld::Code39Check},
    {Sd::Code39Append, Fld::Code39Append},
    {Sd::Code39FullAscii, Fld::Code39FullAscii},
    {Sd::Code39SendStartStop, Fld::Code39SendStartStop},
    {Sd::Code32Enable, Fld::Code32Enable},
    {Sd::Tlc39Enable, Fld::Tlc39Enable},

    {Sd::Interleaved25Enable, Fld::ItfEnable},
    {Sd::Interleaved25MinLength, Fld::ItfMinLength},
    {Sd::Interleaved25MaxLength, Fld::ItfMaxLength},
    {Sd::Interleaved25Check, Fld::ItfCheck},

    {Sd::Code93Enable, Fld::Code93Enable},
    {Sd::Code93MinLength, Fld::Code93MinLength},
    {Sd::Code93MaxLength, Fld::Code93MaxLength},

    {Sd::CodabarEnable, Fld::CodabarEnable},
    {Sd::CodabarMinLength, Fld::CodabarMinLength},
    {Sd::CodabarMaxLength, Fld::CodabarMaxLength},
    {Sd::CodabarCheck, Fld::CodabarCheck},
    {Sd::CodabarPairing, Fld::CodabarConcatenation},

    {Sd::DataBarOmniEnable, Fld::DataBarOmniEnable},
    {Sd::DataBarLimitedEnable, Fld::DataBarLimitedEnable},
    {Sd::DataBarExpandedEnable, Fld::DataBarExpandedEnable},
    {Sd::DataBarExpandedMinLength, Fld::DataBarExpandedMinLength},
    {Sd::DataBarExpandedMaxLength, Fld::DataBarExpandedMaxLength},

    {Sd::CodablockFEnable, Fld::CodablockFRows},
    {Sd::CompositeEnable, Fld::CompositeEnable},
    {Sd::CompositeUpcEan, Fld::UpcEanComposite},
    {Sd::CodablockAEnable, Fld::CodablockARows},
};
static_assert(std::ranges::is_sorted(kTranslations, {}, &Translation::id));

FldProperty Translate(SdPropertyId id) {
  const auto* row = std::ranges::lower_bound(kTranslations, id, {}, &Translation::id);
  return row != std::end(kTranslations) && row->id == id ? row->property : static_cast<FldProperty>(id);
}

}  // namespace

FldProperty FldPropertyToSet(SdPropertyId id) { return id == Sd::Rotation ? Fld::ScanDirection : Translate(id); }

FldProperty FldPropertyToGet(SdPropertyId id) {
  if (id == Sd::ImageEnergy) return Fld::SceneActivity;
  if (id == Sd::ImageMotion) return Fld::SceneChange;
  return Translate(id);
}

}  // namespace kestro
