// The scan wrapper: a narrow and a wide bar beside a quiet zone, at either end of the window. Which of the two comes
// first tells whether the character next to them is the symbol's first or its last.
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/linear/hex_bar/hex_bar.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'X';
constexpr uint8_t kModifier = 'F';
constexpr int kWindow = 16;
constexpr int32_t kLeastQuiet = 10;  // exclusive
constexpr int32_t kLeastSpan = 12;   // exclusive

// Two bars a and b, a nearer the quiet zone: clearly one narrow and one wide. Which is wider, or nothing.
enum class Guard { Unclear, OuterWider, InnerWider };
Guard Judge(int32_t outer, int32_t inner) {
  if (outer > inner) return inner == 1 || outer - inner < inner / 2 ? Guard::Unclear : Guard::OuterWider;
  return outer == 1 || inner - outer < outer / 2 ? Guard::Unclear : Guard::InnerWider;
}

// Registers the character from first to last (window entries) and decodes it; false when the registration refused.
bool Try(IntgDecodeContext& ctx, const IntgEdgeWindow& e, int first, int last, bool fromStart) {
  if (!IntgRegisterLinearCandidate(ctx, e.Position(first), e.Position(last), kLetter, kModifier)) return false;
  IntgDecodeXF(ctx, fromStart);
  return true;
}

void Test(IntgDecodeContext& ctx, const IntgEdgeWindow& e) {
  const int32_t span = e.Width(-15, -2);
  if (span <= kLeastSpan) return;
  // The guard after a quiet zone at the window's start: narrow then wide before a first character, wide then narrow
  // (the end guard seen backwards) before a last one.
  const int32_t q1 = e.Width(-16, -15);
  if (q1 > kLeastQuiet && e.Width(-15, -12) < q1) {
    switch (Judge(e.Width(-15, -14), e.Width(-13, -12))) {
      case Guard::Unclear:
        return;
      case Guard::OuterWider:
        if (!Try(ctx, e, -2, -11, false)) return;
        break;
      case Guard::InnerWider:
        if (!Try(ctx, e, -11, -2, true)) return;
        break;
    }
  }
  const int32_t q2 = e.Width(-2, -1);
  if (q2 > kLeastQuiet && e.Width(-5, -2) < q2) {
    switch (Judge(e.Width(-3, -2), e.Width(-5, -4))) {
      case Guard::Unclear:
        return;
      case Guard::OuterWider:
        Try(ctx, e, -15, -6, false);
        break;
      case Guard::InnerWider:
        Try(ctx, e, -6, -15, true);
        break;
    }
  }
}

}  // namespace

void IntgScanXf(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kWindow, [&](const int16_t* p) { Test(ctx, IntgEdgeWindow::Forward(p)); });
}

void IntgInstallHexBar(IntgLinearScanWrappers& wrappers) { wrappers.xf = IntgScanXf; }

}  // namespace kestro
