/*
 * Walk spreads over a lattice of dots from one seed, and FillGaps then settles the nodes it left
 * out. During the walk a node's place is predicted from the measured position of a dot plus the
 * axes, then corrected by centring on what the samples show, so that errors do not add up with
 * distance. Nodes with a dot enter the queue that drives the walk. FillGaps needs the box and the
 * positions that a successful Walk leaves behind.
 */
#include "decoders/corvexa/matrix/dots/lattice.h"

#include <algorithm>

#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/lines/sampling.h"

namespace kestro {

// Moves the point to the middle of the dot that covers it, along +-reach. Answers the contrast, 0 without a dot.
int CvxLattice::CvxLatticeCentreDot(CvxPoint& point, CvxPoint reach) {
  const auto range = CvxSampleLine(ctx_, point - reach, point + reach, ctx_.line.centringPrecision);
  if (!range || range->Contrast() < std::max(minContrast_, 1)) return 0;
  const bool darkDots = ctx_.frame.light == 0;
  // The level lies a third of the way from the dots' grey to the paper's: 40 and 130 give 211 / 3
  // = 70 for dark dots and 301 / 3 = 100 for light ones.
  const int level = (range->min + range->max + (darkDots ? range->min : range->max) + 1) / 3;
  const ByteView samples = ctx_.line.samples.Grey();
  const auto inDot = [&](int at) { return darkDots ? samples[at] < level : samples[at] > level; };

  const int count = static_cast<int>(samples.size());
  if (!inDot(count / 2)) return 0;
  int first = count / 2;
  int end = first + 1;
  while (first > 0 && inDot(first - 1)) --first;
  while (end < count && inDot(end)) ++end;

  // A dot that runs off the line on one side is taken to be half as long as the line.
  int offset = 0;
  // Offsets count samples from the middle one. Of 32 samples, a dot on 10 to 25 gives (10 + 26 -
  // 32) >> 1 = 2, an eighth of reach; one from 20 to the end gives 20 - 8 = 12. A dot that fills
  // the line leaves the point in place.
  if (first > 0) offset = end < count ? (first + end - count) >> 1 : first - count / 4;
  if (first == 0 && end < count) offset = end - 3 * count / 4;
  point += CvxPointScale(reach, offset, count / 2);
  return range->Contrast();
}

// Along the diagonals, where there is paper even between neighbouring dots.
int CvxLattice::CvxLatticeProbeNode(CvxPoint node, CvxPoint position) {
  const int first = CvxLatticeCentreDot(position, CvxPointDivRound(axes_.a - axes_.b, 2));
  // Starts from the position that the first pass has already corrected.
  const int second = first != 0 ? CvxLatticeCentreDot(position, CvxPointDivRound(axes_.a + axes_.b, 2)) : 0;
  // Marked as visited even without a dot, so that the node is not probed again.
  At(node) = {.position = position, .visited = true, .dot = second != 0};
  if (second == 0) return 0;
  queue_.Push(node);
  return first + second;
}

bool CvxLattice::CvxLatticeVisit(CvxPoint from, CvxPoint offset) {
  const CvxPoint node = from + offset;
  if (!At(node).visited) CvxLatticeProbeNode(node, Predict(from, offset));
  return At(node).dot;
}

// Looks further only behind nodes without a dot, and so jumps over up to two of them.
void CvxLattice::LookAhead(CvxPoint from, CvxPoint direction) {
  if (CvxLatticeVisit(from, direction)) return;
  // For direction (1, 0) the side is (0, 1): after (1, 0) come (1, -1), (1, 1) and (2, 0), then
  // (3, 0), and (2, -1) or (2, 1) only where the diagonal node before it is empty.
  const CvxPoint side{CvxAbs(direction.y), CvxAbs(direction.x)};
  const bool dotBefore = CvxLatticeVisit(from, direction - side);
  const bool dotAfter = CvxLatticeVisit(from, direction + side);
  if (CvxLatticeVisit(from, direction * 2)) return;
  CvxLatticeVisit(from, direction * 3);
  if (!dotBefore) CvxLatticeVisit(from, direction * 2 - side);
  if (!dotAfter) CvxLatticeVisit(from, direction * 2 + side);
}

bool CvxLattice::Walk(CvxPoint seed) {
  const int contrast = CvxLatticeProbeNode({}, seed);
  if (contrast == 0) return false;
  // The contrast is the sum of two passes, so a quarter of it is half their mean: 80 and 100 set
  // the bar at 45.
  minContrast_ = contrast / 4;
  while (const auto node = queue_.Pop()) {
    box_ = {std::min(box_.left, node->x), std::min(box_.top, node->y), std::max(box_.right, node->x),
            std::max(box_.bottom, node->y)};
    // Node indices wrap at kWrap. A span of 60 is 61 nodes, and with the border that FillGaps adds
    // on both sides 63, which still have separate slots.
    if (std::max(box_.right - box_.left, box_.bottom - box_.top) > kLongestSpan) return false;
    for (const CvxPoint direction : {CvxPoint{1, 0}, {0, 1}, {-1, 0}, {0, -1}}) LookAhead(*node, direction);
  }
  return true;
}

bool CvxLattice::FillFromNeighbour(CvxPoint node) {
  for (const CvxPoint offset : {CvxPoint{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    if (!At(node - offset).visited) continue;
    const CvxPoint position = Predict(node - offset, offset);
    // A gap gets the class of one pixel at the predicted place, without centring and without
    // entering the queue.
    At(node) = {.position = position, .visited = true, .dot = CvxPixelClass(ctx_, position) != 0};
    return true;
  }
  return false;
}

bool CvxLattice::FillGaps() {
  constexpr int kNodesPerGap = 32;
  int budget = (box_.right - box_.left + 1) * (box_.bottom - box_.top + 1) / kNodesPerGap;
  for (bool unfinished = true; unfinished;) {
    unfinished = false;
    for (int y = box_.top - 1; y <= box_.bottom + 1; ++y) {
      for (int x = box_.left - 1; x <= box_.right + 1; ++x) {
        if (At({x, y}).visited) continue;
        // Attempts that find no visited neighbour use up the budget too, which also ends the loop.
        // A box of 20 by 16 nodes allows 320 / 32 = 10 attempts; the eleventh fails.
        if (budget-- == 0) return false;
        unfinished |= !FillFromNeighbour({x, y});
      }
    }
  }
  return true;
}

}  // namespace kestro
