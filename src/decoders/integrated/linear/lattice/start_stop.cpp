#include "decoders/integrated/linear/lattice/start_stop.h"

#include <algorithm>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/linear/scan/candidates.h"

namespace kestro {
namespace {

constexpr int kRegionWindow = 12;

}  // namespace

IntgQuietSide IntgMatchStartStop(const IntgEdgeWindow& e, const IntgStartStopShape& shape) {
  const int32_t before = e.Width(-8, -7);
  const int32_t after = e.Width(-2, -1);
  if (std::max(before, after) <= shape.leastOuterElement || e.Width(-7, -2) <= shape.leastCharacterSpan) {
    return IntgQuietSide::None;
  }
  const int32_t x = shape.pairScale * e.Width(shape.pairFrom, shape.pairTo);
  const bool quietBefore = x < shape.quietScale * before;
  const bool quietAfter = x < shape.quietScale * after;
  if (quietBefore == quietAfter) return IntgQuietSide::None;  // a character needs its symbol on one side
  const int32_t s = e.Width(-7, -2) + e.Width(-6, -3);
  for (int j = 0; j < 4; ++j) {
    const int32_t span = 100 * e.Width(-7 + j, -5 + j);
    const IntgStartStopShape::Bound b = shape.spans[static_cast<size_t>(j)];
    if (span < b.lo * s || span > b.hi * s) return IntgQuietSide::None;
  }
  return quietBefore ? IntgQuietSide::Before : IntgQuietSide::After;
}

bool IntgRegisterStartStop(IntgDecodeContext& ctx, const IntgEdgeWindow& e, uint8_t letter, uint8_t modifier) {
  if (!IntgRegisterLinearCandidate(ctx, e.Position(-7), e.Position(-2), letter, modifier)) return false;
  return !IntgEngineSettings().On(IntgSetting::RegisterOnly) && !IntgIsRegionDecoded(ctx, kRegionWindow);
}

}  // namespace kestro
