/*
 * Works out how many codewords a QR Code symbol holds, how they divide into error-correction
 * blocks, and where the centre lines of its alignment patterns run. The two tables give only what
 * cannot be computed. BlocksOf combines a table entry with the symbol's capacity, which is derived
 * from its geometry, so the tables and the capacity formulas must agree. The static_asserts check
 * those formulas at the lowest and highest version of each model. AlignmentLineCount serves both
 * the capacity and the line positions, which keeps the two consistent.
 */
#include "decoders/symbology/qr/structure.h"

#include <cstdint>

namespace kestro::qr {
namespace {

// Data words are not stored: BlocksOf gets them as the capacity less all check words.
struct Model2Blocks {
  uint8_t blocks;
  uint8_t checksPerBlock;
};

// ISO/IEC 18004, table 9: a row per version, levels L, M, Q, H.
constexpr Model2Blocks kModel2Blocks[kMaxVersion][4] = {
    {{1, 7}, {1, 10}, {1, 13}, {1, 17}},      {{1, 10}, {1, 16}, {1, 22}, {1, 28}},
    {{1, 15}, {1, 26}, {2, 18}, {2, 22}},     {{1, 20}, {2, 18}, {2, 26}, {4, 16}},
    {{1, 26}, {2, 24}, {4, 18}, {4, 22}},     {{2, 18}, {4, 16}, {4, 24}, {4, 28}},
    {{2, 20}, {4, 18}, {6, 18}, {5, 26}},     {{2, 24}, {4, 22}, {6, 22}, {6, 26}},
    {{2, 30}, {5, 22}, {8, 20}, {8, 24}},     {{4, 18}, {5, 26}, {8, 24}, {8, 28}},
    {{4, 20}, {5, 30}, {8, 28}, {11, 24}},    {{4, 24}, {8, 22}, {10, 26}, {11, 28}},
    {{4, 26}, {9, 22}, {12, 24}, {16, 22}},   {{4, 30}, {9, 24}, {16, 20}, {16, 24}},
    {{6, 22}, {10, 24}, {12, 30}, {18, 24}},  {{6, 24}, {10, 28}, {17, 24}, {16, 30}},
    {{6, 28}, {11, 28}, {16, 28}, {19, 28}},  {{6, 30}, {13, 26}, {18, 28}, {21, 28}},
    {{7, 28}, {14, 26}, {21, 26}, {25, 26}},  {{8, 28}, {16, 26}, {20, 30}, {25, 28}},
    {{8, 28}, {17, 26}, {23, 28}, {25, 30}},  {{9, 28}, {17, 28}, {23, 30}, {34, 24}},
    {{9, 30}, {18, 28}, {25, 30}, {30, 30}},  {{10, 30}, {20, 28}, {27, 30}, {32, 30}},
    {{12, 26}, {21, 28}, {29, 30}, {35, 30}}, {{12, 28}, {23, 28}, {34, 28}, {37, 30}},
    {{12, 30}, {25, 28}, {34, 30}, {40, 30}}, {{13, 30}, {26, 28}, {35, 30}, {42, 30}},
    {{14, 30}, {28, 28}, {38, 30}, {45, 30}}, {{15, 30}, {29, 28}, {40, 30}, {48, 30}},
    {{16, 30}, {31, 28}, {43, 30}, {51, 30}}, {{17, 30}, {33, 28}, {45, 30}, {54, 30}},
    {{18, 30}, {35, 28}, {48, 30}, {57, 30}}, {{19, 30}, {37, 28}, {51, 30}, {60, 30}},
    {{19, 30}, {38, 28}, {53, 30}, {63, 30}}, {{20, 30}, {40, 28}, {56, 30}, {66, 30}},
    {{21, 30}, {43, 28}, {59, 30}, {70, 30}}, {{22, 30}, {45, 28}, {62, 30}, {74, 30}},
    {{24, 30}, {47, 28}, {65, 30}, {77, 30}}, {{25, 30}, {49, 28}, {68, 30}, {81, 30}},
};

// Here words counts data and check words together, and the number of blocks follows from the
// capacity.
struct Model1Block {
  uint8_t words;
  uint8_t dataWords;
};

// A symbol holds as many of these blocks as fit into it; a row per version, levels L, M, Q, H.
constexpr Model1Block kModel1Blocks[kMaxModel1Version][4] = {
    {{26, 19}, {26, 16}, {26, 13}, {26, 9}},       {{46, 36}, {46, 30}, {46, 24}, {46, 16}},
    {{72, 57}, {72, 44}, {72, 36}, {72, 24}},      {{100, 80}, {100, 60}, {100, 50}, {100, 34}},
    {{134, 108}, {134, 82}, {134, 68}, {67, 23}},  {{170, 136}, {85, 53}, {85, 43}, {85, 29}},
    {{212, 170}, {106, 66}, {106, 54}, {70, 24}},  {{128, 104}, {128, 80}, {128, 64}, {85, 29}},
    {{153, 123}, {153, 93}, {102, 52}, {102, 34}}, {{179, 145}, {179, 111}, {119, 61}, {89, 31}},
    {{208, 168}, {104, 64}, {104, 52}, {83, 29}},  {{238, 192}, {119, 73}, {119, 61}, {95, 33}},
    {{180, 144}, {135, 83}, {135, 69}, {90, 32}},  {{203, 163}, {152, 92}, {122, 62}, {101, 35}},
};

constexpr int AlignmentLineCount(int version) { return version / 7 + 2; }

// The modules that the function patterns leave, in whole codewords.
constexpr int Model2Codewords(int version) {
  const int size = SizeOfVersion(version);
  // Three finders with their separators, two copies of the 15 format bits and one module that is
  // always dark.
  constexpr int kFindersAndFormat = 3 * 8 * 8 + 2 * 15 + 1;
  // Each timing pattern runs between two 8-module corners, hence size - 16 modules for each of the
  // two.
  int modules = size * size - kFindersAndFormat - 2 * (size - 16);
  if (version > 1) {
    const int lines = AlignmentLineCount(version);
    // Patterns centred on a timing line share five modules with it. Those were already subtracted
    // above, so they are given back below.
    const int onTimingLines = 2 * (lines - 2);
    // Three of the crossings fall on finders and have no pattern. Version 7 has 3 lines: 6
    // patterns less 2 x 5 shared modules take 140.
    modules -= 25 * (lines * lines - 3) - 5 * onTimingLines;
  }
  if (version >= kFirstVersionWithVersionInfo) modules -= 2 * 18;
  // The division drops the remainder bits: version 2 leaves 359 modules, which are 44 codewords
  // and 7 bits.
  return modules / 8;
}
static_assert(Model2Codewords(1) == 26 && Model2Codewords(kMaxVersion) == kMaxCodewords);

// Every second block along the right and the bottom edge is an extension pattern and carries no data.
constexpr int Model1Codewords(int version) {
  // Each of the two edges has version / 2 of them, so version 14 loses 14 codewords and keeps 610.
  const int extensionPatterns = 2 * (version / 2);
  return 2 * version * version + 16 * version + 8 - extensionPatterns;
}
static_assert(Model1Codewords(1) == 26 && Model1Codewords(kMaxModel1Version) == 610);

}  // namespace

std::optional<BlockLayout> BlocksOf(Model model, int version, Level level) {
  // This test guards the table lookups below, which index by version - 1.
  if (version < 1 || version > (model == Model::One ? kMaxModel1Version : kMaxVersion)) return std::nullopt;
  if (model == Model::One) {
    const auto [words, dataWords] = kModel1Blocks[version - 1][static_cast<int>(level)];
    // Codewords that fill no whole block are left out: version 14 at level L has 610 / 203 = 3
    // blocks and one codeword over.
    const int blocks = Model1Codewords(version) / words;
    return BlockLayout{blocks, blocks * dataWords, words - dataWords};
  }
  const auto [blocks, checksPerBlock] = kModel2Blocks[version - 1][static_cast<int>(level)];
  // Version 5 at level Q has 134 codewords and 4 blocks of 18 checks, which leaves 62 data words:
  // two blocks of 15, then two of 16.
  return BlockLayout{blocks, Model2Codewords(version) - blocks * checksPerBlock, checksPerBlock};
}

AlignmentLines AlignmentLinesOf(int version) {
  // Annex E: the lines lie an even spacing apart, and the first gap takes what is left. Version 32 rounds down.
  const int last = SizeOfVersion(version) - kFinderSize;
  const int gaps = AlignmentLineCount(version) - 1;
  // Rounds the spacing up to an even number. Version 15 spans 64 modules in 3 gaps, so the spacing
  // is 22 and the lines are 6, 26, 48 and 70.
  const int spacing = version == 32 ? 26 : (last - kTimingLine + 2 * gaps - 1) / (2 * gaps) * 2;
  AlignmentLines lines;
  lines.Push(kTimingLine);
  // Counting back from the last line makes the first gap the one that differs, and gap 0 puts the
  // final line exactly on last.
  for (int gap = gaps - 1; gap >= 0; --gap) lines.Push(last - gap * spacing);
  return lines;
}

}  // namespace kestro::qr
