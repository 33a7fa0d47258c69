// The second reading of an Aztec symbol whose codewords did not correct: every module's grey, kept from the first
// reading, is decided anew against its neighbours block by block, and the layers are read again from those
// decisions. A block ends at reference-grid lines, so it follows shading that a single threshold cannot.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "decoders/integrated/core/matrix/lattice_fill.h"
#include "decoders/integrated/matrix/aztec/context.h"

namespace kestro {
namespace {

constexpr int32_t kDecidedDark = 0;
constexpr int32_t kDecidedLight = 255 * 256;
constexpr int kValueFraction = 8;   // greys x 256
constexpr int kLargeRemainder = 5;  // modules beyond the last grid line from which the edge gets a block of its own

int Half(const IntgAztecContext& az) { return az.shape.Size() / 2; }

// The modules whose greys no layer holds: the bullseye with the mode ring, and a full-range symbol's reference grid.
void SampleStructure(IntgAztecContext& az) {
  const int core = az.shape.ModeRadius();
  for (int y = -core; y <= core; ++y) {
    for (int x = -core; x <= core; ++x) IntgAztecMapAt(az, x, y) = IntgAztecSampleModule(az, x, y);
  }
  if (az.shape.compact) return;
  const int h = Half(az);
  for (int line = -(h / aztec::kGridSpacing) * aztec::kGridSpacing; line <= h; line += aztec::kGridSpacing) {
    for (int s = -h; s <= h; ++s) {
      IntgAztecMapAt(az, line, s) = IntgAztecSampleModule(az, line, s);
      IntgAztecMapAt(az, s, line) = IntgAztecSampleModule(az, s, line);
    }
  }
}

// One module outward all round, as the border that the fill never decides.
void CopyBorder(IntgAztecContext& az) {
  const int h = Half(az);
  for (int s = -h; s <= h; ++s) {
    IntgAztecMapAt(az, s, -h - 1) = IntgAztecMapAt(az, s, -h);
    IntgAztecMapAt(az, s, h + 1) = IntgAztecMapAt(az, s, h);
  }
  for (int s = -h - 1; s <= h + 1; ++s) {
    IntgAztecMapAt(az, -h - 1, s) = IntgAztecMapAt(az, -h, s);
    IntgAztecMapAt(az, h + 1, s) = IntgAztecMapAt(az, h, s);
  }
}

// Fill over the block of the map from (x0, y0), rows x columns with its border; the decisions written back.
void RunFill(IntgAztecContext& az, int y0, int x0, int rows, int columns) {
  IntgLatticeFill& fill = az.fill;
  IntgLatticeFillRun(fill);
  for (int r = 1; r + 1 < rows; ++r) {
    for (int c = 1; c + 1 < columns; ++c) {
      const bool dark = fill.output[static_cast<size_t>(fill.outputStride * (r - 1) + c - 1)] != 0;
      IntgAztecMapAt(az, x0 + c, y0 + r) = dark ? kDecidedDark : kDecidedLight;
    }
  }
}

void PrepareFill(IntgAztecContext& az, int y0, int x0, int rows, int columns) {
  IntgLatticeFill& fill = az.fill;
  fill.rows = rows;
  fill.columns = columns;
  fill.values = &IntgAztecMapAt(az, x0, y0);
  fill.valueStride = kAzMapSide;
  fill.fractionBits = kValueFraction;
  fill.output = az.decisions.data();
  fill.outputStride = columns - 2;
  IntgLatticeFillInit(fill);
  for (int c = 0; c < columns; ++c) {
    IntgLatticeFillMark(fill, 0, c);
    IntgLatticeFillMark(fill, rows - 1, c);
  }
  for (int r = 0; r < rows; ++r) {
    IntgLatticeFillMark(fill, r, 0);
    IntgLatticeFillMark(fill, r, columns - 1);
  }
}

// The block's two sides that face the centre seed the fill, each border module into the next one inward.
void BinarizeBlock(IntgAztecContext& az, int y0, int x0, int rows, int columns) {
  PrepareFill(az, y0, x0, rows, columns);
  const int seedRow = y0 >= 0 ? 0 : rows - 1;
  const int seedColumn = x0 >= 0 ? 0 : columns - 1;
  const int inwardRow = y0 >= 0 ? 1 : -1;
  const int inwardColumn = x0 >= 0 ? 1 : -1;
  for (int c = 0; c < columns; ++c) IntgLatticeFillSeed(az.fill, seedRow, c, seedRow + inwardRow, c);
  for (int r = 0; r < rows; ++r) IntgLatticeFillSeed(az.fill, r, seedColumn, r, seedColumn + inwardColumn);
  RunFill(az, y0, x0, rows, columns);
}

// A compact symbol is one block round its core, which is known and seeds the fill at its corners.
void BinarizeCompact(IntgAztecContext& az) {
  const int h = Half(az);
  const int side = 2 * h + 3;
  PrepareFill(az, -h - 1, -h - 1, side, side);
  const int core = az.shape.ModeRadius();
  const int origin = h + 1;  // map module (0, 0) in the block
  for (int y = -core; y <= core; ++y) {
    for (int x = -core; x <= core; ++x) IntgLatticeFillMark(az.fill, origin + y, origin + x);
  }
  for (const int sy : {-1, 1}) {
    for (const int sx : {-1, 1}) {
      const int r = origin + sy * core;
      const int c = origin + sx * core;
      IntgLatticeFillSeed(az.fill, r, c, r + sy, c);
      IntgLatticeFillSeed(az.fill, r, c, r, c + sx);
    }
  }
  RunFill(az, -h - 1, -h - 1, side, side);
}

// The block bounds along one axis of a full-range symbol, from -(h + 1) to h + 1: the reference-grid lines, but
// for the last one when fewer than kLargeRemainder modules lie beyond it.
std::vector<int> BlockBounds(int h) {
  const int q = h / aztec::kGridSpacing;
  const int outer = h % aztec::kGridSpacing < kLargeRemainder ? q - 1 : q;
  std::vector<int> bounds{-h - 1};
  for (int k = -outer; k <= outer; ++k) bounds.push_back(k * aztec::kGridSpacing);
  bounds.push_back(h + 1);
  return bounds;
}

}  // namespace

bool IntgAztecRebinarize(IntgAztecContext& az) {
  SampleStructure(az);
  CopyBorder(az);
  if (az.shape.compact) {
    BinarizeCompact(az);
  } else {
    const std::vector<int> bounds = BlockBounds(Half(az));
    for (size_t by = 0; by + 1 < bounds.size(); ++by) {
      for (size_t bx = 0; bx + 1 < bounds.size(); ++bx) {
        BinarizeBlock(az, bounds[by], bounds[bx], bounds[by + 1] - bounds[by] + 1, bounds[bx + 1] - bounds[bx] + 1);
      }
    }
  }
  az.mapInUse = true;
  const bool read = IntgAztecReadLayers(az, 0);
  az.mapInUse = false;
  return read;
}

}  // namespace kestro
