// The structure of a Han Xin Code symbol (ISO/IEC 20830): sizes, the alignment structure, the function modules, the
// data masks and the Reed-Solomon blocks. Modules are (row, column) from the top left corner, 0-based.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kestro::hanxin {

inline constexpr int kVersions = 84;
inline constexpr int kLevels = 4;  // of error correction, L1 .. L4
inline constexpr int kLargestSize = 189;
inline constexpr int kCornerZone = 9;  // a corner's finder pattern, its separator and its function information
inline constexpr int kInterleavePeriod = 13;

constexpr int SymbolSize(int version) { return 21 + 2 * version; }

// From version 4 on the symbol is cut into tiles, counted from the right edge for columns and from the top edge for
// rows: `repeats` tiles of `spacing` modules, then one of `remainder` - 1; tile boundaries are shared.
struct AlignmentGrid {
  uint8_t spacing = 0;
  uint8_t remainder = 0;
  uint8_t repeats = 0;
};

struct VersionInfo {
  AlignmentGrid grid;
  uint16_t codewords = 0;  // data and check codewords
};

struct BlockGroup {
  uint8_t count = 0;
  uint8_t length = 0;  // codewords of each block
  uint8_t dataWords = 0;
};
using BlockLayout = std::array<BlockGroup, 3>;

extern const std::array<VersionInfo, kVersions> kVersionInfo;                  // index version - 1
extern const std::array<std::array<BlockLayout, kLevels>, kVersions> kBlocks;  // index version - 1, level

constexpr int TotalCodewords(const BlockLayout& layout) {
  int total = 0;
  for (const BlockGroup& group : layout) total += group.count * group.length;
  return total;
}

// The function modules of one version: 1 where a module is no data module. map holds SymbolSize(version)^2 bytes,
// row by row.
void MarkFunctionModules(int version, std::span<uint8_t> map);

// Whether the data mask flips the module at 1-based row i and column j.
constexpr bool MaskFlips(int mask, int i, int j) {
  switch (mask) {
    case 1:
      return (i + j) % 2 == 0;
    case 2:
      return ((i + j) % 3 + j % 3) % 2 == 0;
    case 3:
      return (i % j + j % i + i % 3 + j % 3) % 2 == 0;
    default:
      return false;
  }
}

// The function information: 34 modules, read as seven 4-bit symbols over GF(16) with four check symbols. The version
// code is the version plus 20.
inline constexpr int kFunctionInfoRegion = 17;  // modules beside one finder
inline constexpr int kFunctionInfoSymbols = 7;
inline constexpr int kFunctionInfoChecks = 4;
inline constexpr int kVersionCodeOffset = 20;

// The finder pattern with its separator, read from the symbol's corner: the top left, top right and bottom right
// corners hold the first form, the bottom left corner the second. 1 is dark.
inline constexpr int kFinderZone = 8;
inline constexpr std::array<uint8_t, kFinderZone> kFinderFirstForm = {0b11111110, 0b10000000, 0b10111110, 0b10100000,
                                                                      0b10101110, 0b10101110, 0b10101110, 0b00000000};
inline constexpr std::array<uint8_t, kFinderZone> kFinderSecondForm = {0b11101010, 0b11101010, 0b11101010, 0b00001010,
                                                                       0b11111010, 0b00000010, 0b11111110, 0b00000000};

}  // namespace kestro::hanxin
