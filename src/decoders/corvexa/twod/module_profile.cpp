// Six rows across the bars are aligned edge by edge, which tells how the bars run; the profile then takes the darkest
// grey along each of them.
#include <vector>

#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/core/requests.h"
#include "decoders/corvexa/geometry/bounds.h"
#include "decoders/corvexa/geometry/walkers.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/twod/bar_pairs.h"

namespace kestro {
namespace {

constexpr int kRowBits = 4;
constexpr int kRows = 6;

// The edges along one row, between its two ends, which have kRowBits fraction bits.
struct CvxRowSamples {
  CvxPoint start;
  CvxPoint end;
  int total = 0;           // 1/16 sample
  std::vector<int> edges;  // likewise
};
using Rows = std::array<CvxRowSamples, kRows>;

CvxPoint CvxEdgePointOnLine(const CvxRowSamples& row, int edge) {
  return CvxPointLerp(row.start, row.end, row.edges[edge], row.total);
}

int CvxEdgeOffsetOnLine(const CvxRowSamples& row, CvxPoint point) {
  const CvxPoint extent = row.end - row.start;
  const CvxPoint offset = point - row.start;
  return CvxAbs(extent.x) > CvxAbs(extent.y) ? CvxMulDiv(row.total, offset.x, extent.x)
                                             : CvxMulDiv(row.total, offset.y, extent.y);
}

// The band of the bars from border to border: its top runs from corner 0 to 1 and its bottom from 3 to 2.
std::optional<Quad> FindBand(const CorvexaContext& ctx, CvxSide a, CvxSide b) {
  constexpr int kMinWidth = 51;
  constexpr int kMargin = 2;
  if (CvxAbs(CvxTurnBetween(b.angle, a.angle) - kCvxHalfTurn) <= kCvxQuarterTurn) std::swap(a.start, a.end);
  if (a.end.y < a.start.y) {
    std::swap(a.start, a.end);
    std::swap(b.start, b.end);
  }
  if (b.start.x < a.start.x) std::swap(a, b);
  CvxSegmentExtend(a.start, a.end, -1, 8, -1);
  CvxSegmentExtend(b.start, b.end, -1, 8, -1);
  const int width = std::min(CvxHeading::Of(b.start - a.start).Major(), CvxHeading::Of(b.end - a.end).Major());
  if (width < kMinWidth) return std::nullopt;

  const auto top = [&](int at) { return CvxPointLerp(a.start, b.start, at, width); };
  const auto bottom = [&](int at) { return CvxPointLerp(a.end, b.end, at, width); };
  const auto inside = [&](int at) {
    return CvxInImageMargin(ctx, top(at), kMargin) && CvxInImageMargin(ctx, bottom(at), kMargin);
  };
  const auto farthest = [&](int at, int step) {
    for (; step != 0; step /= 2) {
      while (inside(at + step)) at += step;
    }
    return at;
  };
  const int left = farthest(0, -width);
  const int right = farthest(width, width);
  return Quad{top(left), top(right), bottom(right), bottom(left)};
}

// Where the greys pass the mean of two neighbouring extremes, in 1/16 sample.
int CrossingBetween(std::span<const uint8_t> greys, int from, int to) {
  const int twiceLevel = greys[from] + greys[to];
  const int sense = greys[to] > greys[from] ? 1 : -1;
  int at = from;
  while (sense * (2 * greys[at + 1] - twiceLevel) < 0) ++at;
  return at * kCvxSubsamples + CvxMulDiv(kCvxSubsamples, twiceLevel - 2 * greys[at], 2 * (greys[at + 1] - greys[at]));
}

std::vector<int> FindEdges(std::span<const uint8_t> greys) {
  constexpr int kHysteresis = 8;
  std::vector<int> edges;
  std::optional<int> confirmed;  // the last extreme
  int extreme = 0;
  int sense = 1;
  for (int at = 1; at < static_cast<int>(greys.size()); ++at) {
    const int beyond = sense * (greys[at] - greys[extreme]);
    if (beyond > 0) extreme = at;
    if (beyond >= -kHysteresis) continue;
    if (confirmed) edges.push_back(CrossingBetween(greys, *confirmed, extreme));
    confirmed = std::exchange(extreme, at);
    sense = -sense;
  }
  if (confirmed) edges.push_back(CrossingBetween(greys, *confirmed, extreme));
  return edges;
}

CvxRowSamples SampleRow(CorvexaContext& ctx, const Quad& band, int row) {
  const CvxPoint start = CvxPointLerp(band[0], band[3], row, kRows - 1);
  const CvxPoint end = CvxPointLerp(band[1], band[2], row, kRows - 1);
  CvxSampleLinePixels(ctx, start, end);
  const auto greys = ctx.line.samples.Grey();
  return {start << kRowBits, end << kRowBits, (ctx.line.samples.count - 1) * kCvxSubsamples, FindEdges(greys)};
}

// Drops edges until every one left has a partner of the same index in the row above, and so in all rows above.
void AlignWithRowsAbove(Rows& rows, int row) {
  constexpr int kMaxShift = kCvxSubsamples * 3 / 2;
  const std::vector<int>& upper = rows[row - 1].edges;
  std::vector<int>& lower = rows[row].edges;
  size_t at = 0;
  while (at < upper.size() && at < lower.size()) {
    const bool upperIsEarlier = upper[at] < lower[at];
    const std::vector<int>& earlier = upperIsEarlier ? upper : lower;
    const int later = std::max(upper[at], lower[at]);
    const int shift = later - earlier[at];
    const bool nextFitsBetter = at + 1 < earlier.size() && CvxAbs(earlier[at + 1] - later) < shift;
    if (!nextFitsBetter && shift <= kMaxShift) {
      ++at;
    } else if (upperIsEarlier == nextFitsBetter) {
      for (int above = 0; above < row; ++above) rows[above].edges.erase(rows[above].edges.begin() + at);
    } else {
      lower.erase(lower.begin() + at);
    }
  }
  for (int aligned = 0; aligned <= row; ++aligned) rows[aligned].edges.resize(at);
}

// The outer rows may graze the ends of the bars, so their outermost edges are taken from the lines that the inner
// rows give.
bool RefitOuterEdges(Rows& rows) {
  const int last = static_cast<int>(rows[0].edges.size()) - 1;
  for (const int edge : {0, last}) {
    const CvxPoint upper = CvxEdgePointOnLine(rows[1], edge);
    const CvxPoint lower = CvxEdgePointOnLine(rows[kRows - 2], edge);
    for (CvxRowSamples* row : {&rows.front(), &rows.back()}) {
      const int offset = CvxEdgeOffsetOnLine(*row, CvxIntersectLines(upper, lower, row->start, row->end).point);
      if (offset < 0 || offset > row->total) return false;
      row->edges[edge] = edge == last ? (row->edges[edge] + offset) / 2 : offset;
    }
  }
  return true;
}

// Leaves a few edges, well apart, and adds the ends of the rows.
void ThinOut(CvxRowSamples& top, CvxRowSamples& bottom) {
  // An edge that stays lies at least a sixteenth of the row beyond the edge two before it, and a sixty-fourth beyond
  // the one before.
  constexpr int kPartsToSecondBefore = 16;
  constexpr int kPartsToNextBefore = 64;
  for (CvxRowSamples* row : {&top, &bottom}) row->edges.insert(row->edges.begin(), 0);
  const std::vector<int>& edges = top.edges;
  for (size_t at = 2; at < edges.size();) {
    if (edges[at] - edges[at - 2] >= top.total / kPartsToSecondBefore &&
        edges[at] - edges[at - 1] >= top.total / kPartsToNextBefore) {
      ++at;
      continue;
    }
    for (CvxRowSamples* row : {&top, &bottom}) row->edges.erase(row->edges.begin() + at);
  }
  for (CvxRowSamples* row : {&top, &bottom}) row->edges.push_back(row->total);
}

uint8_t CvxMinAlongSegment(const CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  constexpr int kSteps = 16;
  int darkest = CvxGreyBicubic(ctx, from);
  CvxDda dda = CvxDdaInit(from, to);
  for (int step = 0; step < kSteps; ++step) {
    CvxDdaStepDiv(dda, kSteps);
    darkest = std::min(darkest, CvxGreyBicubic(ctx, dda.at));
  }
  return static_cast<uint8_t>(std::clamp(darkest >> kCvxGreyBits, 0, 255));
}

// One sample for each pixel of the top row.
Bytes CondenseBars(CorvexaContext& ctx, const CvxRowSamples& top, const CvxRowSamples& bottom) {
  const CvxRestore bits(ctx.frame.fractionBits, kRowBits);
  Bytes profile{CvxMinAlongSegment(ctx, top.start, bottom.start)};
  for (int edge = 0; edge + 1 < static_cast<int>(top.edges.size()); ++edge) {
    const int samples = top.edges[edge + 1] / kCvxSubsamples - top.edges[edge] / kCvxSubsamples;
    for (int sample = 1; sample <= samples; ++sample) {
      const auto on = [&](const CvxRowSamples& row) {
        return CvxPointLerp(CvxEdgePointOnLine(row, edge), CvxEdgePointOnLine(row, edge + 1), sample, samples);
      };
      profile.push_back(CvxMinAlongSegment(ctx, on(top), on(bottom)));
    }
  }
  return profile;
}

}  // namespace

void CvxReadModuleProfile(CorvexaContext& ctx, CvxSide a, CvxSide b) {
  constexpr size_t kMinAlignedEdges = 7;
  constexpr size_t kMinGuides = 5;
  const auto band = FindBand(ctx, a, b);
  if (!band) return;
  Rows rows;
  for (int row = 0; row < kRows; ++row) rows[row] = SampleRow(ctx, *band, row);
  for (int row = 1; row < kRows; ++row) AlignWithRowsAbove(rows, row);
  if (rows[0].edges.size() < kMinAlignedEdges || !RefitOuterEdges(rows)) return;
  ThinOut(rows.front(), rows.back());
  if (rows[0].edges.size() < kMinGuides) return;

  const Bytes profile = CondenseBars(ctx, rows.front(), rows.back());
  ctx.line.start = CvxPointDivRound((*band)[0] + (*band)[3], 2);
  ctx.line.end = CvxPointDivRound((*band)[1] + (*band)[2], 2);
  CvxAllowances& allowances = ctx.perImage.allowances;
  --allowances.moduleProfiles;
  // The rows of a stacked symbol have run together in the profile.
  const CvxRestore pdf417(allowances.pdf417Areas, 0);
  const CvxRestore microPdf(allowances.microPdfSweeps, 0);
  CvxDecode(ctx, CvxLineSamples::Of(profile, ctx.image.darkOnLight));
}

}  // namespace kestro
