// The second ECC 200 reader: from the finder corner it grows a grid of nodes, the centres of every second module,
// best node first, thresholds the modules locally and tries a decode at every even size until the border is reached.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/session/handoff.h"
#include "decoders/integrated/matrix/datamatrix/context.h"

namespace kestro {

struct IntgDecodeContext;

inline constexpr int kIntgDmGridNodes = 16;
inline constexpr int kIntgDmGrowModules = 26;
inline constexpr int32_t kIntgDmNodeUnplaced = -2;
inline constexpr int32_t kIntgDmNodeOutside = -3;

struct IntgDmNode {
  IntgPoint at;
  int32_t quality = kIntgDmNodeOutside;
};

struct IntgDmQueued {
  uint8_t row = 0;
  uint8_t col = 0;
  int16_t quality = 0;
};

// The grid-growing reader's state beside its IntgDmContext. Node (i, j) is the centre of symbol module (2i - 1, 2j -
// 1), the finder's row and column being module 0; module value (r, c) is symbol module (r + 1, c + 1).
struct IntgDmGrowState {
  std::array<std::array<IntgDmNode, kIntgDmGridNodes>, kIntgDmGridNodes> nodes{};
  std::array<IntgDmQueued, kIntgDmGridNodes * kIntgDmGridNodes> queue{};
  int queued = 0;
  std::array<std::array<int32_t, kIntgDmGrowModules>, kIntgDmGrowModules> values{};  // grey x 4
  std::array<std::array<int32_t, kIntgDmGrowModules>, kIntgDmGrowModules> thresholds{};
  // Where each value was last sampled, and in which sampling round: a module whose nodes have not moved since keeps
  // its value. A new round starts whenever the sampler may have changed.
  std::array<std::array<IntgPoint, kIntgDmGrowModules>, kIntgDmGrowModules> sampledAt{};
  std::array<std::array<uint32_t, kIntgDmGrowModules>, kIntgDmGrowModules> sampledRound{};
  uint32_t samplingRound = 0;
  IntgPointSampler sampler = IntgSampleBilinear;
  int32_t greyThreshold = 0;  // of the current scale, grey
  IntgPoint corner;
  IntgPoint rowStep;     // one period (a dark and a light module) along the vertical leg: from node row to node row
  IntgPoint colStep;     // along the horizontal leg
  int32_t polarity = 0;  // XOR-ed into every grey value
  int nodes_ = 0;        // grid size in nodes; the symbol has 2 x nodes - 4 modules a side
};

// 0 when no seed was found at any scale, 1 when one was (a symbol it decoded is reported), 2 when the host asked to
// stop after the seed.
int IntgDecodeDataMatrix(const IntgDmCorner& corner, IntgDecodeContext& ctx, int mask, int contrast);

// The quality of the refined node, or -1 when the seed pattern is not there.
int32_t IntgDmRefineNode(IntgDmGrowState& g, IntgDecodeContext& ctx, int row, int col, bool checkSeed);
void IntgDmGrowNodes(IntgDmGrowState& g, IntgDecodeContext& ctx);
// Where module value (row, col) lies, between its nodes.
IntgPoint IntgDmModuleCentre(const IntgDmGrowState& g, int row, int col);
// Counts of what speaks against a 2 x 2 timing group whose reference module r is light (the others dark) or dark.
int IntgDmTimingLightScore(int32_t r, int32_t a, int32_t b, int32_t c);
int IntgDmTimingDarkScore(int32_t r, int32_t a, int32_t b, int32_t c, int weight);

}  // namespace kestro
