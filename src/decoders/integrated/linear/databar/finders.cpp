// The scan wrappers of DataBar Omnidirectional and Expanded: both symbologies carry finder patterns of five elements
// and 15 modules, found on each scan line as printed or as in a mirror, which tells the decoder where it stands.
#include <array>
#include <span>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/databar/databar.h"
#include "decoders/integrated/linear/databar/expanded.h"
#include "decoders/integrated/linear/databar/omni.h"
#include "decoders/integrated/linear/databar/values.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"

namespace kestro {
namespace {

constexpr int kFinderElements = 5;
constexpr int kWindow = kFinderElements + 1;
constexpr int32_t kLeastSpan = 20;  // samples over the five elements
constexpr int32_t kUnits = 56;      // of the span of the first four elements, 14 modules

// A finder's widths f0..f4 in its own order.
using FinderWidths = std::array<int32_t, kFinderElements>;
// Its three leading pair sums in modules.
using FinderPairs = std::array<int32_t, 3>;

constexpr FinderPairs PairsOf(int f0, int f1, int f2, int f3) { return {f0 + f1, f1 + f2, f2 + f3}; }

constexpr std::array<FinderPairs, 9> kOmniFinders{{
    PairsOf(3, 8, 2, 1),
    PairsOf(3, 5, 5, 1),
    PairsOf(3, 3, 7, 1),
    PairsOf(3, 1, 9, 1),
    PairsOf(2, 7, 4, 1),
    PairsOf(2, 5, 6, 1),
    PairsOf(2, 3, 8, 1),
    PairsOf(1, 5, 7, 1),
    PairsOf(1, 3, 9, 1),
}};
constexpr std::array<FinderPairs, 6> kExpandedFinders{{
    PairsOf(1, 8, 4, 1),
    PairsOf(3, 6, 4, 1),
    PairsOf(3, 4, 6, 1),
    PairsOf(3, 2, 8, 1),
    PairsOf(2, 6, 5, 1),
    PairsOf(2, 2, 9, 1),
}};

// Each pair sum within three quarters of a module of the pattern's, one module being 4 units.
bool FitsPattern(const FinderWidths& f, const FinderPairs& pattern) {
  const int32_t span = f[0] + f[1] + f[2] + f[3];
  const FinderPairs measured{f[0] + f[1], f[1] + f[2], f[2] + f[3]};
  for (size_t i = 0; i < pattern.size(); ++i) {
    const int32_t units = kUnits * measured[i];
    if (units < (4 * pattern[i] - 3) * span || units > (4 * pattern[i] + 3) * span) return false;
  }
  return true;
}

bool LooksLikeFinder(const FinderWidths& f, std::span<const FinderPairs> patterns) {
  const int32_t all = f[0] + f[1] + f[2] + f[3] + f[4];
  if (all < kLeastSpan) return false;
  const int32_t tail = f[1] + f[2] + f[3] + f[4];
  const int32_t middle = f[1] + f[2];
  if (37 * tail > 48 * middle || 51 * tail < 56 * middle) return false;
  const int32_t span = all - f[4];
  const int32_t end = kUnits * (f[3] + f[4]);  // two one-module elements
  if (5 * span > end || end > 11 * span) return false;
  for (const FinderPairs& pattern : patterns) {
    if (FitsPattern(f, pattern)) return true;
  }
  return false;
}

// The finder's widths from a window of six edges; a mirrored finder is read from its last element.
FinderWidths WidthsOf(const IntgEdgeWindow& e, bool mirrored) {
  FinderWidths f{};
  for (int i = 0; i < kFinderElements; ++i) {
    const int element = mirrored ? kFinderElements - 1 - i : i;
    f[static_cast<size_t>(i)] = static_cast<int16_t>(e.Width(-kWindow + element, -kWindow + element + 1));
  }
  return f;
}

struct Variant {
  std::span<const FinderPairs> patterns;
  uint8_t modifier;
  void (*decode)(IntgDecodeContext& ctx, bool normalFinder);
};

void DecodeOmni(IntgDecodeContext& ctx, bool normal) { IntgDecodeDataBarOmniLinked(ctx, normal); }
void DecodeExpanded(IntgDecodeContext& ctx, bool normal) { IntgDecodeDataBarExpandedLinked(ctx, normal); }

constexpr Variant kOmni{kOmniFinders, 0, DecodeOmni};
constexpr Variant kExpanded{kExpandedFinders, 3, DecodeExpanded};

void TestWindow(const IntgEdgeWindow& e, bool mirrored, const Variant& variant, IntgDecodeContext& ctx) {
  if (static_cast<int16_t>(e.Width(-kWindow, -1)) < kLeastSpan) return;  // most windows of a line end here
  if (!LooksLikeFinder(WidthsOf(e, mirrored), variant.patterns)) return;
  if (!IntgRegisterLinearCandidate(ctx, e.Position(-kWindow), e.Position(-1), kIntgDataBarLetter, variant.modifier)) {
    return;
  }
  if (IntgEngineSettings().On(IntgSetting::RegisterOnly)) return;
  variant.decode(ctx, !mirrored);
}

// Pass one looks for a finder as printed, pass two, one element further on, for a finder seen in a mirror.
void Scan(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx, const Variant& variant, bool backward) {
  for (const bool mirrored : {false, true}) {
    const int16_t* end = mirrored ? edgesEnd - 1 : edgesEnd;
    IntgWalkEdges(end, pairs, kWindow, [&](const int16_t* p) {
      const IntgEdgeWindow e = backward ? IntgEdgeWindow::Mirrored(p, kWindow) : IntgEdgeWindow::Forward(p);
      TestWindow(e, mirrored, variant, ctx);
    });
  }
}

}  // namespace

void IntgScanDataBarOmniForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, kOmni, false);
}
void IntgScanDataBarOmniBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, kOmni, true);
}
void IntgScanDataBarExpandedForward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, kExpanded, false);
}
void IntgScanDataBarExpandedBackward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  Scan(edgesEnd, pairs, ctx, kExpanded, true);
}

void IntgInstallDataBar(IntgLinearScanWrappers& wrappers) {
  wrappers.dataBarOmni = {IntgScanDataBarOmniForward, IntgScanDataBarOmniBackward};
  wrappers.dataBarExpanded = {IntgScanDataBarExpandedForward, IntgScanDataBarExpandedBackward};
  wrappers.dataBarLimited = {IntgScanDataBarLimitedForward, IntgScanDataBarLimitedBackward};
}

}  // namespace kestro
