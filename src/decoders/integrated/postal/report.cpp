/*
 * Turns a postal reading into a result for the session: the candidate's quadrilateral is
 * registered as a region first, then narrowed to the symbol if asked, and its corners and centre
 * go out with the text.
 */
#include "decoders/integrated/postal/report.h"

#include <array>

#include "decoders/integrated/core/matrix/lattice_map.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/report.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'p';

}  // namespace

void IntgPostalReport(IntgPostalContext& ctx, const IntgPostalReading& reading) {
  IntgDecodeContext& owner = *ctx.owner;
  Point centre = IntgAddFoundRegion(owner, reading.regionKind);
  if (reading.shrinkToSymbol) {
    std::array<IntgPoint, 4> corners{};
    for (int i = 0; i < 4; ++i) corners[static_cast<size_t>(i)] = {owner.quad[i].x, owner.quad[i].y};
    IntgRescaleQuad(corners, ctx.symbolFirst, ctx.symbolLast, ctx.bars.rowSamples);
    for (int i = 0; i < 4; ++i) owner.quad[i] = {corners[static_cast<size_t>(i)].x, corners[static_cast<size_t>(i)].y};
    // The centre that came with the region belongs to the quadrilateral before shrinking, so it is
    // taken again from the new corners.
    centre = IntgQuadCentre(owner);
  }
  IntgResult result;
  result.letter = kLetter;
  result.modifier = reading.modifier;
  // Points into the reading's text without copying it, so that text must stay alive until
  // IntgReportResult returns.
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
