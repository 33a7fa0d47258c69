// From a sampled module matrix to codewords: the format information of both models, the data masks, the placement
// walks, and the four passes over the matrix (as sampled, transposed, re-binarised, re-binarised and transposed).
#include <algorithm>
#include <array>
#include <limits>

#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/reed_solomon.h"
#include "decoders/integrated/matrix/qr/stages.h"
#include "decoders/symbology/qr/format.h"
#include "decoders/symbology/qr/placement.h"

namespace kestro {
namespace {

constexpr int kFormatChecks = 6;  // the BCH(15, 5) code corrects three errors as a Reed-Solomon code over GF(16)

// Module (row, column) as the matrix holds it: transposed for a mirror image, turned when the grid growth saw the
// symbol turned.
struct Module {
  int row;
  int column;
};

Module MapModule(const IntgQrWork& work, int row, int column) {
  if (work.transpose) std::swap(row, column);
  if (work.rotateA != 0) return {work.rotateA - column, row};
  if (work.rotateB != 0) return {column, work.rotateB - row};
  return {row, column};
}

int32_t Grey(const IntgQrWork& work, int row, int column) {
  const Module m = MapModule(work, row, column);
  if (m.row < 0 || m.column < 0 || m.row >= kQrMatrixSide || m.column >= kQrMatrixSide) return 255;
  return work.matrix[m.row][m.column];
}

// The format information's two copies, bit 0 first, as (row, column).
constexpr std::array<Module, 15> kFormatCopy1{{{0, 8},
                                               {1, 8},
                                               {2, 8},
                                               {3, 8},
                                               {4, 8},
                                               {5, 8},
                                               {7, 8},
                                               {8, 8},
                                               {8, 7},
                                               {8, 5},
                                               {8, 4},
                                               {8, 3},
                                               {8, 2},
                                               {8, 1},
                                               {8, 0}}};

Module FormatCopy2(int size, int k) { return k < 8 ? Module{8, size - 1 - k} : Module{size - 15 + k, 8}; }

struct FormatRead {
  int corrections = -1;  // negative: not decoded
  std::array<int32_t, 15> bits{};
};

FormatRead DecodeCopy(IntgQrWork& work, auto moduleOf) {
  FormatRead read;
  for (int k = 0; k < qr::kFormatBits; ++k) {
    const Module m = moduleOf(k);
    read.bits[k] = Grey(work, m.row, m.column);
  }
  read.corrections = IntgQrDecodeFormatBits(work, read.bits);
  return read;
}

int FormatField(const std::array<int32_t, 15>& bits, int first, int count) {
  int v = 0;
  for (int i = count - 1; i >= 0; --i) v = v << 1 | bits[first + i];
  return v;
}

constexpr int kMasks = 8;

// The walk of one model and version, worked out once for the repeated reads of one symbol: the same modules in the
// same order, each with the data masks that invert it.
template <typename Cache, typename Walk>
void CacheWalk(Cache& cache, int model, int version, Walk walk) {
  if (cache.model == model && cache.version == version) return;
  cache.count = 0;
  walk([&](int x, int y) {
    if (cache.count >= static_cast<int>(cache.modules.size())) return;
    uint8_t masks = 0;
    for (int mask = 0; mask < kMasks; ++mask) masks |= qr::MaskInverts(mask, x, y) ? uint8_t{1} << mask : 0;
    cache.modules[static_cast<size_t>(cache.count++)] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), masks};
  });
  cache.model = model;
  cache.version = version;
}

// The walk's modules in codewords of eight, the first module the most significant bit; a partly filled last codeword
// is dropped. Each codeword is cut at the mid grey of its own modules when they span enough grey levels, else at the
// one carried from the codeword before. A mask number beyond the eight inverts every module.
template <typename Walk, typename GreyAt>
void CollectCodewords(IntgQrWork& work, const Walk& walk, GreyAt greyAt) {
  const int mask = work.mask[work.model];
  const int maskShift = mask > 7 ? 0 : mask;
  const int maskAll = mask > 7 ? 1 : 0;
  constexpr int kBits = 8;
  const int whole = std::min(walk.count / kBits, kQrCodewordCapacity) * kBits;
  int32_t threshold = work.threshold;
  for (int first = 0; first < whole; first += kBits) {
    std::array<int32_t, kBits> grey;
    int32_t least = std::numeric_limits<int32_t>::max();
    int32_t most = std::numeric_limits<int32_t>::min();
    for (int i = 0; i < kBits; ++i) {
      const IntgQrWalkModule& m = walk.modules[static_cast<size_t>(first + i)];
      grey[i] = greyAt(m.y, m.x);
      least = std::min(least, grey[i]);
      most = std::max(most, grey[i]);
    }
    if (most - least > kQrMinRange) threshold = least + most;
    int value = 0;
    for (int i = 0; i < kBits; ++i) {
      const IntgQrWalkModule& m = walk.modules[static_cast<size_t>(first + i)];
      const int inverts = ((m.masks >> maskShift) | maskAll) & 1;
      value = value << 1 | ((2 * grey[i] < threshold ? 1 : 0) ^ inverts);
    }
    work.codewords[work.codewordCount++] = value;
  }
  work.threshold = threshold;
}

