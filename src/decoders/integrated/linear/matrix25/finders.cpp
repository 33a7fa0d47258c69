#include <algorithm>
#include <array>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/linear/matrix25/matrix25.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'X';
constexpr uint8_t kWrapperModifier = '2';
constexpr int kWindow = 8;  // a quiet zone, five elements, the light after and beyond
constexpr int kRegionWindow = 12;

constexpr int32_t kLeastOuterElement = 12;  // exclusive
constexpr int32_t kLeastCharacterSpan = 8;  // exclusive
// An outer element is a quiet zone when it is wider than 1.5 times the character's span from its second edge.
constexpr int32_t kSpanScale = 6;
constexpr int32_t kQuietScale = 4;

struct SpanBound {
  int32_t lo;
  int32_t hi;
};
// The start/stop character's two-element spans, wide bar first, in per cent of s, inclusive.
constexpr std::array<SpanBound, 4> kStartStopSpans{{{30, 50}, {13, 25}, {13, 25}, {13, 25}}};

void TestStartStop(const IntgEdgeWindow& e, IntgDecodeContext& ctx) {
  const int32_t before = e.Width(-8, -7);
  const int32_t after = e.Width(-2, -1);
  if (std::max(before, after) <= kLeastOuterElement || e.Width(-7, -2) <= kLeastCharacterSpan) return;
  const int32_t x = kSpanScale * e.Width(-6, -2);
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
  IntgDecodeX2(ctx, flags == 1 ? IntgX2End::Start : IntgX2End::Stop);
}

}  // namespace

void IntgScanX2Forward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kWindow, [&](const int16_t* p) { TestStartStop(IntgEdgeWindow::Forward(p), ctx); });
}

void IntgScanX2Backward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kWindow,
                [&](const int16_t* p) { TestStartStop(IntgEdgeWindow::Mirrored(p, kWindow), ctx); });
}

void IntgInstallX2(IntgLinearScanWrappers& wrappers) { wrappers.x2 = {IntgScanX2Forward, IntgScanX2Backward}; }

}  // namespace kestro
