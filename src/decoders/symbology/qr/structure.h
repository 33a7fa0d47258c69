// What ISO/IEC 18004 fixes about the size, the error-correction blocks and the alignment patterns of QR Code and
// Micro QR Code, and the same for the original QR Code, Model 1.
#pragma once

#include <array>
#include <optional>

#include "base/static_vector.h"

namespace kestro::qr {

enum class Model { One = 1, Two = 2 };

// From the weakest protection to the strongest.
enum class Level { L, M, Q, H };

constexpr char LetterOf(Level level) { return "LMQH"[static_cast<int>(level)]; }

inline constexpr int kMaxVersion = 40;
inline constexpr int kMaxModel1Version = 14;
inline constexpr int kFirstVersionWithVersionInfo = 7;

// The edge of a symbol in modules, and back.
constexpr int SizeOfVersion(int version) { return 4 * version + 17; }
constexpr int VersionOfSize(int size) { return (size - 17) / 4; }

inline constexpr int kMaxSize = SizeOfVersion(kMaxVersion);
inline constexpr int kMaxCodewords = 3706;
inline constexpr int kFinderSize = 7;
inline constexpr int kTimingLine = 6;  // the row and the column of the timing patterns

// How the codewords of a symbol divide into Reed-Solomon blocks. The last dataWords % blocks blocks hold one data
// word more than the others.
struct BlockLayout {
  int blocks = 1;
  int dataWords = 0;  // of all blocks
  int checksPerBlock = 0;

  constexpr int CheckWords() const { return blocks * checksPerBlock; }
  constexpr int ShortBlocks() const { return blocks - dataWords % blocks; }
  constexpr int DataWordsOf(int block) const { return dataWords / blocks + (block >= ShortBlocks()); }
  // The data words of all earlier blocks.
  constexpr int DataStartOf(int block) const {
    return block * (dataWords / blocks) + std::max(block - ShortBlocks(), 0);
  }

  // With the check words after all data, likewise block by block.
  constexpr int CheckStartOf(int block) const { return dataWords + block * checksPerBlock; }

  // Where a block's words stand in the interleaved sequence of a Model 2 symbol.
  constexpr int InterleavedData(int block, int word) const {
    return word * blocks + block - (word == dataWords / blocks ? ShortBlocks() : 0);
  }
  constexpr int InterleavedCheck(int block, int word) const { return dataWords + word * blocks + block; }
};

// Nothing for a version that the model does not have.
std::optional<BlockLayout> BlocksOf(Model model, int version, Level level);

// The rows, and equally the columns, on which the alignment patterns of a Model 2 symbol are centred. The first is
// always the timing line and the last size - 7, also in version 1, which has no alignment pattern.
inline constexpr int kMaxAlignmentLines = 7;
using AlignmentLines = StaticVector<int, kMaxAlignmentLines>;
AlignmentLines AlignmentLinesOf(int version);

// One of the eight kinds of Micro QR Code symbol.
struct MicroSymbol {
  int version = 1;             // M1 to M4
  std::optional<Level> level;  // M1 only detects errors
  int dataBits = 0;
  int checkWords = 0;

  constexpr int Size() const { return 2 * version + 9; }
  // The last data word of M1 and M3 has four bits.
  constexpr int DataWords() const { return (dataBits + 7) / 8; }
};

// By the symbol number of the format information.
inline constexpr std::array<MicroSymbol, 8> kMicroSymbols{{
    {1, std::nullopt, 20, 2},
    {2, Level::L, 40, 5},
    {2, Level::M, 32, 6},
    {3, Level::L, 84, 6},
    {3, Level::M, 68, 8},
    {4, Level::L, 128, 8},
    {4, Level::M, 112, 10},
    {4, Level::Q, 80, 14},
}};

}  // namespace kestro::qr
