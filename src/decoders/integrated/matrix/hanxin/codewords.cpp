// From the sampled module grid to corrected data codewords: binarisation by tiles, the function information, the data
// modules in reading order with the mask undone, the codeword interleaving and the Reed-Solomon blocks.
#include <algorithm>
#include <array>
#include <numeric>

#include "decoders/integrated/core/math/reed_solomon.h"
#include "decoders/integrated/core/matrix/lattice_fill.h"
#include "decoders/integrated/matrix/hanxin/context.h"

namespace kestro {
namespace {

constexpr int kLargestTile = 47;  // modules a side, so that a framed tile fits the lattice fill
constexpr int kFramed = kLargestTile + 2;

// The sizes of the tiles along one side: equal, the last taking the rest, or where that would be too many, the last
// ones one module more.
int TileSizes(int size, std::array<int, 8>& sizes) {
  const int count = (size + kLargestTile - 1) / kLargestTile;
  const int base = size / count;
  const int rest = size - base * count;
  for (int i = 0; i < count; ++i) sizes[static_cast<size_t>(i)] = base;
  if (base + rest <= kLargestTile) {
    sizes[static_cast<size_t>(count - 1)] += rest;
  } else {
    for (int i = count - rest; i < count; ++i) ++sizes[static_cast<size_t>(i)];
  }
  return count;
}

void BinariseTile(IntgHanXinContext& hx, int top, int left, int rows, int columns) {
  static std::array<int32_t, kFramed * kFramed> values;
  static IntgLatticeFill fill;
  const int n = hx.sampledSize;
  int sum = 0, most = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int value = hx.Grey(top + r, left + c);
      sum += value;
      most = std::max(most, value);
    }
  }
  // Beyond the symbol's edge the frame is light: halfway between the tile's mean and its lightest module.
  const int paper = (sum / (rows * columns) + most) / 2;
  const int stride = columns + 2;
  for (int r = -1; r <= rows; ++r) {
    for (int c = -1; c <= columns; ++c) {
      const int row = top + r, column = left + c;
      const bool inside = row >= 0 && row < n && column >= 0 && column < n;
      values[static_cast<size_t>((r + 1) * stride + c + 1)] = inside ? hx.Grey(row, column) : paper;
    }
  }
  fill.rows = rows + 2;
  fill.columns = columns + 2;
  fill.values = values.data();
  fill.valueStride = stride;
  fill.fractionBits = 0;
  fill.output = &hx.Binary(top, left);
  fill.outputStride = hanxin::kLargestSize;
  IntgLatticeFillInit(fill);
  IntgLatticeBlockPass(fill);
}

int ModuleBit(const IntgHanXinContext& hx, int row, int column) {
  IntgHxMapModule(hx, row, column);
  return hx.binary[static_cast<size_t>(row * hanxin::kLargestSize + column)];
}

// Seven 4-bit symbols: the version code in the first two, the level and the mask in the third.
bool DecodeFunctionInfo(IntgHanXinContext& hx, std::span<const int, 28> bits) {
  std::array<int32_t, hanxin::kFunctionInfoSymbols> symbols{};
  for (int i = 0; i < hanxin::kFunctionInfoSymbols; ++i) {
    for (int b = 0; b < 4; ++b)
      symbols[static_cast<size_t>(i)] = symbols[static_cast<size_t>(i)] << 1 | bits[static_cast<size_t>(4 * i + b)];
  }
  std::reverse(symbols.begin(), symbols.end());
  if (IntgRsDecode(IntgGetGaloisField(IntgFieldId::Gf16), symbols, hanxin::kFunctionInfoChecks).status < 0)
    return false;
  std::reverse(symbols.begin(), symbols.end());
  const int code = symbols[0] * 16 + symbols[1];
  const int version = code - hanxin::kVersionCodeOffset;
  if (version < 1 || version > hanxin::kVersions) return false;
  hx.version = version;
  hx.level = symbols[2] >> 2;
  hx.mask = symbols[2] & 3;
  return true;
}

}  // namespace

void IntgHxBinariseGrid(IntgHanXinContext& hx) {
  std::array<int, 8> sizes{};
  const int count = TileSizes(hx.sampledSize, sizes);
  for (int i = 0, top = 0; i < count; top += sizes[static_cast<size_t>(i++)]) {
    for (int j = 0, left = 0; j < count; left += sizes[static_cast<size_t>(j++)]) {
      BinariseTile(hx, top, left, sizes[static_cast<size_t>(i)], sizes[static_cast<size_t>(j)]);
    }
  }
}

