// Where UPC/EAN candidates are found: the guard test on crossing lists written by hand, read both ways, and the test
// on the fine scan's peaks. Only registration runs here; nothing is decoded.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/scan/edge_window.h"
#include "decoders/integrated/linear/upc_ean/decode.h"

namespace kestro {
namespace {

struct Rig {
  Rig() {
    IntgEngineInit();
    ctx.params = &request;
    ctx.image.width = 640;
    ctx.image.height = 480;
    IntgGlobal().image = &ctx.image;
    IntgEngineSettings()[IntgSetting::RegisterOnly] = 1;
  }
  ~Rig() {
    IntgGlobal().image = nullptr;
    IntgEngineSettings().SetEngineDefaults();
  }

  IntgDecodeParams request;
  IntgDecodeContext ctx;
};

// A crossing list behind its sentinels; the first crossing rises into the light.
struct Crossings {
  std::vector<int16_t> entries = std::vector<int16_t>(kIntgEdgeSentinels, kIntgEdgeSentinel);

  explicit Crossings(const std::vector<int>& positions) {
    for (const int p : positions) entries.push_back(static_cast<int16_t>(p));
  }
  const int16_t* End() const { return entries.data() + entries.size(); }
  uint32_t Pairs() const { return IntgEdgePairs(static_cast<uint32_t>(entries.size() - kIntgEdgeSentinels)); }
};

// A quiet zone from `quiet`, the guard at 100 (bar, space, bar of the given pixels), then a set-A 0 (3 2 1 1 modules
// of 4 pixels) and the edge after it.
std::vector<int> GuardAndCharacter(int quiet, std::array<int, 3> guard = {4, 4, 4}) {
  const int g = 100;
  const int c = g + guard[0] + guard[1] + guard[2];
  return {quiet, g, g + guard[0], g + guard[0] + guard[1], c, c + 12, c + 20, c + 24, c + 28, c + 38};
}

// The same seen from the other end of the line: mirrored positions, in increasing order.
std::vector<int> Mirrored(std::vector<int> positions) {
  constexpr int kLineEnd = 400;
  std::vector<int> out;
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) out.push_back(kLineEnd - *it);
  return out;
}

TEST(UpcEanFinders, AGuardWithItsQuietZoneAndFirstCharacterIsRegisteredEitherWay) {
  Rig rig;
  const Crossings forward(GuardAndCharacter(20));
  IntgScanUpcEanForward(forward.End(), forward.Pairs(), rig.ctx);
  ASSERT_EQ(rig.ctx.candidates.size(), 1U);
  EXPECT_EQ(rig.ctx.candidates[0].start, 100);
  EXPECT_EQ(rig.ctx.candidates[0].end, 140);
  EXPECT_EQ(rig.ctx.candidates[0].letter, 'E');

  rig.ctx.candidates.Clear();
  const Crossings backward(Mirrored(GuardAndCharacter(20)));
  IntgScanUpcEanBackward(backward.End(), backward.Pairs(), rig.ctx);
  ASSERT_EQ(rig.ctx.candidates.size(), 1U);
  EXPECT_EQ(rig.ctx.candidates[0].start, 300);  // the larger position first
  EXPECT_EQ(rig.ctx.candidates[0].end, 260);
}

TEST(UpcEanFinders, TheQuietZoneMustBeFourAndAHalfModulesOfTheTen) {
  Rig rig;
  // Guard and character span 40 pixels: the quiet zone needs 18.
  for (const auto& [quiet, found] : {std::pair{82, true}, {83, false}}) {
    rig.ctx.candidates.Clear();
    const Crossings list(GuardAndCharacter(quiet));
    IntgScanUpcEanForward(list.End(), list.Pairs(), rig.ctx);
    EXPECT_EQ(rig.ctx.candidates.size(), found ? 1U : 0U) << quiet;
  }
}

TEST(UpcEanFinders, ReadBackwardsTheGuardIsHeldToTwoAndAHalfModules) {
  Rig rig;
  // Guard pairs of 3 and 2 modules against the character's 28 pixels.
  const Crossings forward(GuardAndCharacter(20, {8, 4, 4}));
  IntgScanUpcEanForward(forward.End(), forward.Pairs(), rig.ctx);
  EXPECT_EQ(rig.ctx.candidates.size(), 1U);
  rig.ctx.candidates.Clear();
  const Crossings backward(Mirrored(GuardAndCharacter(20, {8, 4, 4})));
  IntgScanUpcEanBackward(backward.End(), backward.Pairs(), rig.ctx);
  EXPECT_TRUE(rig.ctx.candidates.empty());
}

TEST(UpcEanFinders, AGuardTooNarrowForItsCharacterEndsTheWalkOfTheList) {
  Rig rig;
  // A good find early on the line, then near its end a guard whose pairs are 1.5 modules each: the walk from the end
  // stops there.
  std::vector<int> positions = GuardAndCharacter(20);
  positions.insert(positions.end(), {151, 250, 253, 256, 259, 271, 279, 283, 287, 297});
  const Crossings list(positions);
  IntgScanUpcEanForward(list.End(), list.Pairs(), rig.ctx);
  EXPECT_TRUE(rig.ctx.candidates.empty());

  rig.ctx.candidates.Clear();
  const Crossings alone(GuardAndCharacter(20));
  IntgScanUpcEanForward(alone.End(), alone.Pairs(), rig.ctx);
  EXPECT_EQ(rig.ctx.candidates.size(), 1U);
}

TEST(UpcEanFinders, ThePeakTestNeedsNineEntriesForItsFirstRow) {
  Rig rig;
  // Positions in quarter samples, alternately maxima and minima, all strong. The first row's ratio holds over entries
  // 0, 3 and 8; the second row's over 0, 1 and 5 does not.
  const std::vector<int> positions = {0, 5, 10, 40, 60, 80, 100, 120, 140};
  std::vector<IntgFinePeak> peaks;
  for (size_t i = 0; i < positions.size(); ++i) {
    peaks.push_back({i % 2 == 0 ? positions[i] : -positions[i], i % 2 == 0 ? 100 : -100});
  }
  constexpr int32_t kThreshold = 50;
  EXPECT_FALSE(IntgTestUpcEanPattern(std::span(peaks).first(8), kThreshold, 1, rig.ctx));
  EXPECT_TRUE(rig.ctx.candidates.empty());
  EXPECT_TRUE(IntgTestUpcEanPattern(peaks, kThreshold, 1, rig.ctx));
  ASSERT_EQ(rig.ctx.candidates.size(), 1U);
  EXPECT_EQ(rig.ctx.candidates[0].end - rig.ctx.candidates[0].start, 140 >> 2);
  EXPECT_EQ(rig.ctx.candidates[0].modifier, '-');
}

// A fine-scan candidate's first character starts at the edge nearest where the guard says, when one is near enough.
TEST(UpcEanFinePeaks, TheFirstCharacterStartsAtTheNearestEdge) {
  // Edge units, 64 a sample; the guard's first edge is entry 6, so entries 2 to 4 are the candidates.
  const std::vector<int32_t> edges{0, 400, 1000, 1300, 1900, 2300, 2600, 2900};
  EXPECT_EQ(IntgUpcSnapCharacterStart(edges, 6, 1250), 1300);  // 1000 is within 5 samples too, but farther
  EXPECT_EQ(IntgUpcSnapCharacterStart(edges, 6, 1100), 1000);
  EXPECT_EQ(IntgUpcSnapCharacterStart(edges, 6, 1600), 1300);  // both 300 away: the first stands
  EXPECT_EQ(IntgUpcSnapCharacterStart(edges, 6, 500), 500);    // entry 1 is not looked at
  EXPECT_EQ(IntgUpcSnapCharacterStart(edges, 2, 100), 0);      // only entry 0 lies before
}

}  // namespace
}  // namespace kestro
