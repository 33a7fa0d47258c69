// The grid-growing reader's walk over one candidate: the growth of its node grid, the decodes at every size, and the
// window walk over symbols of several data regions.
#pragma once

#include <algorithm>
#include <cstdint>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/matrix/datamatrix/grow.h"

namespace kestro {

inline IntgPoint IntgDmHalfway(IntgPoint a, IntgPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
inline IntgPoint IntgDmScaled(IntgPoint v, int num, int den) {
  return {static_cast<int32_t>(int64_t{v.x} * num / den), static_cast<int32_t>(int64_t{v.y} * num / den)};
}
// Polarity-corrected grey x 4 from the reader's sampler.
inline int32_t IntgDmGrey4(const IntgDmGrowState& g, const ImageDescriptor& image, IntgPoint p) {
  int32_t v = g.sampler(image, p);
  if (g.sampler == IntgSampleBicubic) v >>= 8;
  v = std::clamp(v, 0, 255);
  return 4 * (v ^ g.polarity);
}

// What the window walk counts on the outer timing patterns between two decode tries.
struct BorderTally {
  int checked = 0;
  int violations = 0;
  BorderTally& operator+=(const BorderTally& other) {
    checked += other.checked;
    violations += other.violations;
    return *this;
  }
};

class IntgDmGridReader {
 public:
  IntgDmGridReader(IntgDmGrowState& g, IntgDmContext& ctx, IntgDecodeContext& dc) : g_(g), ctx_(ctx), dc_(dc) {}

  // contrast is the corner's own measure of the light against the dark, which the period estimate weighs.
  int Run(IntgPoint corner, IntgPoint rowAxis, IntgPoint colAxis, int32_t contrast);

 private:
  int Nodes() const { return g_.nodes_; }
  int SymbolSize() const { return 2 * Nodes() - 4; }
  IntgDmNode& Node(int r, int c) { return g_.nodes[static_cast<size_t>(r)][static_cast<size_t>(c)]; }
  const IntgDmNode& Node(int r, int c) const { return g_.nodes[static_cast<size_t>(r)][static_cast<size_t>(c)]; }

  void ResetGrid(int nodes);

  // Nodes 1 .. nodes - 2 lie on the symbol; newly inside ones wait to be placed.
  void SetSize(int nodes);

  // true when a symbol was reported.
  bool Grow();

  // The light-corner groups just outside the top and the right of the grid: a region's timing pattern with the
  // solid border of the next region beyond it.
  bool ContinuesBeyond();

  IntgPoint ModulePosition(int row, int col) const;

  bool InsideImage(IntgPoint p) const;

  // Symbols of 2 x 2, 4 x 4 or 6 x 6 data regions: the window, one region, moves round the symbol in a spiral from
  // the finder corner, and the regions it has read are tried as each layout completes.
  bool WalkWindow();

  // A region's data modules into the symbol's mapping matrix, which the walk fills region by region.
  void CopyRegion(int regionRow, int regionCol, int data);

  // The nodes on the border shared with the next region seed the window there; false when none lies in the image.
  bool MoveWindow(char move);

  enum class Border { Top, Right };
  BorderTally CheckBorder(Border border) const;

  // The window's outline goes to the found regions, so that the scan does not try this candidate again.
  void AbandonCandidate();

  // The last node row and column bend more than a printed symbol does.
  bool Bent();

  int ModuleSide() const { return SymbolSize() - 1; }  // module values a side: all but the finder's row and column

  void SampleAll();

  void Thresholds(int n);

  bool Dark(int r, int c) const;

  int32_t Probe(IntgPoint p) const;

  // At the start size: half a period outside the first node row and column lies the finder, a period outside the
  // quiet zone.
  int BorderDoubts();

  bool OuterBandPlausible();

  // The data region of rows x cols modules from the module values into the context's matrix.
  void Load(int rows, int cols);

  bool Correct();

  bool TrySquare();

  bool TryRectangle(int rows, int cols);

  // Rectangles of two data regions side by side, too wide for the grid: chosen by their timing patterns, sampled
  // beyond the grid from its outermost nodes.
  bool TryWideRectangles();
  int PlacedNodes() const;
  // Symbol module (row, col), the finder's row and column being 0, from the nearest node inside the first rows x cols
  // modules; beyond the grid the last node row's and column's own spacing carries on.
  IntgPoint SymbolModule(int row, int col, int rows, int cols) const;
  int32_t SymbolGrey(int row, int col, int rows, int cols) const;
  // Points of the layout's timing patterns, as a percentage of what a perfect print scores.
  int WideLayoutScore(int rows, int cols, int regionCols) const;
  bool DecodeWide(int rows, int cols, int regionCols);

  // The top and right timing patterns, scored by their 2 x 2 groups.
  bool TimingConforms();

  // The outline half a module beyond the grid, from the last node row and column placed.
  bool Report(int lastRow, int lastCol);

  IntgDmGrowState& g_;
  IntgDmContext& ctx_;
  IntgDecodeContext& dc_;
  bool rect_ = false;
  bool smallOnly_ = false;
  int maxSize_ = 0;
  bool bicubic_ = false;
  int start_ = 0;
  int end_ = 0;
  int32_t meanThreshold_ = 0;
  bool abandoned_ = false;  // the window walk gave the candidate up
};

}  // namespace kestro
