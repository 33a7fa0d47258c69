#include "decoders/integrated/postal/report.h"

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/report.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'p';

}  // namespace

void IntgPostalReport(IntgPostalContext& ctx, const IntgPostalReading& reading) {
  IntgDecodeContext& owner = *ctx.owner;
  const Point centre = IntgAddFoundRegion(owner, 0);
  IntgResult result;
  result.letter = kLetter;
  result.modifier = reading.modifier;
  result.data = reinterpret_cast<const uint8_t*>(reading.text.data());
  result.length = static_cast<int32_t>(reading.text.size());
  result.centreX = centre.x;
  result.centreY = centre.y;
  IntgSymbolCornersToResult(owner, result, reading.orientation);
  result.details = reading.details;
  ++ctx.reported;
  ctx.found = true;
  IntgReportResult(owner, result);
}

}  // namespace kestro
