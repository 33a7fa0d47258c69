/*
 * Maps module coordinates to image points and to classes. A lattice holds image points where a few
 * module lines cross, and other modules are interpolated between the crossings around them, or
 * extrapolated past the outermost ones. Aligned refines the crossings by searching for alignment
 * patterns, predicting each from points already settled. ModuleAt answers for one module, while
 * SampleModules fills a grid and weighs each module against its neighbours.
 */
#include "decoders/corvexa/matrix/qr/lattice.h"

#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/geometry/quad.h"

namespace kestro::qr {
namespace {

// In 1/256 grey level.
struct Sample {
  static constexpr int kOutside = -(1 << 24);  // keeps every sum of nine negative
  int grey = 0;
  int threshold = 0;
};
using SampleRow = std::array<Sample, kMaxSize + 2>;

Sample SampleAt(const CorvexaContext& ctx, CvxPoint point) {
  const Rect inside{1, 1, ctx.View().width - 3, ctx.View().height - 3};
  // The margin leaves room for the neighbourhood that bicubic interpolation reads round a point.
  if (!inside.Contains(point >> ctx.frame.fractionBits)) return {Sample::kOutside};
  return {CvxGreyBicubic(ctx, point) >> 8, CvxThresholdAt(ctx, point) >> 8};
}

// Blur lends a module some of its neighbours' grey, so each is compared mostly with them.
int Classify(const CorvexaContext& ctx, const SampleRow& above, const SampleRow& row, const SampleRow& below, int at) {
  const int edges = above[at].grey + below[at].grey + row[at - 1].grey + row[at + 1].grey;
  const int corners = above[at - 1].grey + above[at + 1].grey + below[at - 1].grey + below[at + 1].grey;
  // One outside sample among the nine is enough: eight greys of about 255 * 256 at most add some
  // 522,000, too little to lift -16,777,216 above half of itself.
  if (row[at].grey + edges + corners < Sample::kOutside / 2) return kCvxOutside;
  return CvxSharpened(row[at].grey, edges, corners) >= row[at].threshold ? ctx.frame.light : ctx.frame.dark;
}

}  // namespace

QrLattice::QrLattice(const Quad& corners, int first, int last) {
  lines_.Append(std::array{first, last});
  nodes_[0] = {corners[0], corners[1]};
  // Corners run clockwise but nodes from left to right, so this pair is swapped.
  nodes_[1] = {corners[3], corners[2]};
}

QrLattice QrLattice::Aligned(CorvexaContext& ctx, const Quad& corners, int version) {
  const AlignmentLines lines = AlignmentLinesOf(version);
  QrLattice lattice(corners, lines.front(), lines.back());
  if (version == 1) return lattice;

  const int span = lines.back() - lines.front();
  const CvxPoint u = CvxPointScale(corners[1] - corners[0], 2, span);
  const CvxPoint v = CvxPointScale(corners[3] - corners[0], 2, span);
  const int last = lines.Count() - 1;
  // OnLine reads lines_, so the full set must be in place before the first prediction.
  lattice.lines_ = lines;
  lattice.Node(last, 0) = corners[1];
  lattice.Node(0, last) = corners[3];
  lattice.Node(last, last) = CvxQrFindAlignment(ctx, corners[2], u, v);

  // Each is predicted between the one before it and the end of its row or column.
  const auto next = [&](CvxPoint before, CvxPoint end, int line) {
    return CvxQrFindAlignment(ctx, lattice.OnLine(before, end, line - 1, last, lines[line]), u, v);
  };
  // The outer columns come first, because each row is then predicted towards its node in the last
  // column.
  for (const int column : {0, last}) {
    for (int row = 1; row < last; ++row) {
      lattice.Node(column, row) = next(lattice.Node(column, row - 1), lattice.Node(column, last), row);
    }
  }
  for (int row = 0; row <= last; ++row) {
    for (int column = 1; column < last; ++column) {
      lattice.Node(column, row) = next(lattice.Node(column - 1, row), lattice.Node(last, row), column);
    }
  }
  return lattice;
}

int QrLattice::CellOf(int module) const {
  int cell = 0;
  while (cell + 2 < lines_.Count() && module > lines_[cell + 1]) ++cell;
  return cell;
}

CvxPoint QrLattice::OnLine(CvxPoint from, CvxPoint to, int fromLine, int toLine, int module) const {
  return CvxPointLerp(from, to, module - lines_[fromLine], lines_[toLine] - lines_[fromLine]);
}

int QrLattice::ModuleAt(const CorvexaContext& ctx, int x, int y) const {
  const int column = CellOf(x);
  const int row = CellOf(y);
  const int width = lines_[column + 1] - lines_[column];
  const int height = lines_[row + 1] - lines_[row];
  const CvxPoint topLeft = Node(column, row);
  const CvxPoint topRight = Node(column + 1, row);
  const CvxPoint bottomLeft = Node(column, row + 1);
  const CvxPoint bottomRight = Node(column + 1, row + 1);
  const CvxPoint centre = CvxQuadInterpolate(topLeft, topRight, bottomLeft, bottomRight, x - lines_[column],
                                             y - lines_[row], width, height);
  return CvxModuleClass(ctx, centre, CvxPointDivRound(topRight - topLeft + bottomRight - bottomLeft, 2 * width),
                        CvxPointDivRound(bottomLeft - topLeft + bottomRight - topRight, 2 * height));
}

void QrLattice::SampleModules(const CorvexaContext& ctx, int size, CvxModuleGrid& grid) const {
  // The last three rows, with one module of the quiet zone all round.
  std::array<SampleRow, 3> rows;
  // Row 2 takes the slot of row -1, which is no longer needed once row 0 is classified. The index
  // is unsigned, so y must not be below -1.
  const auto samplesOf = [&](int y) -> SampleRow& { return rows[(y + 1) % rows.size()]; };
  for (int y = -1; y <= size; ++y) {
    ctx.FeedTheDog();
    const int row = CellOf(y);
    std::array<CvxPoint, kMaxAlignmentLines> posts;
    for (int column = 0; column < lines_.Count(); ++column) {
      posts[column] = OnLine(Node(column, row), Node(column, row + 1), row, row + 1, y);
    }
    for (int x = -1; x <= size; ++x) {
      const int column = CellOf(x);
      samplesOf(y)[x + 1] = SampleAt(ctx, OnLine(posts[column], posts[column + 1], column, column + 1, x));
    }
    // Row y - 1 needs the row after it, so the first result comes at y = 1 and the extra row at y
    // = size completes the last.
    if (y < 1) continue;
    for (int x = 0; x < size; ++x) {
      grid.Set(x, y - 1, Classify(ctx, samplesOf(y - 2), samplesOf(y - 1), samplesOf(y), x + 1));
    }
  }
}

}  // namespace kestro::qr
