// The sub-engine mode's character reading on profiles of our own: edges from the filtered profile, the character's
// ends among them, and its value from its three most contrasted elements.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/code39/decode.h"

namespace kestro {
namespace {

constexpr int kLight = 220 * 256;
constexpr int kDark = 30 * 256;

// One character of the given value drawn into the tracker's samples: wide elements of ratio modules, the character
// spanning the 75 samples from the lead on.
void DrawCharacter(IntgScanTracker& t, int value, double ratio) {
  std::fill(t.samples.begin(), t.samples.end(), kLight);
  const double modules = 6 + 3 * ratio;
  const double unit = 75.0 / modules;
  double at = t.leadSamples;
  for (int i = 0; i < code39::kCharacterElements; ++i) {
    const bool wide = ((code39::kPatterns[static_cast<size_t>(value)] >> (8 - i)) & 1) != 0;
    const double width = (wide ? ratio : 1.0) * unit;
    if (i % 2 == 0) {
      for (int k = static_cast<int>(at + 0.5); k < static_cast<int>(at + width + 0.5); ++k) t.samples[k] = kDark;
    }
    at += width;
  }
}

class FilteredReading : public testing::Test {
 protected:
  void SetUp() override {
    // The hooks run at the tracker's run-extraction level only.
    IntgEngineSettings()[IntgSetting::TrackerRunExtraction] = 1;
    state_ = std::make_unique<IntgCode39State>();
    IntgScanTracker& t = state_->tracker;
    state_->trackerBuffers.Attach(t);
    t.user = state_.get();
    t.leadSamples = 50;
    t.sampleCount = 175;
    t.samplesPerModule = 5;
    t.edgesPerChar = code39::kCharacterElements + 1;
    t.defaultFirstEdge = 1;
    t.endSearch = kIntgFindLeftEnd | kIntgFindRightEnd;
  }

  int Read(int value, double ratio) {
    IntgScanTracker& t = state_->tracker;
    DrawCharacter(t, value, ratio);
    state_->filtered.keptThreshold = 0;
    IntgCode39FilteredEdges(t);
    if (IntgCode39TrimEdges(t) != kIntgHookAccepted) return -2;
    return IntgCode39PatternReader(t);
  }

  std::unique_ptr<IntgCode39State> state_;
};

// The reference widths are those of ratios 2 to 2.5; at 3, 'Q' (six narrow elements before its wide ones) falls
// beyond them.
TEST_F(FilteredReading, ReadsEveryCharacterAtTheUsualRatios) {
  for (const double ratio : {2.0, 2.25, 2.5}) {
    for (int value = 0; value < static_cast<int>(code39::kAlphabet.size()); ++value) {
      EXPECT_EQ(Read(value, ratio), value) << code39::kAlphabet[static_cast<size_t>(value)] << " at ratio " << ratio;
    }
  }
}

// At a module of more than a pixel, the character's ends move to where the profile crosses from its end bars to the
// light beyond them: between the samples either side of each step edge, at 50 and 125 here.
TEST_F(FilteredReading, PlacesTheEndsWhereTheProfileCrossesToTheLightBeyond) {
  IntgScanTracker& t = state_->tracker;
  t.moduleMilli = 2000;
  const int star = code39::kStartStop;
  DrawCharacter(t, star, 2.5);
  // Two bars well before the character, so that the light before it lies between edges.
  for (int k = 20; k < 24; ++k) t.samples[static_cast<size_t>(k)] = kDark;
  for (int k = 30; k < 34; ++k) t.samples[static_cast<size_t>(k)] = kDark;
  state_->filtered.keptThreshold = 0;
  IntgCode39FilteredEdges(t);
  ASSERT_EQ(IntgCode39TrimEdges(t), kIntgHookAccepted);
  ASSERT_EQ(IntgCode39PatternReader(t), star);
  const auto at = [&](int sample) { return (sample - t.samplesPerModule) * 64; };
  EXPECT_GT(t.edges[static_cast<size_t>(t.firstEdge)], at(49));
  EXPECT_LT(t.edges[static_cast<size_t>(t.firstEdge)], at(50));
  EXPECT_GT(t.edges[static_cast<size_t>(t.lastEdge)], at(124));
  EXPECT_LT(t.edges[static_cast<size_t>(t.lastEdge)], at(125));
}

TEST_F(FilteredReading, ReadsNothingWithoutRunExtraction) {
  IntgEngineSettings()[IntgSetting::TrackerRunExtraction] = 0;
  EXPECT_EQ(Read(code39::kStartStop, 2.5), -1);
}

TEST_F(FilteredReading, AFlatProfileHasNoEdgesToPlace) {
  IntgScanTracker& t = state_->tracker;
  std::fill(t.samples.begin(), t.samples.end(), kLight);
  IntgCode39FilteredEdges(t);
  EXPECT_NE(IntgCode39TrimEdges(t), kIntgHookAccepted);
}

TEST_F(FilteredReading, FilterSumsFullKernelsUsingTheirSymmetry) {
  const std::vector<int32_t> in{1, 2, 3, 4, 5, 6};
  const std::vector<int32_t> kernel{1, 10, 1};
  std::vector<int32_t> out(4, -1);
  IntgFilterConvolve(in, kernel, out);
  EXPECT_EQ(out, (std::vector<int32_t>{24, 36, 48, 60}));
}

// The lattice walk takes the smallest priority first: the clearer a character read, the sooner its neighbours are
// followed, ahead of a weaker read up to its margin's worth of columns nearer the start.
TEST(Code39VisitOrder, AClearReadGoesAheadOfAWeakerOneNearerTheStart) {
  auto state = std::make_unique<IntgCode39State>();
  IntgScanTracker& t = state->tracker;
  t.user = state.get();
  IntgTrackLattice& lattice = t.lattice;
  lattice.rows = kIntgCode39Rows;
  lattice.columns = kIntgCode39Columns;
  lattice.cells = state->cells;
  lattice.queue = state->queue;
  lattice.columnCounts = state->columnCounts;
  state->startColumn = kIntgCode39FirstColumn;
  const auto priority = [&](int margin, int col) {
    t.decodeMargin = margin;
    IntgQueueEntry entry;
    IntgCode39CellHook(t, entry, 0, col);
    return static_cast<int>(entry.priority);
  };
  // Margins are in the tracker's edge units, 1/64 sample: a clear pair split stands hundreds apart.
  EXPECT_LT(priority(200, 4), priority(40, 2));
  EXPECT_EQ(priority(200, 4), 31 - 200 + 32 * 3);
  // At equal margins the nearer column goes first.
  EXPECT_LT(priority(200, 3), priority(200, 4));
}

}  // namespace
}  // namespace kestro
