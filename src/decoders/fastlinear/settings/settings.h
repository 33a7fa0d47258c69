// The live property values, which are what the decoders obey.
#pragma once

#include <cstddef>

#include "decoders/fastlinear/settings/property_table.h"

namespace kestro::fld {

class Settings : public PropertyValues {
 public:
  constexpr Settings() : PropertyValues(Kept::RecordedOnly) {}

  uint32_t operator[](FldProperty id) const { return Get(id).value_or(0); }
  bool IsOn(FldProperty id) const { return (*this)[id] != 0; }

  bool AllowsLength(size_t length, FldProperty minimum, FldProperty maximum) const {
    return length >= (*this)[minimum] && length <= (*this)[maximum];
  }

  bool TestsElementWidths() const { return (*this)[FldProperty::EffortLevel] >= 2; }
  bool MakesFullEffort() const { return (*this)[FldProperty::EffortLevel] >= 3; }
};

// The value of a check property that also removes the check character.
inline constexpr uint32_t kVerifyAndStrip = 2;

}  // namespace kestro::fld
