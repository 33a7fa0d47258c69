// A record of the property values the engine was given, for diagnosis. Decoding never reads it.
#pragma once

#include <functional>
#include <string_view>

#include "decoders/fastlinear/settings/property_table.h"

namespace kestro::fld {

class ParamRegistry : public PropertyValues {
 public:
  constexpr ParamRegistry() : PropertyValues(Kept::LiveOnly) {}

  // Prints one line per property: id, recorded value, default. False without a printer.
  bool Dump(const std::function<void(std::string_view)>& print) const;
};

}  // namespace kestro::fld
