/*
 * Samples scan lines across a quad and looks on each for the start and stop patterns that lead to
 * a PDF417 row. A Sweeper searches the first line of a sweep unguided, and after each line notes
 * where the patterns crossed the highest and lowest rows seen. Once those rows lie far enough
 * apart, their crossings predict the pattern edges on later lines. Edges, marks and result state
 * are shared through the context, so a line must be sampled before anything is predicted or
 * matched on it.
 */
#include "decoders/corvexa/stacked/pdf417/area/sweep.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/geometry/walkers.h"
#include "decoders/corvexa/lines/grey_requests.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/stacked/pdf417/pdf417.h"
#include "decoders/corvexa/stacked/pdf417/row.h"

namespace kestro::cvx_pdf417 {
namespace {

// Entries between the inner edge of one pattern and that of the other, in the narrowest symbol.
constexpr int kShortestRow = 3 * kCodewordElements;

bool Searching(const CorvexaContext& ctx) { return ctx.result.Is(CvxState::Nothing); }

void SampleEdges(CorvexaContext& ctx, Segment line) {
  CvxSampleLineDirect(ctx, line.start, line.end);
  CvxLineSamplesToEdges(ctx);
  CvxPdf417RowsClear(ctx);
  // A state left over from the line before would end a loop that tests Searching at once.
  ctx.result.state = CvxState::Nothing;
}

// The leading edge of a bar that lies at a predicted position, or 0.
int BarNear(const EdgeList& edges, int position) {
  constexpr int kReach = 3 * kCvxSubsamples / 2;
  if (edges.Count() < 2) return 0;
  const auto distance = [&](int entry) { return CvxAbs(edges[entry] - position); };
  // Leading edges are the odd entries, which leaves 0 free to mean no bar. Stopping at the first
  // bar whose successor is no nearer relies on edges in ascending order.
  int entry = 1;
  while (entry + 2 < edges.Count() && distance(entry + 2) < distance(entry)) entry += 2;
  return distance(entry) <= kReach ? entry : 0;
}

}  // namespace

void CvxPdf417ScanLine(CorvexaContext& ctx, Segment line) {
  SampleEdges(ctx, line);
  for (int entry = kCodewordElements; entry < ctx.line.edges.Count() && Searching(ctx); ++entry) {
    (entry % 2 == 0 ? CvxPdf417MatchStop : CvxPdf417MatchStart)(ctx, entry);
  }
  CvxPdf417ReadMarkedRows(ctx);
}

void Sweeper::CvxPdf417SweepArea(const Quad& quad, int lines) {
  // Three bands put the lines at 1/6, 3/6 and 5/6 of the way.
  for (int band = 0; band < lines && !ctx_.Stopped(); ++band) Scan(LineAcross(quad, 2 * band + 1, 2 * lines), band > 0);
}

void Sweeper::SweepDensely(const Quad& quad, int offset, int spacing) {
  const int steps = std::max(CvxHeading::Of(quad[3] - quad[0]).Major(), CvxHeading::Of(quad[2] - quad[1]).Major());
  for (int step = offset; step <= steps && !ctx_.Stopped(); step += spacing) {
    Scan(LineAcross(quad, step, steps), step > offset);
  }
}

void Sweeper::Scan(Segment line, bool guided) {
  if (guided && (KnowsPatternLines(start_) || KnowsPatternLines(stop_))) {
    SampleEdges(ctx_, line);
    if (ctx_.line.edges.Count() > kCodewordElements) CvxPdf417ReadRowBetween(Predict(start_), Predict(stop_));
  } else {
    CvxPdf417ScanLine(ctx_, line);
  }
  CvxPdf417TrackPatternExtremes();
}

void Sweeper::CvxPdf417TrackPatternExtremes() {
  const EdgeList& edges = ctx_.line.edges;
  const auto track = [&](Extremes& extremes, const LinePattern& pattern, int outer, int inner) {
    // Leaves before the entries are used: without a stop pattern, its outer entry would be -1.
    if (pattern.forwardsEdge == 0 || !pattern.row) return;
    // Kept as points, because positions hold only for the current line.
    const Crossing crossing{*pattern.row,
                            {CvxLinePosToPoint(ctx_, edges[outer]), CvxLinePosToPoint(ctx_, edges[inner])}};
    if (crossing.row < extremes.top.row) extremes.top = crossing;
    if (crossing.row > extremes.bottom.row) extremes.bottom = crossing;
  };
  const auto& [start, stop] = ctx_.pdf417.line;
  track(start_, start, start.forwardsEdge, start.forwardsEdge + kCodewordElements);
  track(stop_, stop, stop.forwardsEdge - 1, stop.forwardsEdge - 1 - kCodewordElements);  // without the last bar
}

bool Sweeper::KnowsPatternLines(const Extremes& extremes) const {
  // With 20 rows, sightings in rows 3 and 14 are enough, in 3 and 13 not. Before the first
  // sighting the difference is negative.
  return extremes.bottom.row - extremes.top.row > ctx_.pdf417.matrix.Rows() / 2;
}

std::optional<Sweeper::Prediction> Sweeper::Predict(const Extremes& extremes) const {
  if (!KnowsPatternLines(extremes)) return std::nullopt;
  const Segment& top = extremes.top.edges;
  const Segment& bottom = extremes.bottom.edges;
  const Prediction prediction{CvxCrossingOnScanLine(ctx_, top.start, bottom.start),
                              CvxCrossingOnScanLine(ctx_, top.end, bottom.end)};
  if (std::max(prediction.outer, prediction.inner) > ctx_.line.edges.Length()) return std::nullopt;
  return prediction;
}

void Sweeper::CvxPdf417ReadRowBetween(std::optional<Prediction> start, std::optional<Prediction> stop) {
  const EdgeList& edges = ctx_.line.edges;
  const auto widthOf = [&](const Prediction& pattern, int mark) {
    const int outer = BarNear(edges, pattern.outer);
    // Falls back on the predicted position when no outer bar is found, or when the one found is
    // the mark itself.
    return CvxAbs((outer != 0 && outer != mark ? edges[outer] : pattern.outer) - edges[mark]);
  };
  // A reference into the context, so that the loop below sees a mark set while matching.
  int& startMark = ctx_.pdf417.line.start.mark;
  startMark = start ? BarNear(edges, start->inner) : 0;
  if (startMark != 0) ctx_.pdf417.line.start.width = widthOf(*start, startMark);

  if (const int stopMark = stop ? BarNear(edges, stop->inner) : 0; stopMark != 0) {
    // Leaves room for the shortest row: a stop mark at entry 41 allows a start at 9, 11, 13 and
    // 15.
    for (int entry = kCodewordElements + 1; entry < stopMark - kShortestRow && startMark == 0; entry += 2) {
      CvxPdf417MatchStart(ctx_, entry);
    }
    CvxPdf417ReadRowBackward(ctx_, Side::Right, stopMark, widthOf(*stop, stopMark));
  } else if (startMark != 0) {
    for (int entry = startMark + kShortestRow; entry < edges.Count() && Searching(ctx_); entry += 2) {
      CvxPdf417MatchStart(ctx_, entry);
    }
  }
  CvxPdf417ReadMarkedRows(ctx_);
}

}  // namespace kestro::cvx_pdf417
