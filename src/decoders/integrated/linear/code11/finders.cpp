/*
 * Finds Code 11 start/stop candidates in a scan line's edges and starts the decoder on each one
 * that can be registered. Both scan directions share one test and differ only in the order in
 * which the window presents the edges.
 */
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/linear/code11/code11.h"
#include "decoders/integrated/linear/lattice/start_stop.h"
#include "decoders/integrated/linear/scan/dispatch.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'H';
constexpr uint8_t kWrapperModifier = 0;

// The quiet zone outweighs three times the character's first two-element span; the spans are 2, 3, 4 and 3 narrow
// units of s = 12.
constexpr IntgStartStopShape kStartStop{
    .leastOuterElement = 12,
    .leastCharacterSpan = 8,
    .pairFrom = -7,
    .pairTo = -5,
    .pairScale = 12,
    .quietScale = 4,
    .spans = {{{12, 19}, {22, 28}, {29, 43}, {22, 28}}},
};

// Start and stop are the same character, so the side of the quiet zone alone decides which end was
// found. Registration is tried only after the shape has matched, and a refusal ends the test.
void TestStartStop(const IntgEdgeWindow& e, IntgDecodeContext& ctx) {
  const IntgQuietSide quiet = IntgMatchStartStop(e, kStartStop);
  if (quiet == IntgQuietSide::None || !IntgRegisterStartStop(ctx, e, kLetter, kWrapperModifier)) return;
  IntgDecodeCode11(ctx, quiet == IntgQuietSide::Before ? IntgCode11End::Start : IntgCode11End::Stop);
}

}  // namespace

void IntgScanCode11Forward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kIntgStartStopWindow,
                [&](const int16_t* p) { TestStartStop(IntgEdgeWindow::Forward(p), ctx); });
}

void IntgScanCode11Backward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  // The spans 2, 3, 4, 3 read 3, 4, 3, 2 from the other side, so the window is mirrored to let the
  // same shape match.
  IntgWalkEdges(edgesEnd, pairs, kIntgStartStopWindow,
                [&](const int16_t* p) { TestStartStop(IntgEdgeWindow::Mirrored(p, kIntgStartStopWindow), ctx); });
}

void IntgInstallCode11(IntgLinearScanWrappers& wrappers) {
  wrappers.code11 = {IntgScanCode11Forward, IntgScanCode11Backward};
}

}  // namespace kestro
