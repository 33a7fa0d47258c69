// How every postal decoder hands its text to the host: under AIM letter 'p' with the modifier of its symbology, the
// candidate strip as the symbol's quadrilateral, and the text as it stands, with no identifier in front.
#pragma once

#include <cstdint>
#include <string_view>

#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/postal/postal.h"

namespace kestro {

struct IntgPostalReading {
  uint8_t modifier = 0;
  std::string_view text;
  uint32_t orientation = 0;  // 1: read turned by a half turn
  IntgResultDetails details;
  uint32_t regionKind = 0;
  bool shrinkToSymbol = false;  // the quadrilateral to the symbol's extent along the strip, after the region is kept
};

// Registers the strip as a found region and reports; counts the report in ctx.
void IntgPostalReport(IntgPostalContext& ctx, const IntgPostalReading& reading);

}  // namespace kestro
