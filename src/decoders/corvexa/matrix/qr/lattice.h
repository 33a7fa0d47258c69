// Where the modules of a QR Code or Micro QR Code symbol lie in the image: bilinear between a few measured points.
#pragma once

#include <array>

#include "decoders/corvexa/geometry/point.h"
#include "decoders/symbology/qr/structure.h"

namespace kestro {
struct CorvexaContext;
class CvxModuleGrid;
}  // namespace kestro

namespace kestro::qr {

// Points have the context's fraction bits.
class QrLattice {
 public:
  // The corners are the centres of the modules where the rows and columns `first` and `last` cross: top left, top
  // right, bottom right, bottom left.
  QrLattice(const Quad& corners, int first, int last);

  // The corners as the inner points of the finders, and every alignment pattern of the version that can be found.
  static QrLattice Aligned(CorvexaContext& ctx, const Quad& corners, int version);

  // The class of the module in column x of row y.
  int ModuleAt(const CorvexaContext& ctx, int x, int y) const;

  // The same for all modules at once, each sharpened against its eight neighbours.
  void SampleModules(const CorvexaContext& ctx, int size, CvxModuleGrid& grid) const;

 private:
  int CellOf(int module) const;
  CvxPoint& Node(int column, int row) { return nodes_[row][column]; }
  CvxPoint Node(int column, int row) const { return nodes_[row][column]; }
  CvxPoint OnLine(CvxPoint from, CvxPoint to, int fromLine, int toLine, int module) const;

  AlignmentLines lines_;
  std::array<std::array<CvxPoint, kMaxAlignmentLines>, kMaxAlignmentLines> nodes_{};
};

// The centre of the alignment pattern near a point, or else that point. u and v are two modules.
CvxPoint CvxQrFindAlignment(CorvexaContext& ctx, CvxPoint predicted, CvxPoint u, CvxPoint v);

}  // namespace kestro::qr
