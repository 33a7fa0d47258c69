// Local statistics and thresholds of the image, on a grid with a point every 16 pixels.
#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

#include "decoders/corvexa/geometry/point.h"

namespace kestro {

struct CorvexaContext;

inline constexpr int kCvxCellBits = 4;
inline constexpr int kCvxCell = 1 << kCvxCellBits;

class CvxGrid {
 public:
  // Keeps its storage when it does not grow.
  void Cover(int width, int height) {
    columns_ = (width + kCvxCell - 1) / kCvxCell + 1;
    rows_ = (height + kCvxCell - 1) / kCvxCell + 1;
    cells.resize(static_cast<size_t>(columns_) * rows_);
  }

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  bool Contains(int column, int row) const { return column >= 0 && column < columns_ && row >= 0 && row < rows_; }
  int& At(int column, int row) { return cells[IndexOf(column, row)]; }
  int At(int column, int row) const { return cells[IndexOf(column, row)]; }

  std::vector<int> cells;  // row by row

 private:
  int IndexOf(int column, int row) const {
    assert(Contains(column, row));
    return row * columns_ + column;
  }

  int columns_ = 0;
  int rows_ = 0;
};

enum class CvxThresholds { Primary, Matrix, Mean, Alternative };

struct CvxRegions {
  CvxGrid maximum;  // of the block around each point
  CvxGrid minimum;
  CvxGrid sum;  // 16 times its mean

  CvxGrid primary;      // thresholds from each block alone
  CvxGrid matrix;       // thresholds that reach into blocks without contrast
  CvxGrid mean;         // 16 times the smoothed mean; the mid grey while a quality report is on
  CvxGrid alternative;  // the primary thresholds, for the opposite polarity's rounds

  CvxGrid contrast;  // lowered away from the aim point, and 0 at the border
  CvxGrid region;    // on the outline of the busy region nearest the aim point: the squared distance from its centre

  CvxGrid spreadMaximum;  // work space
  CvxGrid spreadMinimum;

  void Cover(int width, int height);

  const CvxGrid& operator[](CvxThresholds which) const {
    using enum CvxThresholds;
    return which == Primary ? primary : which == Matrix ? matrix : which == Mean ? mean : alternative;
  }
};

// Builds all grids for the current image and clears the visited marks.
void CvxLocateRegions(CorvexaContext& ctx);

// Whether the cell and its eight neighbours all exceed the level.
bool CvxCellIsPeak(const CvxGrid& contrast, CvxPoint cell, int level);

}  // namespace kestro
