// The scan wrapper: one digit beside a quiet zone. Each digit found is tried twice, as the last digit of a symbol
// read towards the quiet zone and as the first of one read away from it.
#include <algorithm>
#include <array>
#include <cmath>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/linear/korea_post/korea_post.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'X';
constexpr uint8_t kModifier = 'C';
constexpr int kWindow = 10;
constexpr int kRegionWindow = 12;

// The ten edges e0..e9 of the window give nine elements: the space before the digit, its four bars and three
// spaces, and the space after it.
struct Digit {
  std::array<int32_t, 10> e;
  int32_t Element(int i) const { return e[static_cast<size_t>(i + 1)] - e[static_cast<size_t>(i)]; }
};

// The class of a space against the narrowest n and a quarter of the bars b: n, 2n + b or 3n + 2b, within n / 4.
int SpaceClass(int32_t space, int32_t n, int32_t b) {
  const int32_t slack = n >> 2;
  for (int c = 0; c < 3; ++c) {
    const int32_t centre = (c + 1) * n + c * b;
    if (space >= centre - slack && space <= centre + slack) return c;
  }
  return -1;
}

// Which outer space is the quiet zone, when the window holds a digit beside one, and the digit read away from it.
enum class Quiet { None, Before, After };
struct Found {
  Quiet quiet = Quiet::None;
  int digit = 0;
};

Found Match(const Digit& d) {
  const int32_t bars = d.Element(1) + d.Element(3) + d.Element(5) + d.Element(7);
  const bool before = d.Element(0) > d.Element(8);
  const int32_t quiet = before ? d.Element(0) : d.Element(8);
  if (6 * bars > 4 * quiet) return {};
  const int32_t quarter = bars >> 2;
  for (const int i : {1, 3, 5, 7}) {
    const int32_t four = 4 * d.Element(i);
    if (four < bars - quarter || four > bars + quarter) return {};
  }
  const int32_t n = std::min({d.Element(2), d.Element(4), d.Element(6)});
  std::array<int, 3> classes{};
  for (int k = 0; k < 3; ++k) {
    classes[static_cast<size_t>(2 - k)] = SpaceClass(d.Element(2 + 2 * k), n, quarter);
    if (classes[static_cast<size_t>(2 - k)] < 0) return {};
  }
  // Both readings are digits, and of one width.
  const auto digit = IntgXcDigitOfSpaces(classes);
  if (!digit) return {};
  return {before ? Quiet::Before : Quiet::After, *digit};
}

bool MayDecode(IntgDecodeContext& ctx) {
  return IntgEngineSettings()[IntgSetting::RegisterOnly] == 0 && !IntgIsRegionDecoded(ctx, kRegionWindow);
}

void Test(const IntgEdgeWindow& w, IntgDecodeContext& ctx) {
  Digit d;
  for (int i = 0; i < kWindow; ++i) d.e[static_cast<size_t>(i)] = w.At(i - kWindow);
  const Found found = Match(d);
  if (found.quiet == Quiet::None) return;
  const auto& e = d.e;
  // As the last digit: from the space on its other side to its edge at the quiet zone.
  const bool before = found.quiet == Quiet::Before;
  if (!(before ? IntgRegisterLinearCandidate(ctx, e[9], e[1], kLetter, kModifier)
               : IntgRegisterLinearCandidate(ctx, e[0], e[8], kLetter, kModifier))) {
    return;
  }
  if (MayDecode(ctx)) IntgDecodeXc(ctx, false);
  // As the first digit: one part, from out in the quiet zone to the digit's other edge. The part is the stretch
  // from the end of the digit's first bar to its other edge, lengthened by the digit's factor.
  const float factor = IntgXcPartPerDigitLine(found.digit);
  const auto partFrom = [factor](int32_t firstBarEnd, int32_t farEdge) {
    return farEdge + static_cast<int32_t>(std::lround(factor * static_cast<float>(firstBarEnd - farEdge)));
  };
  const bool second = before ? IntgRegisterLinearCandidate(ctx, partFrom(e[2], e[8]), e[8], kLetter, kModifier)
                             : IntgRegisterLinearCandidate(ctx, partFrom(e[7], e[1]), e[1], kLetter, kModifier);
  if (second && MayDecode(ctx)) IntgDecodeXc(ctx, true);
}

}  // namespace

void IntgScanXc(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kWindow, [&](const int16_t* p) { Test(IntgEdgeWindow::Forward(p), ctx); });
}

void IntgInstallKoreaPost(IntgLinearScanWrappers& wrappers) { wrappers.xc = IntgScanXc; }

}  // namespace kestro
