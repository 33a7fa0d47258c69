// The corners of the macromodules of a Grid Matrix symbol, grown outwards from one of them.
#pragma once

#include <optional>

#include "decoders/corvexa/shapes/side.h"

namespace kestro {

struct CorvexaContext;

inline constexpr int kCvxGmFractionBits = 3;

// A cell's corners, clockwise, as offsets from its index.
inline constexpr Quad kCvxGmCellCorners = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

// Cells whose column and row add up to an even number have frames of the image's ink.
class CvxGmCornerMap {
 public:
  static constexpr int kMaxCells = 28;  // in either direction

  explicit CvxGmCornerMap(Point firstCell) : cells_{firstCell.x, firstCell.y, firstCell.x, firstCell.y} {}

  const Rect& Cells() const { return cells_; }  // the bounds of those placed
  int Columns() const { return cells_.right - cells_.left + 1; }
  int Rows() const { return cells_.bottom - cells_.top + 1; }

  std::optional<CvxPoint> Corner(Point index) const;
  std::optional<Quad> Cell(Point cell) const;
  bool IsProvisional(Point index) const { return At(index).estimates == 1; }

  // A corner that is there already becomes the mean of both. False when the map would grow too large.
  bool Place(Point cell, const Quad& corners);

 private:
  static constexpr int kPeriod = 32;  // the first cell may lie anywhere in the symbol, so the indices wrap

  struct Entry {
    CvxPoint point;
    int estimates = 0;
  };

  static int Slot(Point index) { return (index.y & (kPeriod - 1)) * kPeriod + (index.x & (kPeriod - 1)); }
  const Entry& At(Point index) const { return entries_[Slot(index)]; }

  Rect cells_;
  std::array<Entry, kPeriod * kPeriod> entries_{};
};

// From three or four sides of one macromodule. ctx.frame must have kCvxGmFractionBits and the image's own polarity.
std::optional<CvxGmCornerMap> CvxGmTraceCorners(CorvexaContext& ctx, const CvxSides& sides);

}  // namespace kestro
