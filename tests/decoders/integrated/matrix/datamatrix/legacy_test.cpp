// The older levels, ECC 000 to ECC 140, which no encoder that can be installed makes any more: the published samples
// (the figures of ISO/IEC 16022 checked against them) photographed, upright, turned and mirrored.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decoders/integrated/matrix/datamatrix/ecc000.h"
#include "decoders/symbology/datamatrix/legacy.h"
#include "reads.h"

namespace kestro::testing_dm {
namespace {

// Checks the reading of old-level Data Matrix symbols from two sides. The frame tests turn stored
// module rows into artwork, photograph it in memory and send the image through the engine by way
// of the DmReads fixture, comparing the text that comes back with the text stored beside the rows.
// The search test uses no image: it encodes a known bit sequence with each level's convolutional
// code and hands the stream straight to the decoder, to pin down where its move budget ends.
struct LegacySample {
  // Used only in failure messages; the engine is never told which level to expect and has to find
  // it from the symbol.
  int level;
  std::string data;
  // Rows run from top to bottom and include the border: a solid left column and bottom row, and an
  // alternating top row and right column. The sides are odd, so the alternation starts and ends
  // dark and the top right corner is dark, where an ECC 200 symbol, with even sides, has a light
  // one. The first sample is 9 x 9, which leaves 7 x 7 modules inside the border.
  std::vector<std::string> rows;  // '#' dark
};

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. Order matters: the mirrored test picks its sample by index, and an entry inserted
// before that one would silently change which symbol it covers.
const std::vector<LegacySample>& Samples() {
  static const std::vector<LegacySample> samples = {
      {0,
       "123",
       {"#.#.#.#.#", "##.#####.", "###.....#", "####..##.", "#.###.###", "#####....", "##.##.###", "#.#.##.#.",
        "#########"}},
      {0,
       "Lower case, 7-bit!",
       {"#.#.#.#.#.#.#.#", "##.##.##.#####.", "#.###..##.#.###", "##.##..#.####..", "#..##.##...#.##",
        "#..#..#..#.....", "######.###..#.#", "####.#...##.##.", "#...###.###.###", "#......#...#...",
        "##..##.#..##..#", "#.#..#..#...##.", "##.#.##....####", "#.######.#####.", "###############"}},
      {50,
       "AB12-X",
       {"#.#.#.#.#.#.#", "###.#..##..#.", "##..#.#.##.##", "##.###..#.#..", "###.###.#.#.#", "#.##....##...",
        "####.#..##.##", "#..#..#####..", "##.#.####..##", "#.#####.#.#..", "##..#..####.#", "#..##.##.###.",
        "#############"}},
      {50,
       "0123456789 0123456",
       {"#.#.#.#.#.#.#.#", "##....#.....##.", "##.#.#.##.##.##", "#...#...#...#..", "#.######..#####",
        "##....#..#..#..", "#######......##", "##.##.#.####...", "#...##..##.##.#", "#...##..##.#.#.",
        "##....##.####.#", "####...##.#.##.", "#..####....##.#", "#.#..#.#...#.#.", "###############"}},
      {80,
       "SERIAL NUMBER",
       {"#.#.#.#.#.#.#.#.#", "##.#####.##..###.", "#.##.#.##.......#", "#####..#.#.......", "#..##.#.####....#",
        "#######..#...#.#.", "#...####......###", "#####..#.#.#...#.", "##..###.#..#..###", "#.###.#.#...#.##.",
        "########.....#.##", "#..#.#.###.##..#.", "#.##.##.##.#.#..#", "##.##.#..#.#.....", "##.#.#.##.#######",
        "#..#.##.##...#.#.", "#################"}},
      {80,
       "PART 4711 LOT 22",
       {"#.#.#.#.#.#.#.#.#", "######.##...#.##.", "#..#..#####..####", "##.#..#...#.#.#..", "##.##..###.#....#",
        "#...###...#.##...", "######.##.#####.#", "#.#....##..#...#.", "####..#.###.##.##", "##....#.##....#..",
        "#...####.##.#.###", "##.##.#..#..#.#..", "###.##..##..#.#.#", "#..#...##......#.", "####..#..##.#...#",
        "#.#...####.##..#.", "#################"}},
      {100,
       "AB12-X/7.5,Z",
       {"#.#.#.#.#.#.#.#.#.#", "######..###.#..###.", "##......####...#..#", "#.###.......#.##...",
        "#....#.#.#.#.#.#..#", "###..#.#.#...###.#.", "##.#.#.#..###....##", "##......#.####..#..",
        "##....#.#..########", "#.##....#...##.....", "#.#..##.###..#..###", "#.#.#.##..#..#.###.",
        "#.##.#.#.#..#..#..#", "#..###..#..#..####.", "####.....#.#..#.###", "#.#.###.#.#.#.#.#..",
        "#.####.#.###.###..#", "#..#..#.##....####.", "###################"}},
      {100,
       "wafer#0042",
       {"#.#.#.#.#.#.#.#.#.#", "##.####.##..######.", "##.##..#####...##.#", "#.....##..#.#.#..#.",
        "#......###.####..##", "#.######.##..##..#.", "##..##.###......#.#", "#.....##.####.#.#..",
        "##..#.####......###", "#..............#...", "#...####.##..#..#.#", "#.#..###.##..#.###.",
        "###.#.#.##..###..##", "#.####.##...#.##.#.", "#.###.....#...#.#.#", "#.######.##.###.##.",
        "#####.##.#.#.#..###", "#..#........#....#.", "###################"}},
      {140, "9876543", {"#.#.#.#.#.#.#.#.#.#.#", "##.....##.####..#..#.", "#.#..#...#...#.###.##",
                        "#.#...#.####..###.#..", "#......#..###.###.#.#", "#..#..##...#.#...##..",
                        "#..###...##.##.....##", "##........###...#....", "##.......#...#.#...##",
                        "#...##.##..#######.#.", "#.######.##...#..#.##", "#..#.##.####.#..###..",
                        "##.#..#.#####.#..##.#", "##.##.##.###.....##..", "####..##.##....##.#.#",
                        "#...###.###..#.##.##.", "####.##....#.###...##", "##.###.#..###.#.##.#.",
                        "#..#.#.###.#..#.....#", "#..##..###..#...####.", "#####################"}},
      {140,
       "THE QUICK BROWN FOX JUMPS OVER 13 LAZY DOGS",
       {"#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#", "###...##..#..#.#....#...##...#..#.##.",
        "##.###.##..#....#.##..#.##..##.#..###", "##.########....##...#.#..##.#...#..#.",
        "#.##.##...###..#.....###..#.##.###..#", "##...####...##.#...##..###.#.######..",
        "#.#.#.##..###.#...##..#.#.#...#..##.#", "#.#.#..##.##.####.###...######..###..",
        "#..##..#.#####.#.###.#...#..#..##...#", "#.###..#.##...##.#...##.#####.#.#..#.",
        "##.#.#..###..#..#......#.#..#.##....#", "#..##.#.##.#.#..####.##.#..#.##.#.##.",
        "##..###..#.#.#..###..##.##.##.###.#.#", "#.#...####.#.##.#.###..#.#.#######...",
        "##.##.....##.####.##..###.#..#.#.#.##", "#.#.#...##.#.####.####.###..#......#.",
        "#.##...#.##.......####....#...#####.#", "#.#...........##.###.####.....#..#.#.",
        "##..##..##.#..#...###.#.#..#.#..##..#", "#...##.###..#.#..#..##.#......#.####.",
        "#..#.#.#..#..#.####.####.###.###....#", "##.#..#..#.###....#.#.##..##...#..##.",
        "###..#...#.##......##.####..#.##.#..#", "#.#.##.#.##..#.#.#..#.###..###..#.##.",
        "#...#.#.###.###..#.#......#.##.#..###", "###..###.####..##.##.#..#.#...##..#..",
        "#####.#..#.#...#.###########.#.##.###", "#..###.###.###....#...#...#.....#....",
        "#.###..####.....#.#.#####..###..###.#", "##....####.....#.....##..####..##.#..",
        "#.#....#.#.#####.#.####.####..###..##", "##.#.#.###...##.#.#..###.#....######.",
        "#...#..#.####....#...##...#...#####.#", "#...#.#.#...#####.#...#..##.#.#.#..#.",
        "#####..#..#.#.####...#..#..#.....#..#", "#.#.#.####.....#.###..##...###..####.",
        "#####################################"}},
  };
  return samples;
}

// Mirroring reverses each row from left to right, which moves the solid column to the right side
// while the solid row stays at the bottom. Turned a quarter so that the solid sides meet at the
// lower left again, such a symbol is the original with rows and columns exchanged.
Artwork Draw(const LegacySample& sample, bool mirrored) {
  ModuleRows modules;
  for (const std::string& row : sample.rows) {
    std::vector<bool> r;
    for (const char c : row) r.push_back(c == '#');
    if (mirrored) std::reverse(r.begin(), r.end());
    modules.push_back(r);
  }
  return DrawModules(modules);
}

// Adds no setting of its own: the Data Matrix switch set by the base fixture is all these levels
// need.
class LegacyFrames : public DmReads {};

TEST_F(LegacyFrames, EverySampleReadsItsText) {
  for (const LegacySample& sample : Samples()) {
    // One upright view, one slight turn and one that leaves the symbol nearly upside down, so no
    // sample passes merely because its sides lie along the pixel rows.
    for (const double angle : {0.0, 27.0, 150.0}) {
      Image frame = Photograph(Draw(sample, false), {.moduleSize = 6, .angle = angle});
      const auto got = Decode(frame);
      EXPECT_EQ(got.size(), 1U) << "ECC " << sample.level << " " << sample.data << " at " << angle;
      // The count is checked with EXPECT so that the other angles and samples still run after a
      // failure; this line then keeps got[0] from being touched when there is no read.
      if (got.size() != 1) continue;
      EXPECT_EQ(got[0].data, sample.data);
      // The modifier is compared as a character code. In the AIM identifiers for Data Matrix, ]d0
      // stands for ECC 000 to 140, while ECC 200 uses the higher digits.
      EXPECT_EQ(got[0].modifier, '0');
    }
  }
}

TEST_F(LegacyFrames, AMirroredSampleReadsThroughTheTransposedMatrix) {
  // Index 6 is the 19 x 19 sample of ECC 100, "AB12-X/7.5,Z".
  const LegacySample& sample = Samples()[6];
  Image frame = Photograph(Draw(sample, true), {.moduleSize = 6, .angle = 10});
  EXPECT_EQ(ReadOne(frame), sample.data);
}

// An error-free stream takes one forward move per depth, so its length in moves is known exactly.
TEST(LegacySearch, APathThatReachesTheEndOnlyWithTheLastMoveFails) {
  for (const datamatrix::LegacyLevel& level : datamatrix::kLegacyLevels) {
    // A level without a convolutional code has no path to search, so there is no budget to test.
    if (level.code == nullptr) continue;
    const datamatrix::ConvolutionalCode& code = *level.code;
    const int depths = 60;
    IntgEccBitReader stream;
    uint32_t history = 0;
    uint32_t seed = 12345;
    std::vector<uint32_t> inputs;
    for (int depth = 0; depth < depths; ++depth) {
      // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same inputs on every
      // run. The inputs are taken from bit 16 upward because the lowest bits of such a generator
      // repeat after very few steps.
      seed = seed * 1103515245 + 12345;
      // The last tailSteps depths feed zeros to flush the history. They produce output like the
      // others but carry no data, so they are left out of inputs. With 4 tail steps, for instance,
      // depths 0 to 55 carry data and 56 to 59 are the tail.
      const uint32_t input = depth < depths - code.tailSteps ? (seed >> 16) & ((1U << code.inputBits) - 1) : 0;
      if (depth < depths - code.tailSteps) inputs.push_back(input);
      // The input has to enter the history before the output is taken, since each output group
      // depends on the current input as well as on earlier ones.
      history = code.Shift(history, input);
      const uint32_t output = code.Output(history);
      // The highest output bit goes first. A zero bit only lengthens the stream, so bitCount must
      // grow for both values or the later bits would slide forward.
      for (int bit = code.outputBits - 1; bit >= 0; --bit) {
        if ((output >> bit & 1) != 0) stream.Set(stream.bitCount);
        ++stream.bitCount;
      }
    }
    // The stream needs exactly 60 forward moves. A budget of 60 must still give 0, because
    // arriving with the last permitted move counts as running out; 61 is the smallest budget that
    // succeeds. Together the two values fix the limit to a single move.
    for (const int budget : {depths, depths + 1}) {
      // The decoder leaves its result in the reader it was given, as the reads below show, so each
      // budget starts from a fresh copy of the encoded stream.
      IntgEccBitReader reader = stream;
      const int32_t bits = IntgEccConvolutionalDecode(level.number, reader, budget);
      if (budget == depths) {
        EXPECT_EQ(bits, 0) << "ECC " << level.number << ": the last move of the budget reached the end";
        continue;
      }
      // The returned length counts data bits without the tail: with 3 input bits and 4 tail steps
      // it would be 56 * 3 = 168. A wrong length ends the test here, as comparing the inputs one
      // by one would then mean little.
      ASSERT_EQ(bits, static_cast<int32_t>(inputs.size()) * code.inputBits) << "ECC " << level.number;
      for (size_t k = 0; k < inputs.size(); ++k) {
        EXPECT_EQ(reader.ReadMsbFirst(code.inputBits), inputs[k]) << "ECC " << level.number << ", depth " << k + 1;
      }
    }
  }
}

}  // namespace
}  // namespace kestro::testing_dm
