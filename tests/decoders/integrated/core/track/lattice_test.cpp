#include "decoders/integrated/core/track/lattice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "decoders/integrated/core/track/code128_tracker.h"
#include "decoders/integrated/core/track/track_scene.h"

namespace kestro {
namespace {

const ZintSymbol kSymbol{BARCODE_CODE128, "TRACK-42"};
constexpr int kRows = Code128Lattice::kRows;
constexpr int kSeedColumn = Code128Lattice::kSeedColumn;

// Paints paper over a band of the symbol: from module `from` to `to` along it, `across` pixels either side of its
// middle line.
void Scratch(BarScene& scene, double from, double to, double across) {
  for (int y = 0; y < scene.frame.Height(); ++y) {
    for (int x = 0; x < scene.frame.Width(); ++x) {
      const double c = std::cos(scene.Radians()), s = std::sin(scene.Radians());
      const double dx = x + 0.5 - scene.shot.centre.x, dy = y + 0.5 - scene.shot.centre.y;
      const double along = (dx * c + dy * s) / scene.shot.moduleSize + scene.symbolModules / 2;
      const double off = dy * c - dx * s;
      if (along >= from && along <= to && std::abs(off) <= across) scene.frame.At(x, y) = scene.shot.paper;
    }
  }
}

BarScene TiltedSymbol(bool scratched) {
  BarScene scene(BarWidths(kSymbol), 20, {.moduleSize = 3, .angle = 7});
  if (scratched) Scratch(scene, 44, 77, 2.5);  // characters 4 to 6 on the middle line
  scene.Develop();
  // The candidate as a scan finds it: the bar ends about the middle line go to c0 and c1.
  scene.ctx.line.direction = IntgLineDirection::Horizontal;
  scene.ctx.segment = {{scene.shot.centre.x - 40, scene.shot.centre.y + 8},
                       {scene.shot.centre.x + 40, scene.shot.centre.y + 8}};
  EXPECT_FALSE(IntgIsRegionDecoded(scene.ctx, 12));
  return scene;
}

IntgLineF CharacterLine(const BarScene& scene, int index, double across = 0) {
  return {scene.At(11.0 * index, across), scene.At(11.0 * (index + 1), across)};
}

class LatticeWalk : public testing::TestWithParam<bool> {};

TEST_P(LatticeWalk, OneSeedFillsEveryColumnAndTheVotesGiveTheSymbol) {
  SettingsScope settings;
  BarScene scene = TiltedSymbol(GetParam());
  const std::vector<int> values = Code128Values(BarWidths(kSymbol));
  Code128Lattice walker(scene.ctx, static_cast<int>(values.size()));
  // Seeded on the first row, so that a move up the bars wraps to the last.
  ASSERT_TRUE(walker.Walk(CharacterLine(scene, kSeedColumn - 1), 0));
  const IntgTrackLattice& lattice = walker.reader.t.lattice;
  for (int col = 1; col < walker.columns - 1; ++col) {
    EXPECT_GT(lattice.columnCounts[col - 1], 2) << col;
    EXPECT_LE(lattice.columnCounts[col - 1], lattice.maxPerColumn) << col;
  }
  int wrapped = 0;
  for (int row = kRows / 2; row < kRows; ++row) wrapped += lattice.At(row, kSeedColumn).state == kIntgCellDecoded;
  EXPECT_GT(wrapped, 0);
  for (int row = 0; row <= kRows; ++row) {
    EXPECT_EQ(lattice.At(row, 0).state, kIntgCellBorder);
    EXPECT_EQ(lattice.At(row, walker.columns - 1).state, kIntgCellBorder);
  }
  if (GetParam()) {
    // Behind the scratch the seed's own row could not be read; the other rows carried the walk past it.
    EXPECT_EQ(lattice.At(0, 6).state, kIntgCellUnvisited);
  }
  EXPECT_EQ(walker.Votes(), values);
  EXPECT_GE(IntgLatticeAgreement(1, walker.columns - 2, lattice.cells, kRows, walker.columns, false, 1), 90);
  EXPECT_FALSE(IntgLatticeFewMisses(walker.reader.t));
}

INSTANTIATE_TEST_SUITE_P(Scratch, LatticeWalk, testing::Bool());

// A host stop inside a reader is an exception that leaves through the walk and the tracker.
int readsBeforeStop = 0;
int StopAfterAFewReads(IntgScanTracker& t) {
  if (++readsBeforeStop == 5) throw IntgDecodeStopped{};
  return ReadCode128Character(t);
}

TEST(LatticeWalk, AStopInsideAReaderUnwindsTheWalk) {
  SettingsScope settings;
  BarScene scene = TiltedSymbol(false);
  const std::vector<int> values = Code128Values(BarWidths(kSymbol));
  Code128Lattice walker(scene.ctx, static_cast<int>(values.size()));
  walker.reader.t.decode = StopAfterAFewReads;
  readsBeforeStop = 0;
  EXPECT_THROW(walker.Walk(CharacterLine(scene, kSeedColumn - 1), 0), IntgDecodeStopped);
  EXPECT_EQ(readsBeforeStop, 5);
  // The tracker is fit for the next decode.
  walker.reader.t.decode = ReadCode128Character;
  ASSERT_TRUE(walker.Walk(CharacterLine(scene, kSeedColumn - 1), 0));
  EXPECT_EQ(walker.Votes(), values);
}

TEST(LatticeColumns, TheBestPlacedCellGivesTheBarEnds) {
  SettingsScope settings;
  BarScene scene = TiltedSymbol(false);
  const std::vector<int> values = Code128Values(BarWidths(kSymbol));
  Code128Lattice walker(scene.ctx, static_cast<int>(values.size()));
  ASSERT_TRUE(walker.Walk(CharacterLine(scene, kSeedColumn - 1), 0));
  walker.Votes();
  IntgScanTracker& t = walker.reader.t;

  const int row = IntgLatticeColumnLine(t, 5, values[4]);
  ASSERT_GE(row, 0);
  EXPECT_EQ(t.lattice.At(row, 5).value, values[4]);
  EXPECT_EQ(IntgLatticeColumnLine(t, 5, 500), -1);

  IntgEdgeTraceSpec trace{.slot = 2, .traceSteps = 14, .sameValueOnly = true};
  IntgLatticeRows(t, 5, trace);
  ASSERT_TRUE(trace.lineOut.has_value());
  EXPECT_NEAR(scene.Across(scene.ctx.quad[2]), -scene.height / 2, 3);
  EXPECT_NEAR(scene.Across(scene.ctx.quad[3]), scene.height / 2, 3);

  // A symbol tracked but not read: the undecodable record spans the read cells to the far column.
  IntgLatticeToQuad(scene.ctx, t, 0);
  ASSERT_EQ(scene.ctx.undecodables.Count(), 1);
  const CandidateQuad& corners = scene.ctx.undecodables[0].corners;
  EXPECT_EQ(corners[0], scene.ctx.quad[0]);
  const IntgPointF far = scene.At(11.0 * (values.size() - 1) + 5.5, 0);
  const double c = std::cos(scene.Radians()), s = std::sin(scene.Radians());
  for (const int k : {2, 3}) {
    const double along = (corners[k].x - far.x) * c + (corners[k].y - far.y) * s;
    EXPECT_NEAR(along, 0, 6) << k;
  }
  EXPECT_LT(scene.Across(corners[2]) * scene.Across(corners[3]), 0);
}

// ---- Votes and scores on lattices made by hand ----

struct HandLattice {
  explicit HandLattice(int rows, int columns) {
    cells.resize(static_cast<size_t>(rows + 1) * columns);
    counts.assign(static_cast<size_t>(columns - 2), 0);
    queue.resize(static_cast<size_t>(rows) * columns);
    t.lattice.rows = rows;
    t.lattice.columns = columns;
    t.lattice.maxPerColumn = rows;
    t.lattice.cells = cells;
    t.lattice.columnCounts = counts;
    t.lattice.queue = queue;
    IntgTrackerResetLattice(t);
  }
  void Put(int row, int col, int value, int state = kIntgCellMarked, int level = 0) {
    IntgTrackCell& cell = t.lattice.At(row, col);
    cell.value = value;
    cell.state = state;
    cell.levelUsed = level;
    cell.line = {{static_cast<float>(10 * col), static_cast<float>(5 * row)},
                 {static_cast<float>(10 * col + 8), static_cast<float>(5 * row)}};
    counts[col - 1] += 1;
  }

