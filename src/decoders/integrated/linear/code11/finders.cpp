#include <algorithm>
#include <array>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/linear/code11/code11.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'H';
constexpr uint8_t kWrapperModifier = 0;
constexpr int kWindow = 8;  // a quiet zone, five elements, the light after and beyond
constexpr int kRegionWindow = 12;

constexpr int32_t kLeastOuterElement = 12;  // exclusive
constexpr int32_t kLeastCharacterSpan = 8;  // exclusive
// An outer element is a quiet zone when it is wider than three times the character's first two-element span.
constexpr int32_t kPairScale = 12;
constexpr int32_t kQuietScale = 4;

struct SpanBound {
  int32_t lo;
  int32_t hi;
};
// The start/stop character's spans, 2, 3, 4 and 3 narrow units of s = 12, in per cent of s, inclusive.
constexpr std::array<SpanBound, 4> kStartStopSpans{{{12, 19}, {22, 28}, {29, 43}, {22, 28}}};

void TestStartStop(const IntgEdgeWindow& e, IntgDecodeContext& ctx) {
  const int32_t before = e.Width(-8, -7);
  const int32_t after = e.Width(-2, -1);
  if (std::max(before, after) <= kLeastOuterElement || e.Width(-7, -2) <= kLeastCharacterSpan) return;
  const int32_t x = kPairScale * e.Width(-7, -5);
  const int flags = (x < kQuietScale * before ? 1 : 0) + (x < kQuietScale * after ? 2 : 0);
  if (flags != 1 && flags != 2) return;
  const int32_t s = e.Width(-7, -2) + e.Width(-6, -3);
  for (int j = 0; j < 4; ++j) {
    const int32_t span = 100 * e.Width(-7 + j, -5 + j);
    const SpanBound b = kStartStopSpans[static_cast<size_t>(j)];
    if (span < b.lo * s || span > b.hi * s) return;
  }
  if (!IntgRegisterLinearCandidate(ctx, e.Position(-7), e.Position(-2), kLetter, kWrapperModifier)) return;
  if (IntgEngineSettings().On(IntgSetting::RegisterOnly) || IntgIsRegionDecoded(ctx, kRegionWindow)) return;
  IntgDecodeCode11(ctx, flags == 1 ? IntgCode11End::Start : IntgCode11End::Stop);
}

}  // namespace

void IntgScanCode11Forward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kWindow, [&](const int16_t* p) { TestStartStop(IntgEdgeWindow::Forward(p), ctx); });
}

void IntgScanCode11Backward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kWindow,
                [&](const int16_t* p) { TestStartStop(IntgEdgeWindow::Mirrored(p, kWindow), ctx); });
}

void IntgInstallCode11(IntgLinearScanWrappers& wrappers) {
  wrappers.code11 = {IntgScanCode11Forward, IntgScanCode11Backward};
}

}  // namespace kestro
