#include "decoders/integrated/linear/code39/finders.h"

#include <array>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/code39/decode.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'A';
constexpr uint8_t kDollarLetter = 'X';
constexpr uint8_t kDollarModifier = '8';
constexpr uint8_t kWrapperModifier = 0;

// A bar-space pair in per cent of the character's normaliser, inclusive.
struct PairBound {
  int32_t lo;
  int32_t hi;
};
constexpr PairBound kNarrowPair{5, 12};  // two narrow elements
constexpr PairBound kMixedPair{12, 17};  // one wide element

constexpr int kPairs = code39::kCharacterElements - 1;
constexpr std::array<PairBound, kPairs> kStarPairs{kMixedPair, kMixedPair, kNarrowPair, kMixedPair,
                                                   kMixedPair, kMixedPair, kMixedPair,  kNarrowPair};
constexpr std::array<PairBound, kPairs> kDollarPairs{kMixedPair, kMixedPair, kMixedPair,  kMixedPair,
                                                     kMixedPair, kMixedPair, kNarrowPair, kNarrowPair};

constexpr int kWindow = 12;          // the light before, the nine elements, the light after
constexpr int32_t kLeastQuiet = 10;  // positions, on one side at least
constexpr int32_t kLeastSpan = 11;   // exclusive
constexpr int32_t kNarrowPairs = 6;  // the star's two narrow pairs, times this, against four times a quiet zone
constexpr int32_t kQuietAgainst = 4;

bool Relaxed(uint32_t mode) { return (mode & 1) != 0; }
bool Dollar(uint32_t mode) { return mode > 1; }

bool DecodeAllowed() { return IntgEngineSettings()[IntgSetting::RegisterOnly] == 0; }

// The character At(-11)..At(-2) with the light At(-12)..At(-11) before it and At(-2)..At(-1) after it, in the
// reading order of the window.
void TestCharacter(const IntgEdgeWindow& e, uint32_t mode, IntgDecodeContext& ctx) {
  const int32_t before = e.Width(-12, -11);
  const int32_t after = e.Width(-2, -1);
  if (!Relaxed(mode) && before < kLeastQuiet && after < kLeastQuiet) return;
  if (e.Width(-11, -2) <= kLeastSpan) return;

  const int64_t narrow = int64_t{kNarrowPairs} * (e.Width(-9, -7) + e.Width(-4, -2));
  const bool quietBefore = int64_t{kQuietAgainst} * before > narrow;
  const bool quietAfter = int64_t{kQuietAgainst} * after > narrow;
  IntgCode39Side side = IntgCode39Side::None;
  if (quietBefore) {
    if (quietAfter) return;  // a lone character with light on both sides
    side = IntgCode39Side::Before;
  } else if (quietAfter) {
    side = IntgCode39Side::After;
  } else if (!Relaxed(mode)) {
    return;
  }

  const int64_t w = int64_t{e.At(-2)} + e.At(-3) - e.At(-10) - e.At(-11);
  const auto& bounds = Dollar(mode) ? kDollarPairs : kStarPairs;
  for (int i = 0; i < kPairs; ++i) {
    const int64_t pair = int64_t{100} * e.Width(-11 + i, -9 + i);
    const PairBound b = bounds[static_cast<size_t>(i)];
    if (pair < b.lo * w || pair > b.hi * w) return;
  }
  const bool dollar = Dollar(mode);
  if (IntgRegisterLinearCandidate(ctx, e.Position(-11), e.Position(-2), dollar ? kDollarLetter : kLetter,
                                  dollar ? kDollarModifier : kWrapperModifier) &&
      DecodeAllowed()) {
    IntgDecodeCode39Candidate(ctx, side, dollar, false);
  }
}

}  // namespace

void IntgScanCode39Forward(const int16_t* edgesEnd, uint32_t pairs, uint32_t mode, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kWindow,
                [&](const int16_t* p) { TestCharacter(IntgEdgeWindow::Forward(p), mode, ctx); });
}

void IntgScanCode39Backward(const int16_t* edgesEnd, uint32_t pairs, uint32_t mode, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kWindow,
                [&](const int16_t* p) { TestCharacter(IntgEdgeWindow::Mirrored(p, kWindow), mode, ctx); });
}

void IntgDecodeCode39Candidate(IntgDecodeContext& ctx, IntgCode39Side side, bool variant, bool fromSubEngine) {
  ctx.composite.flags = kIntgNoComposite;
  IntgDecodeCode39(ctx, side, variant, fromSubEngine);
  if (const auto composite = IntgEntries().decodeLinkedComposite; composite != nullptr) composite(ctx);
}

void IntgInstallCode39(IntgLinearScanWrappers& wrappers) {
  wrappers.code39Forward = IntgScanCode39Forward;
  wrappers.code39Backward = IntgScanCode39Backward;
}

}  // namespace kestro
