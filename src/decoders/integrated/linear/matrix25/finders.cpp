/*
 * Finds start/stop characters in a scan line's edges and starts a decode from each accepted one.
 * Both scan directions share one test: the backward scan mirrors its window so that the same shape
 * fits. The side of the quiet zone tells which end of the symbol was met.
 */
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/linear/lattice/start_stop.h"
#include "decoders/integrated/linear/matrix25/matrix25.h"
#include "decoders/integrated/linear/scan/dispatch.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'X';
// Registered with every candidate; the modifier finally reported depends on the check digit
// options instead.
constexpr uint8_t kWrapperModifier = '2';

// The quiet zone outweighs 1.5 times the character's span from its second edge; the wide bar comes first.
constexpr IntgStartStopShape kStartStop{
    .leastOuterElement = 12,
    .leastCharacterSpan = 8,
    .pairFrom = -6,
    .pairTo = -2,
    .pairScale = 6,
    .quietScale = 4,
    .spans = {{{30, 50}, {13, 25}, {13, 25}, {13, 25}}},
};

// A candidate that fits the shape but is refused at registration is not decoded, so registration
// must come first.
void TestStartStop(const IntgEdgeWindow& e, IntgDecodeContext& ctx) {
  const IntgQuietSide quiet = IntgMatchStartStop(e, kStartStop);
  if (quiet == IntgQuietSide::None || !IntgRegisterStartStop(ctx, e, kLetter, kWrapperModifier)) return;
  IntgDecodeX2(ctx, quiet == IntgQuietSide::Before ? IntgX2End::Start : IntgX2End::Stop);
}

}  // namespace

void IntgScanX2Forward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kIntgStartStopWindow,
                [&](const int16_t* p) { TestStartStop(IntgEdgeWindow::Forward(p), ctx); });
}

// The mirror must span the same window as the walk, or the edges would be taken from the wrong
// places.
void IntgScanX2Backward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kIntgStartStopWindow,
                [&](const int16_t* p) { TestStartStop(IntgEdgeWindow::Mirrored(p, kIntgStartStopWindow), ctx); });
}

void IntgInstallX2(IntgLinearScanWrappers& wrappers) { wrappers.x2 = {IntgScanX2Forward, IntgScanX2Backward}; }

}  // namespace kestro
