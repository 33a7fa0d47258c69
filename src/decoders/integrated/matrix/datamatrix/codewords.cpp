/*
 * Turns a sampled module matrix into codewords and hands them to Reed-Solomon correction. The
 * matrix dimensions select a symbol size, and the size selects a precomputed list of cells that
 * gives the reading order. That table is built once and shared by all candidates, while the
 * modules, counts and results live in the caller's context. The block, data and check counts must
 * be filled in before correction, which extracts the codewords itself.
 */
#include "decoders/integrated/matrix/datamatrix/codewords.h"

#include <algorithm>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "decoders/integrated/core/math/reed_solomon.h"
#include "decoders/symbology/datamatrix/placement.h"

namespace kestro {
namespace {

// A symbol module (from the top left, borders included) in the joined matrix, whose row 0 is at the bottom.
Point SymbolToMatrix(const datamatrix::Size& size, int matrixRows, Point symbol) {
  const int regionWidth = size.regionWidth + 2;
  const int regionHeight = size.RegionHeight() + 2;
  // Each region passed adds two border modules, and the leading 1 is the current region's own
  // border. With 14 data modules per region, regionWidth is 16 and symbol column 17 gives 17 - 1 -
  // 2 = 14, the first column of the second region.
  const int x = symbol.x - 1 - 2 * (symbol.x / regionWidth);
  const int y = symbol.y - 1 - 2 * (symbol.y / regionHeight);
  return {x, matrixRows - 1 - y};
}

// For every size, the joined-matrix cell of each codeword bit in the order of the placement, most significant bit
// first: the walk is the same for every candidate of a size.
constexpr size_t kBitsPerCodeword = std::tuple_size_v<datamatrix::CodewordModules>;
struct MatrixCell {
  uint8_t row;
  uint8_t column;
};
// Row and column indices must fit in a byte, so the stride may be at most 256.
static_assert(kIntgDmMatrixStride <= UINT8_MAX + 1);
using PlacementTable = std::array<std::vector<MatrixCell>, datamatrix::kSizes.size()>;

const PlacementTable& Placements() {
  static const PlacementTable table = [] {
    PlacementTable all;
    for (size_t i = 0; i < datamatrix::kSizes.size(); ++i) {
      const datamatrix::Size& size = datamatrix::kSizes[i];
      std::vector<MatrixCell>& cells = all[i];
      cells.reserve(static_cast<size_t>(size.Codewords()) * kBitsPerCodeword);
      datamatrix::ForEachCodeword(size, [&](const datamatrix::CodewordModules& modules) {
        for (const Point symbol : modules) {
          const Point m = SymbolToMatrix(size, size.MappingRows(), symbol);
          cells.push_back({static_cast<uint8_t>(m.y), static_cast<uint8_t>(m.x)});
        }
      });
    }
    return all;
  }();
  return table;
}

const datamatrix::Size* SizeOf(const IntgDmContext& ctx) {
  return datamatrix::FindSize(IntgDmDataRegionToSymbolSize(ctx.cols), IntgDmDataRegionToSymbolSize(ctx.rows));
}

}  // namespace

int32_t IntgDmDataRegionToSymbolSize(int32_t n) {
  // Two border modules per region: 24 becomes 26 with one region, 28 becomes 32 with two, 56
  // becomes 64 with four and 108 becomes 120 with six.
  if (n < 28) return n + 2;
  if (n < 56) return n + 4;
  if (n < 108) return n + 8;
  return n + 12;
}

int32_t IntgDmRegionsPerSide(int32_t size) {
  static constexpr std::array<std::pair<int32_t, std::array<int32_t, 10>>, 4> kBands = {{
      {1, {8, 10, 12, 14, 16, 18, 20, 22, 24, 26}},
      {2, {32, 36, 40, 44, 48, 52}},
      {4, {64, 72, 80, 88, 96, 104}},
      {6, {120, 132, 144}},
  }};
  for (const auto& [regions, sizes] : kBands) {
    // The shorter lists are padded with zeros, so without the zero test a size of 0 would match
    // the second band and return 2.
    if (size != 0 && std::ranges::find(sizes, size) != sizes.end()) return regions;
  }
  return 0;
}

bool IntgDmCodewordCounts(IntgDmContext& ctx) {
  const datamatrix::Size* size = SizeOf(ctx);
  if (size == nullptr) return false;
  ctx.blockCount = size->blocks;
  ctx.dataCount = size->dataWords;
  ctx.checkCount = size->checkWords;
  return true;
}

void IntgDmPreparePlacement() { Placements(); }

void IntgDmExtractCodewords(IntgDmContext& ctx) {
  const datamatrix::Size* size = SizeOf(ctx);
  if (size == nullptr) return;
  // Marks from an earlier extraction must go first, since a transpose moves them along with the
  // dark bits.
  for (int r = 0; r < ctx.rows; ++r) {
    for (int c = 0; c < ctx.cols; ++c) ctx.modules[r][c] &= ~kIntgDmPlaced;
  }
  std::fill_n(ctx.codewords.begin(), size->Codewords(), 0);
  // The table runs parallel to kSizes, so the size's offset there is its index here.
  const std::vector<MatrixCell>& cells = Placements()[static_cast<size_t>(size - datamatrix::kSizes.data())];
  const auto module = [&](MatrixCell cell) -> uint8_t& { return ctx.modules[cell.row][cell.column]; };
  for (const MatrixCell cell : cells) module(cell) |= kIntgDmPlaced;
  const size_t words = std::min(cells.size() / kBitsPerCodeword, static_cast<size_t>(size->Codewords()));
  for (size_t index = 0; index < words; ++index) {
    int32_t word = 0;
    // The mask keeps the placed mark out of the word; modules 1,0,0,0,0,0,0,1 give 129.
    for (size_t bit = 0; bit < kBitsPerCodeword; ++bit)
      word = word << 1 | (module(cells[index * kBitsPerCodeword + bit]) & kIntgDmDark);
    ctx.codewords[index] = word;
  }
}

void IntgDmTransposeModules(IntgDmContext& ctx, int n) {
  for (int r = 0; r < n; ++r) {
    // Starting beyond the diagonal swaps each pair once; starting at 0 would undo every swap.
    for (int c = r + 1; c < n; ++c) std::swap(ctx.modules[r][c], ctx.modules[c][r]);
  }
}

bool IntgDmCorrectEcc200(IntgDmContext& ctx) {
  IntgDmExtractCodewords(ctx);
  const int total = ctx.dataCount + ctx.checkCount;
  const IntgDmBlockOutcome outcome = IntgDecodeDataMatrixBlocks(
      ctx.blockCount, ctx.dataCount, ctx.checkCount, std::span(ctx.codewords).first(static_cast<size_t>(total)));
  // Quality and error count are stored even when correction fails.
  ctx.quality = outcome.quality;
  ctx.correctedErrors = outcome.correctedCount;
  return outcome.corrected;
}

}  // namespace kestro
