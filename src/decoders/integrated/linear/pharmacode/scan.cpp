// The scan wrapper: the last bars before a quiet zone, at most eight of them, bars of one or two widths between
// spaces of one. Only rows, or only columns, are looked at, as the settings choose.
#include <algorithm>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/pharmacode/pharmacode.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'X';
constexpr uint8_t kModifier = '1';
constexpr int kMostTestedBars = 8;

struct Widths {
  int32_t least = INT32_MAX;
  int32_t most = 0;
  int32_t sum = 0;
  void Add(int32_t w) {
    least = std::min(least, w);
    most = std::max(most, w);
    sum += w;
  }
};

// The b bars ending at -2, the spaces between them and the quiet zone after them.
bool Fits(const IntgEdgeWindow& e, int b) {
  if (e.Width(-(2 * b + 1), -1) < 6 * b + 8) return false;
  Widths spaces;
  for (int k = 1; k < b; ++k) spaces.Add(e.Width(-(2 * k + 2), -(2 * k + 1)));
  if (b > 1 && spaces.most > 2 * spaces.least) return false;
  const int32_t mean = b > 1 ? 256 * spaces.sum / (b - 1) : 0;  // 1/256
  if (e.Width(-2, -1) < (3 * mean + 255) >> 8) return false;
  Widths bars;
  for (int k = 0; k < b; ++k) bars.Add(e.Width(-(2 * k + 3), -(2 * k + 2)));
  return mean <= 1024 * bars.least && 3 * mean >= 256 * bars.most;
}

}  // namespace

void IntgScanX1(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx) {
  const IntgSettings& settings = IntgEngineSettings();
  const IntgLineDirection wanted =
      settings.On(IntgSetting::X1VerticalLines) ? IntgLineDirection::Vertical : IntgLineDirection::Horizontal;
  if (ctx.line.direction != wanted) return;
  const int b = std::clamp(settings[IntgSetting::X1MinBars], 1, kMostTestedBars);
  const int window = 2 * b + 2;
  IntgWalkEdges(edgesEnd, pairs, window, [&](const int16_t* p) {
    const auto e = IntgEdgeWindow::Forward(p);
    if (!Fits(e, b)) return;
    if (!IntgRegisterLinearCandidate(ctx, e.Position(-2), e.Position(-(2 * b + 1)), kLetter, kModifier)) return;
    if (settings[IntgSetting::RegisterOnly] == 0) IntgDecodeX1(ctx);
  });
}

void IntgInstallPharmacode(IntgLinearScanWrappers& wrappers) { wrappers.x1 = IntgScanX1; }

}  // namespace kestro
