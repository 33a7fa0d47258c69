// The PDF417 row finders: the start pattern (8 1 1 1 1 1 1 3 modules) and the stop pattern (7 1 1 3 1 1 1 2 1) on a
// scan line, tested as sums of neighbouring elements against the pattern's total width.
#include <array>
#include <cstdlib>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"
#include "decoders/integrated/stacked/pdf417/codeword_table.h"
#include "decoders/integrated/stacked/pdf417/pdf417.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'L';
constexpr uint8_t kEdgeListModifier = 0;
constexpr uint8_t kPeakListModifier = 2;
constexpr int32_t kLeastFirstPair = 9;  // samples: a narrower start bar pair is never matched
constexpr int32_t kPairScale = 68;      // 4 x 17: windows in quarter modules of a 17-module total
constexpr int32_t kLeastPeakSpan = 10;  // line positions

struct Window {
  int32_t low;
  int32_t high;
};

// Bounds of each bar-space pair in quarter modules: sums 9, 2, 2, 2, 2, 2, 4 and 8, 2, 4, 4, 2, 2, 3, 3 modules.
constexpr std::array<Window, 7> kStartWindows{{{33, 39}, {5, 11}, {5, 11}, {5, 11}, {5, 11}, {5, 11}, {13, 19}}};
constexpr std::array<Window, 8> kStopWindows{
    {{29, 35}, {5, 11}, {13, 19}, {13, 19}, {5, 11}, {5, 11}, {9, 15}, {9, 26}}};

constexpr int kStartEdges = 9, kStopEdges = 10;
constexpr int kStartWindow = 10, kStopWindowForward = 11, kStopWindowBackward = 12;
constexpr int kTotalEdge = 8;         // the pattern's total is taken over its first eight elements
constexpr int kForwardFirstEdge = 9;  // entries back from the walking position

using Edges = std::array<int32_t, kStopEdges>;

// Fine peaks lie in quarter samples; a pattern found among them starts a few samples before its first peak.
constexpr int kPeakQuarterShift = 2;
constexpr int32_t kPeakLead = 3;

bool PairFits(int32_t pair, int32_t total, const Window& w) {
  const auto scaled = static_cast<int16_t>(kPairScale * pair);
  return scaled >= w.low * total && scaled <= w.high * total;
}

// e holds the pattern's edges in reading order, differences taken along it.
template <size_t kPairs>
bool Matches(const Edges& e, const std::array<Window, kPairs>& windows) {
  const auto total = static_cast<int16_t>(e[kTotalEdge] - e[0]);
  const auto first = static_cast<int16_t>(e[2] - e[0]);
  if (first < kLeastFirstPair) return false;
  for (size_t k = 0; k < kPairs; ++k) {
    if (!PairFits(static_cast<int16_t>(e[k + 2] - e[k]), total, windows[k])) return false;
  }
  return true;
}

void Found(IntgDecodeContext& ctx, int32_t first, int32_t last, uint8_t modifier, bool startPattern) {
  if (!IntgRegisterLinearCandidate(ctx, first, last, kLetter, modifier)) return;
  if (IntgEngineSettings()[IntgSetting::RegisterOnly] == 0) IntgDecodePdf417(ctx, startPattern);
}

void Test(const int16_t* p, IntgDecodeContext& ctx, bool startPattern, bool forward) {
  Edges e{};
  const int edges = startPattern ? kStartEdges : kStopEdges;
  for (int k = 0; k < edges; ++k) {
    // Forward the pattern ends at the walking position; backward it begins two entries before it.
    const int32_t v = forward ? p[k - kForwardFirstEdge] : p[-2 - k];
    e[static_cast<size_t>(k)] = forward ? v : -v;
  }
  const bool match = startPattern ? Matches(e, kStartWindows) : Matches(e, kStopWindows);
  if (!match) return;
  const int32_t sign = forward ? 1 : -1;
  Found(ctx, sign * e[0], sign * e[kTotalEdge], kEdgeListModifier, startPattern);
}

int32_t SegmentBase(const IntgDecodeContext& ctx) {
  return ctx.line.direction == IntgLineDirection::Horizontal ? ctx.segment.start.x : ctx.segment.start.y;
}

bool Straight(const IntgDecodeContext& ctx) {
  return ctx.line.direction == IntgLineDirection::Horizontal || ctx.line.direction == IntgLineDirection::Vertical;
}

void FoundInPeaks(IntgDecodeContext& ctx, int32_t first, int32_t last, bool startPattern) {
  if (std::abs(last - first) < kLeastPeakSpan) return;
  Found(ctx, first, last, kPeakListModifier, startPattern);
}

}  // namespace