bool IntgHxReadFunctionInfo(IntgHanXinContext& hx) {
  const int m = hx.sampledSize - 1;
  std::array<std::array<int, hanxin::kFunctionInfoRegion>, 4> regions{};
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < hanxin::kFunctionInfoRegion; ++i) {
      // Along row 8 to the corner column, then up column 8.
      int r = i <= 8 ? 8 : 16 - i;
      int c = i <= 8 ? i : 8;
      for (int turn = 0; turn < k; ++turn) {
        const int row = r;
        r = c;
        c = m - row;
      }
      regions[static_cast<size_t>(k)][static_cast<size_t>(i)] = ModuleBit(hx, r, c);
    }
  }
  constexpr std::array<std::array<int, 2>, 4> kPairs = {{{0, 1}, {0, 3}, {2, 3}, {2, 1}}};
  for (const auto& [first, second] : kPairs) {
    std::array<int, 28> bits{};
    std::copy_n(regions[static_cast<size_t>(first)].begin(), hanxin::kFunctionInfoRegion, bits.begin());
    std::copy_n(regions[static_cast<size_t>(second)].begin(), 28 - hanxin::kFunctionInfoRegion,
                bits.begin() + hanxin::kFunctionInfoRegion);
    if (DecodeFunctionInfo(hx, bits)) return true;
  }
  return false;
}

bool IntgHxReadCodewords(IntgHanXinContext& hx) {
  const int n = hanxin::SymbolSize(hx.version);
  if (hx.sampledSize != n) return false;
  static std::array<uint8_t, kHxMaxModules> functions;
  hanxin::MarkFunctionModules(hx.version, functions);
  const int total = hanxin::kVersionInfo[static_cast<size_t>(hx.version - 1)].codewords;
  // Row by row, left to right; a codeword's first module is its most significant bit.
  std::array<int32_t, kHxMaxCodewords> read{};
  int bits = 0;
  for (int r = 0; r < n && bits < 8 * total; ++r) {
    for (int c = 0; c < n && bits < 8 * total; ++c) {
      if (functions[static_cast<size_t>(r * n + c)] != 0) continue;
      const int bit = ModuleBit(hx, r, c) ^ (hanxin::MaskFlips(hx.mask, r + 1, c + 1) ? 1 : 0);
      read[static_cast<size_t>(bits / 8)] = read[static_cast<size_t>(bits / 8)] << 1 | bit;
      ++bits;
    }
  }
  if (bits < 8 * total) return false;
  // The symbol holds the codewords 0, 13, 26, .. then 1, 14, 27, .. of the blocks' concatenation.
  int position = 0;
  for (int start = 0; start < hanxin::kInterleavePeriod; ++start) {
    for (int i = start; i < total; i += hanxin::kInterleavePeriod)
      hx.codewords[static_cast<size_t>(i)] = read[static_cast<size_t>(position++)];
  }
  return true;
}

bool IntgHxCorrectCodewords(IntgHanXinContext& hx) {
  const IntgGaloisField& field = IntgGetGaloisField(IntgFieldId::HanXin);
  const hanxin::BlockLayout& layout =
      hanxin::kBlocks[static_cast<size_t>(hx.version - 1)][static_cast<size_t>(hx.level)];
  hx.quality = 100;
  int start = 0, data = 0;
  std::array<int32_t, 256> block{};
  for (const hanxin::BlockGroup& group : layout) {
    for (int b = 0; b < group.count; ++b) {
      const std::span<int32_t> words = std::span(block).first(group.length);
      std::reverse_copy(hx.codewords.begin() + start, hx.codewords.begin() + start + group.length, words.begin());
      const int checks = group.length - group.dataWords;
      const IntgRsOutcome outcome = IntgRsDecode(field, words, checks);
      // The smallest blocks have four check words: corrected in full, one random block in 200 would pass.
      if (!IntgRsTrusted(field, group.length, checks, outcome)) return false;
      hx.quality = std::min(hx.quality, 100 - 200 * outcome.status / (checks + 1));
      // The data words, back in symbol order, close up behind those of the blocks before.
      for (int i = 0; i < group.dataWords; ++i)
        hx.codewords[static_cast<size_t>(data + i)] = words[static_cast<size_t>(group.length - 1 - i)];
      data += group.dataWords;
      start += group.length;
    }
  }
  hx.dataCount = data;
  return true;
}

}  // namespace kestro
