#include "decoders/corvexa/twod/qr_sweep.h"

#include <array>

#include "decoders/corvexa/lines/extraction.h"
#include "decoders/corvexa/twod/candidate.h"
#include "decoders/symbology/qr/structure.h"

namespace kestro {
namespace {

constexpr CvxPoint PointOnLine(bool horizontal, int line, int along) {
  return horizontal ? CvxPoint{along, line} : CvxPoint{line, along};
}

// A stretch of a row or column, in pixels.
struct CvxSweepLine {
  int start = 0;
  int length = 0;
};

// What a grid line has of the region, with a cell to spare at both ends.
std::optional<CvxSweepLine> MarkedStretch(const CvxGrid& region, bool horizontal, int line) {
  std::optional<int> first;
  int last = 0;
  for (int along = 0;; ++along) {
    const CvxPoint cell = PointOnLine(horizontal, line, along);
    if (!region.Contains(cell.x, cell.y)) break;
    if (region.At(cell.x, cell.y) == 0) continue;
    first = first.value_or(along);
    last = along;
  }
  if (!first) return std::nullopt;
  return CvxSweepLine{(*first - 1) * kCvxCell, (last - *first + 2) * kCvxCell};
}

// Between the two nearest grid lines, and inside the image.
CvxSweepLine CvxSweepLineAt(const CorvexaContext& ctx, bool horizontal, int position) {
  const int size = horizontal ? ctx.View().width : ctx.View().height;
  const auto stretch = [&](int line) {
    return MarkedStretch(ctx.regions.region, horizontal, line).value_or(CvxSweepLine{size / 2, 0});
  };
  const CvxSweepLine before = stretch(position / kCvxCell);
  const CvxSweepLine after = stretch(position / kCvxCell + 1);
  const auto between = [=](int a, int b) { return a + (b - a) * (position % kCvxCell) / kCvxCell; };
  const int start = std::max(between(before.start, after.start), 0);
  return {start, std::min(between(before.length, after.length), size - 1 - start)};
}

// A line through the middle of a finder crosses five elements of 1, 1, 3, 1 and 1 modules.
constexpr int kFinderElements = 5;

// Pairs of neighbouring elements, which ink spread does not change, measure 2, 4, 4 and 2 modules, each to within
// half a module.
bool IsFinderSection(const EdgeList& edges, int first) {
  constexpr std::array kPairModules = {2, 4, 4, 2};
  const int total = edges.Width(first, kFinderElements);
  const auto halfModules = [&](int count) { return (count * total + qr::kFinderSize) / (2 * qr::kFinderSize); };
  for (int pair = 0; pair < std::ssize(kPairModules); ++pair) {
    const int width = edges.Width(first + pair, 2);
    const int modules = kPairModules[pair];
    if (width < halfModules(2 * modules - 1) || width > halfModules(2 * modules + 1)) return false;
  }
  return true;
}

// The bit image can change class a pixel or two away from where the greys cross the threshold.
void TraceAtEdge(CorvexaContext& ctx, CvxPoint edge, CvxPoint step, bool intoDark) {
  const int classBefore = intoDark == ctx.image.darkOnLight ? 0 : 1;
  for (int offset = -2; offset < 2; ++offset) {
    const CvxPoint before = edge + step * offset;
    const CvxPoint after = before + step;
    if (CvxBitAt(ctx, before.x, before.y) == classBefore && CvxBitAt(ctx, after.x, after.y) == 1 - classBefore) {
      return CvxTraceCandidate(ctx, CvxCrossing::Of(before, classBefore, after), CvxSeedKind::QrFinder);
    }
  }
}

void SearchLine(CorvexaContext& ctx, bool horizontal, int position) {
  const auto [start, length] = CvxSweepLineAt(ctx, horizontal, position);
  const CvxPoint from = PointOnLine(horizontal, position, start);
  const CvxPoint step = PointOnLine(horizontal, 0, 1);
  (horizontal ? CvxRowThresholdEdges : CvxColumnThresholdEdges)(ctx, from, length);

  // Collected first, because a candidate scans lines of its own.
  struct Hit {
    CvxPoint edge;
    bool intoDark;
  };
  StaticVector<Hit, 32> hits;
  const EdgeList& edges = ctx.line.edges;
  for (int last = kFinderElements; last < edges.Count(); ++last) {
    if (!IsFinderSection(edges, last - kFinderElements)) continue;
    hits.Push({from + step * CvxDivRound(edges[last], kCvxSubsamples), last % 2 != 0});
  }
  for (const Hit& hit : hits) {
    if (CvxNothingRead(ctx)) TraceAtEdge(ctx, hit.edge, step, hit.intoDark);
  }
}

}  // namespace

CvxQrSweep::CvxQrSweep(const CorvexaContext& ctx) : active_(ctx.menu.On(MenuTag::QrOn) && ctx.qrSweepAllowance != 0) {
  if (!active_) return;
  const CvxGrid& region = ctx.regions.region;
  const auto extent = [&](bool horizontal) {
    int first = 0;
    int last = (horizontal ? region.Rows() : region.Columns()) - 1;
    while (last > 0 && !MarkedStretch(region, horizontal, last)) --last;
    while (first < last && !MarkedStretch(region, horizontal, first)) ++first;
    return std::pair(first * kCvxCell, last * kCvxCell);
  };
  const auto [top, bottom] = extent(true);
  const auto [left, right] = extent(false);
  fronts_ = {{{true, top, +1}, {false, right, -1}, {true, bottom, -1}, {false, left, +1}}};
}

void CvxQrSweep::Step(CorvexaContext& ctx) {
  constexpr int kSpacing = 3;  // pixels
  Front& front = fronts_[stepsMade_ % 4];
  const Front& opposite = fronts_[(stepsMade_ + 2) % 4];
  ++stepsMade_;
  if (front.sense * (opposite.position - front.position) <= kSpacing) return;
  front.position += kSpacing * front.sense;
  SearchLine(ctx, front.horizontal, front.position);
}

}  // namespace kestro