// The same with the matrix's orientation chosen once for the whole walk rather than module by module.
template <typename Walk>
void CollectCodewords(IntgQrWork& work, const Walk& walk) {
  work.codewordCount = 0;
  const auto at = [&work](int row, int column) -> int32_t {
    if (static_cast<unsigned>(row) >= kQrMatrixSide || static_cast<unsigned>(column) >= kQrMatrixSide) return 255;
    return work.matrix[static_cast<size_t>(row)][static_cast<size_t>(column)];
  };
  const int a = work.rotateA;
  const int b = work.rotateB;
  const auto oriented = [&](auto turn) {
    if (work.transpose) {
      CollectCodewords(work, walk, [&](int row, int column) { return turn(column, row); });
    } else {
      CollectCodewords(work, walk, turn);
    }
  };
  if (a != 0) {
    oriented([&](int row, int column) { return at(a - column, row); });
  } else if (b != 0) {
    oriented([&](int row, int column) { return at(column, b - row); });
  } else {
    oriented(at);
  }
}

void ReadModel2Codewords(IntgQrWork& work) {
  CacheWalk(work.model2Walk, 2, work.version, [&](auto visit) { qr::WalkModel2(work.version, visit); });
  CollectCodewords(work, work.model2Walk);
}

void ReadModel1Codewords(IntgQrWork& work) {
  CacheWalk(work.model1Walk, 1, work.version, [&](auto visit) { qr::WalkModel1(work.version, visit); });
  CollectCodewords(work, work.model1Walk);
  if (work.codewordCount > 0) work.codewords[0] &= (1 << (8 - qr::kModel1LeadingBits)) - 1;
}

bool TryModel(IntgQrWork& work, int model) {
  work.model = model;
  if (model == 1) {
    ReadModel1Codewords(work);
  } else {
    ReadModel2Codewords(work);
  }
  return IntgQrCorrectAndDecode(work);
}

bool TryPass(IntgQrWork& work) {
  if (work.version > qr::kMaxModel1Version) {
    work.model = 2;
    return IntgQrReadFormatInfo(work) >= 0 && TryModel(work, 2);
  }
  work.model = 1;
  const int model1 = IntgQrReadFormatInfo(work);
  work.model = 2;
  const int model2 = IntgQrReadFormatInfo(work);
  if (model1 < 0 && model2 < 0) return false;
  if (model1 < 0) return TryModel(work, 2);
  if (model2 < 0) return TryModel(work, 1);
  const int first = model1 < model2 ? 1 : 2;
  return TryModel(work, first) || TryModel(work, 3 - first);
}

// The tiles of the re-binariser along one axis: as even as possible, none longer than 29 modules.
constexpr int kLongestTile = 29;
struct Tiling {
  int count;
  int base;  // modules of the first tiles
  int longTiles;
  int lastTile;  // of the last tile when the others are all base long
};

Tiling TilingOf(int size) {
  const int n = (size + kLongestTile - 1) / kLongestTile;
  const int q = size / n;
  const int rest = size - (n - 1) * q;
  if (rest <= kLongestTile) return {n, q, 0, rest};
  return {n, q, size - n * q, q + 1};
}

int TileLength(const Tiling& t, int index) {
  if (t.longTiles == 0) return index == t.count - 1 ? t.lastTile : t.base;
  return index >= t.count - t.longTiles ? t.base + 1 : t.base;
}

