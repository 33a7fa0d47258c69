/*
 * Takes a grey value and a threshold at the centre of each module, row by row from the finder
 * upwards, and turns them into classes. The two grids differ only in where they put the centres. A
 * row can be classified only when the rows on both sides of it are sampled, so classification runs
 * one row behind, over a ring of the three latest rows.
 */
#include "decoders/corvexa/matrix/datamatrix/sampling.h"

#include <climits>

#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/geometry/walkers.h"

namespace kestro {
namespace {

constexpr int kNoSample = INT_MAX;

struct Sample {
  int grey = kNoSample;
  int threshold = 0;
};
using SampleRow = std::array<Sample, datamatrix::kMaxModules>;

Sample SampleAt(CorvexaContext& ctx, CvxPoint centre) {
  ctx.probe.point = centre;
  return {CvxBicubicAtWalker(ctx).value_or(kNoSample), CvxThresholdAt(ctx, centre)};
}

void SampleEvenRow(CorvexaContext& ctx, const CvxDmLattice& lattice, int row, SampleRow& samples) {
  const CvxDmLines& vertical = lattice.vertical;
  for (int first = 0; first < lattice.Columns(); first += vertical.pitch) {
    // The nearer line lies one module before `first`, so the step comes before the sample: with a
    // pitch of 16 the first span runs from column -1 to 15, and its 16 steps land on columns 0 to
    // 15.
    CvxDda dda = CvxDdaInit(vertical.Before(first)[row], vertical.After(first)[row]);
    for (int column = first; column < first + vertical.pitch; ++column) {
      CvxDdaStepDiv(dda, vertical.pitch);
      samples[column] = SampleAt(ctx, dda.at);
    }
  }
}

void SampleCrossings(CorvexaContext& ctx, const CvxDmLattice& lattice, int row, SampleRow& samples) {
  const CvxDmLine& below = lattice.horizontal.Before(row);
  const CvxDmLine& above = lattice.horizontal.After(row);
  // The line below the upper half belongs to the lower one.
  const CvxPoint shift = row >= kDmSplitSize / 2 ? lattice.upperHalfShift : CvxPoint{};
  for (int column = 0; column < lattice.Columns(); ++column) {
    const CvxPoint left = lattice.vertical.Before(column)[row];
    const CvxPoint right = lattice.vertical.After(column)[row];
    // The line joining the row's points on the two nearest vertical lines is crossed with the one
    // joining the column's points on the two nearest horizontal lines.
    samples[column] = SampleAt(ctx, CvxIntersectLines(left, right, below[column] + shift, above[column]).point);
  }
}

// Sharpened against the eight neighbours, which undoes some blur.
int Classify(const CorvexaContext& ctx, const std::array<SampleRow, 3>& rows, int centreRow, int column) {
  int beside = 0;
  int corners = 0;
  for (int row = 0; row < std::ssize(rows); ++row) {
    const int left = rows[row][column - 1].grey;
    const int middle = rows[row][column].grey;
    const int right = rows[row][column + 1].grey;
    // One missing grey leaves the module unknown. This has to be tested before the sums, which
    // kNoSample would overflow.
    if (left == kNoSample || middle == kNoSample || right == kNoSample) return kCvxOutside;
    if (row == centreRow) {
      beside += left + right;
    } else {
      beside += middle;
      corners += left + right;
    }
  }
  const Sample& centre = rows[centreRow][column];
  return CvxSharpened(centre.grey, beside, corners) <= centre.threshold ? ctx.frame.dark : ctx.frame.light;
}

}  // namespace

bool CvxDmSampleModules(CorvexaContext& ctx, const CvxDmLattice& lattice, CvxDmGrid grid) {
  std::array<SampleRow, 3> latest;
  for (int row = 0; row < lattice.Rows(); ++row) {
    if (ctx.Stopped()) return false;
    (grid == CvxDmGrid::EvenRows ? SampleEvenRow : SampleCrossings)(ctx, lattice, row, latest[row % 3]);
    const int surrounded = row - 1;
    // Neither the first nor the last row is ever classified, which leaves out the border.
    for (int column = 1; surrounded > 0 && column < lattice.Columns() - 1; ++column) {
      // Rows are stored from the top: of 16, lattice row 1 becomes row 14.
      ctx.search.modules.Set(column, lattice.Rows() - 1 - surrounded, Classify(ctx, latest, surrounded % 3, column));
    }
  }
  return true;
}

}  // namespace kestro
