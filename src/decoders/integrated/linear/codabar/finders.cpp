#include <algorithm>
#include <array>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/linear/codabar/codabar.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'F';
constexpr uint8_t kWrapperModifier = 0;
constexpr int kWindow = 10;  // a quiet zone, seven elements, the gap or light after, and the light beyond
constexpr int kRegionWindow = 12;

constexpr int32_t kLeastOuterElement = 12;  // exclusive
constexpr int32_t kLeastCharacterSpan = 16;
// An outer element is a quiet zone when it is more than three times the character's narrower end pair.
constexpr int32_t kPairScale = 6;
constexpr int32_t kQuietScale = 2;

// A two-element span of a start or stop letter, in per cent of s, inclusive.
struct SpanBound {
  int32_t lo;
  int32_t hi;
};
using LetterSpans = std::array<SpanBound, 6>;

// A, B, C and D, in that order: s is the character's span plus the span of its five inner elements.
constexpr std::array<LetterSpans, 4> kLetterSpans{{
    {{{5, 12}, {13, 19}, {20, 27}, {13, 19}, {13, 19}, {13, 19}}},
    {{{13, 20}, {13, 20}, {13, 20}, {13, 20}, {5, 12}, {13, 20}}},
    {{{5, 12}, {5, 12}, {13, 20}, {13, 20}, {13, 20}, {21, 29}}},
    {{{5, 12}, {5, 12}, {13, 19}, {20, 27}, {20, 27}, {13, 19}}},
}};

bool FitsLetter(const IntgEdgeWindow& e, int32_t s) {
  for (const LetterSpans& letter : kLetterSpans) {
    bool fits = true;
    for (int j = 0; j < 6 && fits; ++j) {
      const int32_t span = 100 * e.Width(-9 + j, -7 + j);
      fits = span >= letter[static_cast<size_t>(j)].lo * s && span <= letter[static_cast<size_t>(j)].hi * s;
    }
    if (fits) return true;
  }
  return false;
}

// A start or stop letter with its quiet zone: the light At(-10)..At(-9) before it or At(-2)..At(-1) after it.
void TestLetter(const IntgEdgeWindow& e, IntgDecodeContext& ctx) {
  const int32_t before = e.Width(-10, -9);
  const int32_t after = e.Width(-2, -1);
  if (std::max(before, after) <= kLeastOuterElement || e.Width(-9, -2) < kLeastCharacterSpan) return;
  const int32_t x = kPairScale * std::min(e.Width(-9, -7), e.Width(-5, -3));
  const int flags = (x < kQuietScale * before ? 1 : 0) + (x < kQuietScale * after ? 2 : 0);
  if (flags != 1 && flags != 2) return;
  if (!FitsLetter(e, e.Width(-9, -2) + e.Width(-8, -3))) return;
  if (!IntgRegisterLinearCandidate(ctx, e.Position(-9), e.Position(-2), kLetter, kWrapperModifier)) return;
  if (IntgEngineSettings().On(IntgSetting::RegisterOnly) || IntgIsRegionDecoded(ctx, kRegionWindow)) return;
  IntgDecodeCodabar(ctx, flags == 1 ? IntgCodabarEnd::Start : IntgCodabarEnd::Stop);
}

}  // namespace

void IntgScanCodabarForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kWindow, [&](const int16_t* p) { TestLetter(IntgEdgeWindow::Forward(p), ctx); });
}

void IntgScanCodabarBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kWindow,
                [&](const int16_t* p) { TestLetter(IntgEdgeWindow::Mirrored(p, kWindow), ctx); });
}

void IntgInstallCodabar(IntgLinearScanWrappers& wrappers) {
  wrappers.codabar = {IntgScanCodabarForward, IntgScanCodabarBackward};
}

}  // namespace kestro