  std::vector<IntgTrackCell> cells;
  std::vector<int32_t> counts;
  std::vector<IntgQueueEntry> queue;
  IntgScanTracker t;
};

TEST(LatticeVotes, TheMarkedValueWinsAndTheRunnerUpIsKept) {
  HandLattice h(6, 3);
  h.Put(0, 1, 7);
  h.Put(1, 1, 7);
  h.Put(2, 1, 9, kIntgCellDecoded);
  h.Put(3, 1, 9, kIntgCellDecoded);
  h.Put(4, 1, 9, kIntgCellDecoded);
  h.t.lattice.At(1, 1).mark = 1;
  EXPECT_EQ(IntgLatticeEvalColumn(h.t, 1), 2);
  EXPECT_EQ(h.t.lattice.Result(1).value, 7);
  EXPECT_EQ(h.t.lattice.Result(1).state, kIntgCellColumnResult);
  EXPECT_EQ(h.t.lattice.runnerUpVotes, 3);
  EXPECT_EQ(h.t.lattice.runnerUpValue, 9);
  EXPECT_EQ(h.t.lattice.winnerMarked, 1);

  h.Put(5, 1, 9);  // now two values carry marks
  EXPECT_EQ(IntgLatticeEvalColumn(h.t, 1), -1);
  EXPECT_EQ(h.t.lattice.runnerUpValue, -1);

  HandLattice empty(4, 3);
  EXPECT_EQ(IntgLatticeEvalColumn(empty.t, 1), 0);
  EXPECT_TRUE(IntgLatticeFewMisses(empty.t));
}

TEST(LatticeVotes, AWinnerNeedsItsMargin) {
  const std::vector<int8_t> limits{0, 0, 1, 1, 2, 2, 3};
  struct Case {
    std::vector<int32_t> scores;
    int best;
  };
  for (const Case& c : {Case{{}, -1}, Case{{5}, 0}, Case{{4, 4}, -1}, Case{{6, 0, 1}, 0}, Case{{6, 3, 4}, -1},
                        Case{{1, 6, 3}, 1}, Case{{40, 3}, 0}}) {
    EXPECT_EQ(IntgBestIndexWithMargin(c.scores, limits), c.best) << testing::PrintToString(c.scores);
  }
  const std::vector<int8_t> anyMargin(8, 127);
  EXPECT_EQ(IntgBestIndexWithMargin(std::vector<int32_t>{5, 5, 0}, anyMargin), 1);  // the second of two equal firsts
}

TEST(LatticeVotes, AgreementScoresTheRowsThatReadTheResult) {
  HandLattice h(4, 4);
  for (int row = 0; row < 4; ++row) {
    h.Put(row, 1, 3);
    h.Put(row, 2, 8);
  }
  h.t.lattice.Result(1).value = 3;
  h.t.lattice.Result(2).value = 8;
  const std::span<const IntgTrackCell> cells = h.cells;
  EXPECT_EQ(IntgLatticeAgreement(1, 2, cells, 4, 4, true, 1), 100);
  h.t.lattice.At(0, 2).levelUsed = 1;  // read at a later level: half a vote
  h.t.lattice.At(1, 2).value = 9;      // disagrees
  // Six first-level votes and one later one (worth half, rounded down) in eight cells.
  EXPECT_EQ(IntgLatticeAgreement(2, 1, cells, 4, 4, false, 1), (100 * 6 + 4) / 8);
  EXPECT_EQ(IntgAgreementPercent({}, {}, 4, true), 0);
  EXPECT_EQ(IntgAgreementPercent(std::vector<int32_t>{2}, std::vector<int32_t>{0}, 0, true), 0);
}

TEST(LatticeSteps, TheShorterStepIsKept) {
  IntgLineF a{{0, 10}, {0, 10}}, b{{0, 4}, {0, 4}};
  IntgKeepShorterStep(a, b);
  EXPECT_EQ(a, b);  // a is more than twice as long
  IntgLineF c{{0, 6}, {0, 6}}, d{{0, 4}, {0, 4}};
  IntgKeepShorterStep(c, d);
  EXPECT_EQ(d, c);
}

TEST(LatticeSteps, MovesToTheNextColumnContinueFromTheCellsEnd) {
  HandLattice h(4, 5);
  h.Put(1, 2, 5, kIntgCellDecoded);
  h.t.lattice.At(1, 2).rightStatus = 7;
  IntgTrackerCellToLine(kIntgNextColumn, 1, 2, h.t);
  const IntgLineF cell = h.t.lattice.At(1, 2).line;
  EXPECT_EQ(h.t.line.start, cell.end);
  EXPECT_EQ(h.t.line.end, (IntgPointF{cell.end.x + 8, cell.end.y}));
  EXPECT_EQ(h.t.endSearch, kIntgFindLeftEnd);
  EXPECT_EQ(h.t.leftStatus, 7);
  h.t.lattice.mirror = true;  // the same move leads back
  IntgTrackerCellToLine(kIntgNextColumn, 1, 2, h.t);
  EXPECT_EQ(h.t.line.end, cell.start);
  EXPECT_EQ(h.t.endSearch, kIntgFindRightEnd);

  // Up the rows: the step from the decoded cell below, when it holds the same value.
  h.Put(2, 2, 5, kIntgCellDecoded);
  h.t.lattice.At(1, 2).step = {{0, 4}, {0, 4}};
  IntgTrackerCellToLine(kIntgRowAbove, 1, 2, h.t);
  EXPECT_EQ(h.t.line.start, (IntgPointF{cell.start.x, cell.start.y - 5}));
  EXPECT_EQ(h.t.endSearch, kIntgFindLeftEnd | kIntgFindRightEnd);
}

}  // namespace
}  // namespace kestro