void IntgFindPdf417Start(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx, bool startPattern) {
  // The stop pattern's closing bar lies one pair further on: its walk starts two entries earlier.
  const int lead = startPattern ? 0 : 2;
  const int window = startPattern ? kStartWindow : kStopWindowForward;
  IntgWalkEdges(edgesEnd, pairs, window, [&](const int16_t* p) { Test(p - lead, ctx, startPattern, true); });
}

void IntgFindPdf417Stop(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx, bool startPattern) {
  const int window = startPattern ? kStartWindow : kStopWindowBackward;
  IntgWalkEdges(edgesEnd, pairs, window, [&](const int16_t* p) { Test(p, ctx, startPattern, false); });
}

void IntgFindPdf417StopInPeaks(std::span<const IntgFinePeak> peaks, int32_t threshold, int direction,
                               IntgDecodeContext& ctx) {
  if (!Straight(ctx) || peaks.size() < kStopEdges) return;
  // The first nine peaks as they come, the tenth the next one at least half as strong as the threshold.
  constexpr size_t kLast = kStopEdges - 1;
  Edges pos{};
  Edges strength{};
  for (size_t i = 0; i < kLast; ++i) {
    pos[i] = std::abs(peaks[i].index);
    strength[i] = std::abs(peaks[i].value);
  }
  size_t tenth = kLast;
  while (tenth < peaks.size() && std::abs(peaks[tenth].value) < threshold / 2) ++tenth;
  if (tenth == peaks.size()) return;
  pos[kLast] = std::abs(peaks[tenth].index);
  strength[kLast] = std::abs(peaks[tenth].value);
  std::array<int32_t, kLast> w{};
  for (size_t i = 0; i < kLast; ++i) w[i] = pos[i + 1] - pos[i];
  bool strong = false;
  for (const size_t i : {0, 1, 2, 5, 6, 8, 9}) strong = strong || strength[i] > threshold;
  // The stop pattern read from its end: 1 2 1 1 1 3 1 1 7.
  const bool shape = w[8] / 2 >= w[0] && w[8] / 2 >= w[2] && w[8] / 2 >= w[4] && w[8] / 2 >= w[6] && w[5] >= w[3] &&
                     w[5] >= w[7] && w[1] >= w[3] && w[1] >= w[7];
  if (!strong || !shape) return;
  const int32_t base = SegmentBase(ctx);
  const int32_t span = direction * ((pos[kLast] - pos[1]) >> kPeakQuarterShift);
  const int32_t offset = direction * ((pos[1] >> kPeakQuarterShift) + kPeakLead);
  FoundInPeaks(ctx, base + offset + span, base + offset, false);
}

void IntgFindPdf417StartInPeaks(std::span<const IntgFinePeak> peaks, int32_t threshold, int direction,
                                IntgDecodeContext& ctx) {
  if (!Straight(ctx) || peaks.empty() || std::abs(peaks[0].value) <= threshold) return;
  size_t next = 1;
  while (next < peaks.size() && std::abs(peaks[next].value) < threshold / 2) ++next;
  // The first peak, then the next at least half as strong as the threshold and the seven after it.
  constexpr size_t kLast = kStartEdges - 1;
  if (next + kLast - 1 >= peaks.size()) return;
  std::array<int32_t, kStartEdges> pos{};
  std::array<int32_t, kStartEdges> strength{};
  pos[0] = std::abs(peaks[0].index);
  strength[0] = std::abs(peaks[0].value);
  for (size_t i = 1; i <= kLast; ++i) {
    pos[i] = std::abs(peaks[next + i - 1].index);
    strength[i] = std::abs(peaks[next + i - 1].value);
  }
  std::array<int32_t, kLast> w{};
  for (size_t i = 0; i < kLast; ++i) w[i] = pos[i + 1] - pos[i];
  const bool strong = strength[8] > threshold || strength[1] > threshold || strength[7] > threshold;
  // The start pattern: 8 1 1 1 1 1 1 3.
  const bool shape =
      w[0] / 2 >= w[2] && w[0] / 2 >= w[4] && w[0] / 2 >= w[6] && w[7] >= w[1] && w[7] >= w[3] && w[7] >= w[5];
  if (!strong || !shape) return;
  const int32_t base = SegmentBase(ctx);
  const int32_t offset = direction * ((pos[0] >> kPeakQuarterShift) + kPeakLead);
  const int32_t span = direction * ((pos[kLast] - pos[0]) >> kPeakQuarterShift);
  FoundInPeaks(ctx, base + offset, base + offset + span, true);
}

void IntgInstallPdf417() {
  IntgLinearScanWrappers& wrappers = IntgLinearScanners();
  wrappers.pdf417Start = IntgFindPdf417Start;
  wrappers.pdf417Stop = IntgFindPdf417Stop;
  IntgEntries().pdf417FinePeaks = {IntgFindPdf417StopInPeaks, IntgFindPdf417StartInPeaks};
  IntgPdfPrepareTables();
}

}  // namespace kestro
