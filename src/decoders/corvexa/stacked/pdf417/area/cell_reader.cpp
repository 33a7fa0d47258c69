/*
 * Turns a short line in the image into one codeword. Callers hold a pair of walkers on the two
 * ends of a codeword; a read lengthens the line between them a little, picks the edges that best
 * bound a codeword, and moves the ends onto those edges. The functions that retry differ in what
 * satisfies them, and the pair carries the corrected place on to the next read.
 */
#include "decoders/corvexa/stacked/pdf417/area/cell_reader.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/lines/extraction.h"
#include "decoders/corvexa/lines/sampling.h"

namespace kestro::cvx_pdf417 {
namespace {

constexpr int kMaxTries = 5;

// The entries of the bars that begin this codeword and the next, on a line with a module to spare at each end.
CvxSpan FindBoundaries(const EdgeList& edges) {
  // With 17 modules to a codeword, a line of length 190 gives a module of 10. The first bar should
  // then begin near 10: entries at 2 and 13 choose 13, which is 3 away and not 8.
  const int module = edges.Length() / (kCodewordModules + 2);
  int first = 1;
  while (first < edges.Count() - 2 && edges[first + 2] - module < module - edges[first]) first += 2;
  const int expected = edges[first] + kCodewordModules * module;
  // The largest odd index, as bars begin at odd entries: 11 for 12 entries, 9 for 11. Stepping by
  // two keeps to bars.
  int last = (edges.Count() - 2) | 1;
  while (last > first + 1 && expected - edges[last - 2] < edges[last] - expected) last -= 2;
  return {first, last};
}

template <typename Satisfies>
Codeword ReadAround(CorvexaContext& ctx, WalkerPair& pair, CvxPoint shift, int tries, Satisfies satisfies) {
  pair.MoveTo(pair.Where() + shift);
  Codeword codeword = CvxPdf417ReadPair(ctx, pair);
  WalkerPair above = pair;
  WalkerPair below = pair;
  // The first read counts as a try, so 5 tries allow 4 retries: up, down, further up, further
  // down. Both copies were taken after the first read and start from the edges that it found.
  for (int retry = 1; retry < std::min(tries, kMaxTries) && !satisfies(codeword); ++retry) {
    const bool upwards = retry % 2 != 0;
    WalkerPair& moving = upwards ? above : below;
    moving.Walk(upwards ? -kRetrySteps : kRetrySteps);
    codeword = CvxPdf417ReadPair(ctx, moving);
    pair = moving;
  }
  return codeword;
}

}  // namespace

WalkerPair WalkerPair::Across(Segment where) { return Between(where, where + CvxPointPerp(where.Vector())); }

WalkerPair WalkerPair::Between(Segment from, Segment to) {
  return {CvxWalkInit(from.start, to.start), CvxWalkInit(from.end, to.end)};
}

// Changes only the positions. The walkers keep their heading, so a pair can be set on another
// codeword and still walk down the symbol.
void WalkerPair::MoveTo(Segment where) {
  start.at = where.start;
  end.at = where.end;
}

void WalkerPair::Walk(int steps) {
  for (CvxLineWalker* walker : {&start, &end}) (steps < 0 ? CvxWalkRetreat : CvxWalkAdvance)(*walker, CvxAbs(steps));
}

Codeword CvxPdf417ReadBetween(CorvexaContext& ctx, Segment& where) {
  constexpr int kMarginShift = 4;  // a sixteenth: about one module
  Segment line = where;
  CvxSegmentGrow(line.start, line.end, kMarginShift);
  CvxLineEdgesPeaks(ctx, line.start, line.end);
  const EdgeList& edges = ctx.line.edges;
  if (edges.Count() < 2) return kUnreadable;
  const CvxSpan span = FindBoundaries(edges);
  where = {CvxLinePosToPoint(ctx, edges[span.start]), CvxLinePosToPoint(ctx, edges[span.end])};
  return span.Elements() == kCodewordElements ? ReadPattern({edges, span.start}) : kUnreadable;
}

Codeword CvxPdf417ReadPair(CorvexaContext& ctx, WalkerPair& pair) {
  Segment where = pair.Where();
  const Codeword codeword = CvxPdf417ReadBetween(ctx, where);
  pair.MoveTo(where);
  return codeword;
}

Codeword CvxPdf417ReadPairShifted(CorvexaContext& ctx, WalkerPair& pair, CvxPoint shift) {
  return ReadAround(ctx, pair, shift, kMaxTries, [](Codeword read) { return read != kUnreadable; });
}

Codeword CvxPdf417ReadPairCluster(CorvexaContext& ctx, WalkerPair& pair, CvxPoint shift, int tries, int cluster) {
  return ReadAround(ctx, pair, shift, tries, [cluster](Codeword read) { return read.cluster == cluster; });
}

Codeword CvxPdf417ReadNextInRow(CorvexaContext& ctx, WalkerPair& pair, CvxPoint shift, int cluster) {
  Codeword codeword = CvxPdf417ReadPairShifted(ctx, pair, shift);
  if (!codeword.Readable()) return codeword;
  // The direction is settled by the first read and kept, so a later misread cannot turn the pair
  // round. The tries may run out, so callers must check the cluster themselves.
  const int direction = RowStep(codeword.cluster, cluster);
  for (int retry = 0; retry < kMaxTries && codeword.cluster != cluster; ++retry) {
    pair.Walk(direction * kRetrySteps);
    codeword = CvxPdf417ReadPair(ctx, pair);
  }
  return codeword;
}

Codeword CvxPdf417ReadCell(CorvexaContext& ctx, Place place, Segment where) {
  Codeword codeword;
  for (const int pixelsDown : {0, 1, -1}) {
    WalkerPair pair = WalkerPair::Across(where);
    pair.Walk(pixelsDown);
    Segment snapped = pair.Where();
    codeword = CvxPdf417ReadBetween(ctx, snapped);
    // Neighbouring rows have different clusters, so a read that slipped into one is not voted: row
    // 7 accepts only cluster 1. The last read is still returned, which tells callers that
    // something was legible here.
    if (codeword.cluster != place.row % kClusters) continue;
    ctx.pdf417.matrix.CvxPdf417VoteSlot(place, codeword.value);
    ctx.pdf417.matrix.SetCell(place, pixelsDown == 0 ? snapped : pair.Where());
    break;
  }
  return codeword;
}

}  // namespace kestro::cvx_pdf417