void BinarizeTile(IntgQrWork& work, int size, int top, int rows, int left, int columns) {
  std::array<int32_t, (kLongestTile + 2) * (kLongestTile + 2)> values{};
  const int stride = columns + 2;
  int32_t sum = 0;
  int32_t highest = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int32_t v = work.matrix[top + r][left + c];
      sum += v;
      highest = std::max(highest, v);
    }
  }
  const int32_t edge = (sum / (rows * columns) + highest) / 2;
  for (int r = -1; r <= rows; ++r) {
    for (int c = -1; c <= columns; ++c) {
      const int mr = top + r;
      const int mc = left + c;
      const bool inside = mr >= 0 && mc >= 0 && mr < size && mc < size;
      values[(r + 1) * stride + c + 1] = inside ? work.matrix[mr][mc] : edge;
    }
  }
  std::array<uint8_t, kLongestTile * kLongestTile> dark{};
  IntgLatticeFill& fill = work.tileFill;
  fill.rows = rows + 2;
  fill.columns = columns + 2;
  fill.values = values.data();
  fill.valueStride = stride;
  fill.fractionBits = 0;
  fill.output = dark.data();
  fill.outputStride = kLongestTile;
  IntgLatticeFillInit(fill);
  IntgLatticeBlockPass(fill);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) work.binarized[top + r][left + c] = dark[r * kLongestTile + c] == 1 ? 0 : 255;
  }
}

}  // namespace

int IntgQrDecodeFormatBits(IntgQrWork& work, std::array<int32_t, 15>& bits) {
  const IntgRange range = IntgArrayMinMax(bits.data(), qr::kFormatBits);
  const int32_t sum = range.min + range.max;
  work.threshold = sum;
  const uint32_t mask = work.model == 1 ? qr::kModel1FormatMask : qr::kModel2FormatMask;
  for (int k = 0; k < qr::kFormatBits; ++k) bits[k] = (2 * bits[k] < sum ? 1 : 0) ^ ((mask >> k) & 1);
  const IntgRsOutcome outcome = IntgRsDecode(IntgGetGaloisField(IntgFieldId::Gf16), bits, kFormatChecks);
  if (outcome.status < 0) return outcome.status;
  // Three errors at most are corrected; more can leave values that are no bits.
  if (std::ranges::any_of(bits, [](int32_t b) { return b != 0 && b != 1; })) return kIntgRsTooManyErrors;
  return outcome.status;
}

int IntgQrReadFormatInfo(IntgQrWork& work) {
  FormatRead read = DecodeCopy(work, [](int k) { return kFormatCopy1[k]; });
  if (read.corrections != 0) {
    const FormatRead second = DecodeCopy(work, [&](int k) { return FormatCopy2(work.size, k); });
    if (second.corrections >= 0 && (read.corrections < 0 || second.corrections < read.corrections)) read = second;
  }
  if (read.corrections < 0) return -1;
  work.level[work.model] = FormatField(read.bits, 13, 2);
  work.mask[work.model] = FormatField(read.bits, 10, 3);
  return read.corrections;
}

int IntgQrCodewordFromSamples(int32_t& threshold, const int32_t* grey, const int32_t* mask, int n) {
  const IntgRange range = IntgArrayMinMax(grey, n);
  if (range.max - range.min > kQrMinRange) threshold = range.min + range.max;
  int value = 0;
  for (int i = 0; i < n; ++i) value = value << 1 | ((2 * grey[i] < threshold ? 1 : 0) ^ (mask[i] & 1));
  return value;
}

void IntgQrBinarizeMatrix(IntgQrWork& work, int size) {
  const Tiling tiling = TilingOf(size);
  int top = 0;
  for (int i = 0; i < tiling.count; ++i) {
    const int rows = TileLength(tiling, i);
    int left = 0;
    for (int j = 0; j < tiling.count; ++j) {
      const int columns = TileLength(tiling, j);
      BinarizeTile(work, size, top, rows, left, columns);
      left += columns;
    }
    top += rows;
  }
  for (int r = 0; r < size; ++r) std::copy_n(work.binarized[r].begin(), size, work.matrix[r].begin());
}

bool IntgQrDecodeMatrix(IntgQrWork& work) {
  if (work.version < 1 || work.version > qr::kMaxVersion) return false;
  work.size = qr::SizeOfVersion(work.version);
  work.transpose = false;
  for (int pass = 0; pass < 4; ++pass) {
    if (pass == 2) IntgQrBinarizeMatrix(work, work.size);
    if (TryPass(work)) return true;
    work.transpose = !work.transpose;  // a mirror image reads transposed
  }
  return false;
}

}  // namespace kestro
