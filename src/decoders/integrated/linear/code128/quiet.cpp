#include <algorithm>
#include <array>

#include "decoders/integrated/core/locate/light_runs.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/track/symbol_extent.h"
#include "decoders/integrated/core/track/track_line.h"
#include "decoders/integrated/linear/code128/decode.h"

namespace kestro {
namespace {

// Raw samples of the quiet-zone samplers, 5 a module.
constexpr int kStartEdgeSample = 55;  // where the tracker line begins
constexpr int kShortGuardSamples = 10;
constexpr int kStopBarSample = 85;  // the stop's last bar begins
constexpr int kStopEndSample = 96;  // a run ending here or later is the light after the stop
constexpr int kAroundEdge = 2;      // the short variant's threshold: the five samples about the edge
constexpr int kQuietSamples = 25;
constexpr int kShortQuietSamples = 10;
constexpr int kSecondPassRows = 20;

IntgCode128Quiet Judge(const IntgCode128State& s, int length) {
  if (length >= kQuietSamples) return IntgCode128Quiet::Accepted;
  const bool shortAllowed =
      s.Option(code128_option::kShortFarQuietZonesBit) && s.tracker.lattice.maxPerColumn == kSecondPassRows;
  if (length >= kShortQuietSamples && shortAllowed) return IntgCode128Quiet::ShortAccepted;
  return IntgCode128Quiet::Rejected;
}

// The sampler's raw profile along the tracker's line.
std::span<int32_t> Sample(IntgScanTracker& sampler, const IntgScanTracker& tracker) {
  IntgTrackerCopyLine(sampler, tracker);
  IntgTrackerSampleProfile(sampler);
  return sampler.samples.first(static_cast<size_t>(sampler.sampleCount));
}

// Mean of the darkest and brightest sample about centre.
int32_t MidGrey(std::span<const int32_t> v, int centre) {
  const auto around = v.subspan(static_cast<size_t>(centre - kAroundEdge), 2 * kAroundEdge + 1);
  const auto [lo, hi] = std::minmax_element(around.begin(), around.end());
  return (*lo + *hi) / 2;
}

// Runs of samples at or above threshold, as (first, past the last) pairs.
std::span<const int32_t> LightRuns(std::span<int32_t> samples, std::span<int32_t> runs, int32_t threshold) {
  // The run finder writes its two sentinels just past the samples, into the buffer's spare room.
  const int end = IntgFindRunsAbove(samples.data(), runs.data(), static_cast<int>(samples.size()), threshold);
  return std::span<const int32_t>(runs).first(static_cast<size_t>(std::max(end, 0)));
}

}  // namespace

IntgCode128Quiet IntgCode128QuietBefore(IntgCode128State& s) {
  const auto v = Sample(s.startSampler, s.tracker);
  const int32_t threshold = s.ShortVariant() ? MidGrey(v, kStartEdgeSample) : v[kStartEdgeSample];
  const auto runs = LightRuns(v, s.startBuffers.runs, threshold);
  const int before = s.ShortVariant() ? kStartEdgeSample - kShortGuardSamples : kStartEdgeSample;
  int lightStart = -1;
  for (size_t i = 0; i + 1 < runs.size(); i += 2) {
    if (runs[i] < before) lightStart = runs[i];
  }
  if (lightStart < 0) return IntgCode128Quiet::Rejected;
  return Judge(s, kStartEdgeSample - lightStart);
}

IntgCode128Quiet IntgCode128QuietAfter(IntgCode128State& s) {
  const auto v = Sample(s.stopSampler, s.tracker);
  const int32_t threshold = s.ShortVariant() ? MidGrey(v, kStopBarSample) : v[kStopBarSample];
  const auto runs = LightRuns(v, s.stopBuffers.runs, threshold);
  for (size_t i = 0; i + 1 < runs.size(); i += 2) {
    // The run finder's own sentinel run lies past the samples and measures nothing.
    if (runs[i] >= static_cast<int32_t>(v.size())) break;
    if (runs[i + 1] >= kStopEndSample) return Judge(s, runs[i + 1] - runs[i]);
  }
  return IntgCode128Quiet::Rejected;
}

namespace {

constexpr float kEndPatternReach = 5.0f / 11;  // of a cell: how far an end pattern's last bar reaches beyond it
constexpr float kFoundRegionMargin = 0.5625f;

bool Recorded(const IntgTrackCell& cell) { return cell.state != kIntgCellUnvisited && cell.state != kIntgCellBorder; }

bool OutsideFrame(const ImageDescriptor& image, IntgPointF p) {
  if (p.x < 1 || p.x >= static_cast<float>(image.width - 1)) return true;
  return image.checkRows && (p.y < 1 || p.y >= static_cast<float>(image.height - 1));
}

}  // namespace

bool IntgCode128MarkCutSymbol(IntgCode128State& s) {
  IntgDecodeContext& ctx = *s.ctx;
  IntgTrackLattice& lattice = s.Lattice();
  const bool fromStop = s.mode == IntgCode128Mode::FromStop;
  // The far end of the reading, and the way towards the initial column.
  const int farEnd = fromStop ? kIntgCode128FirstColumn : kIntgCode128LastColumn;
  const int inwards = fromStop ? 1 : -1;
  int withCell = 0, outside = 0;
  for (int row = 0; row < kIntgCode128Rows; ++row) {
    for (int col = farEnd; col >= kIntgCode128FirstColumn && col <= kIntgCode128LastColumn; col += inwards) {
      const IntgTrackCell& cell = lattice.At(row, col);
      if (!Recorded(cell)) continue;
      const bool endPattern =
          cell.value >= code128::kStartA || (s.ShortVariant() && col == kIntgCode128ShortCheckColumn);
      const float reach = endPattern ? kEndPatternReach : 1.0f;
      const IntgPointF extent = TrackLineVector(cell.line);
      // Beyond the cell, away from the initial column.
      const IntgPointF p = fromStop ? TrackPointDifference(cell.line.start, TrackPointScaled(extent, reach))
                                    : TrackPointSum(cell.line.end, TrackPointScaled(extent, reach));
      ++withCell;
      if (OutsideFrame(ctx.image, p)) ++outside;
      break;
    }
  }
  if (2 * outside <= withCell) return false;
  const int32_t initialHits = s.columnCounts[static_cast<size_t>(s.initialColumn - 1)];
  for (int col = farEnd; col >= kIntgCode128FirstColumn && col <= kIntgCode128LastColumn; col += inwards) {
    if (s.columnCounts[static_cast<size_t>(col - 1)] <= initialHits / 4) continue;
    for (int row = 0; row < kIntgCode128Rows; ++row) {
      const IntgTrackCell& cell = lattice.At(row, col);
      if (!Recorded(cell)) continue;
      IntgScanSegment search;
      const IntgPointF centre = TrackPointScaled(TrackPointSum(cell.line.start, cell.line.end), 0.5f);
      if (s.codablockMode) ctx.quad[0] = s.codablock.stack.savedCorner;
      if (!IntgMapModuleToImage2(search, centre, ctx)) return false;
      IntgGrowQuad(ctx, kFoundRegionMargin);
      IntgAddFoundRegion(ctx, 1);
      return true;
    }
    return false;
  }
  return false;
}

}  // namespace kestro
