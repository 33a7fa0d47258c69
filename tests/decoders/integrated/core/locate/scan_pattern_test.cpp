/*
 * Checks which scan lines and edge crossings the scanner hands on, then the helpers around it: the
 * zone map, the wide-then-narrow finder, the fine scan and the threshold. Stubs placed in the
 * table behind IntgEntries() stand in for the readers and copy what they receive into vectors at
 * namespace scope, because a lambda without captures cannot reach a test's locals. Tests share
 * those vectors, so they are cleared before use. The frame tests go through Decode(); the finder
 * tests build a context and a crossing list by hand and reset the table themselves.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "decoders/integrated/core/locate/fine_scan.h"
#include "decoders/integrated/core/locate/scan_pattern.h"
#include "decoders/integrated/core/locate/zone_map.h"
#include "rig.h"

namespace kestro {
namespace {

// One call of the dispatcher, copied by value so that the test can look at it after the decode has
// ended.
struct Dispatched {
  IntgScanLine line;
  std::vector<int16_t> entries;  // the closing entry included
};
std::vector<Dispatched> dispatched;

class ScanPatternTest : public LocateTest {
 protected:
  void SetUp() override {
    // The base runs first, so nothing it sets up can replace the stub installed below.
    LocateTest::SetUp();
    dispatched.clear();
    IntgEntries().dispatchLinearScan = [](const int16_t* end, uint32_t crossings, IntgDecodeContext& ctx) {
      // The list is read backwards from its end and holds an even number of entries, so an odd
      // count is rounded up to take in the closing one: 5 crossings give n = 6, entries end[-6] to
      // end[-1], and a sentinel at end[-7].
      const size_t n = crossings + crossings % 2;
      dispatched.push_back({ctx.line, std::vector<int16_t>(end - n, end)});
      EXPECT_EQ(end[-static_cast<ptrdiff_t>(n) - 1], INT16_MIN) << "the sentinels precede the list";
    };
  }
};

// Turns a list entry into a frame point. On rows and columns the entry is itself the x or y
// coordinate and only the other one comes from the origin; on diagonals it counts steps from the
// origin, each moving one pixel in both x and y.
PointD OnLine(const IntgScanLine& line, int position) {
  switch (line.direction) {
    case IntgLineDirection::Horizontal:
      return {1.0 * position, 1.0 * line.origin.y};
    case IntgLineDirection::Vertical:
      return {1.0 * line.origin.x, 1.0 * position};
    case IntgLineDirection::DiagonalDownRight:
      return {1.0 * line.origin.x + position, 1.0 * line.origin.y + position};
    case IntgLineDirection::DiagonalDownLeft:
      return {1.0 * line.origin.x - position, 1.0 * line.origin.y + position};
  }
  return {};
}

// The bar edges of a linear symbol, in modules from its first bar.
std::vector<double> BarEdges(const ZintSymbol& symbol) {
  const ModuleRows rows = EncodeModules(symbol);
  const std::vector<bool>& row = rows.front();
  std::vector<double> edges;
  // Runs one past the last module and takes both outsides as light, so a bar at either end still
  // yields its outer edge: modules 1101 give edges 0, 2, 3 and 4.
  for (size_t i = 0; i <= row.size(); ++i) {
    const bool before = i > 0 && row[i - 1];
    const bool after = i < row.size() && row[i];
    if (before != after) edges.push_back(static_cast<double>(i));
  }
  return edges;
}

// A dispatched list of the given direction whose crossings within the symbol are its bar edges, one to one.
bool CrossesAtBarEdges(IntgLineDirection direction, const Artwork& art, const Shot& shot,
                       const std::vector<double>& edges) {
  const double radians = shot.angle * std::numbers::pi / 180;
  // Unit vector along the symbol. Each point is split into u, its distance along this axis from
  // the first bar, and across, its distance to the side, both in modules. For the angles in use
  // the axis points the way positions grow on the matching line (135 degrees runs left and down),
  // so entries come out in the order of the edges.
  const PointD axis{std::cos(radians), std::sin(radians)};
  const PointD first = ModuleToFrame(art, shot, {0, art.image.Height() / art.pixelsPerModule / 2});
  const double length = edges.back();
  for (const Dispatched& d : dispatched) {
    if (d.line.direction != direction) continue;
    std::vector<double> along;
    for (const int16_t e : d.entries) {
      const PointD p = OnLine(d.line, e);
      const double u = ((p.x - first.x) * axis.x + (p.y - first.y) * axis.y) / shot.moduleSize;
      const double across = (-(p.x - first.x) * axis.y + (p.y - first.y) * axis.x) / shot.moduleSize;
      // Drops entries off the symbol, such as a closing entry beyond its last bar. One module of
      // slack at each end keeps the outer edges when they are measured slightly outside.
      if (u > -1 && u < length + 1 && std::abs(across) < 5) along.push_back(u);
    }
    // The comparison below goes index by index, so a list with a missed or an extra crossing
    // cannot match, however good its other entries are.
    if (along.size() != edges.size()) continue;
    bool all = true;
    // Half a module of tolerance is 1.5 pixels at the module size of 3 used here.
    for (size_t i = 0; i < edges.size(); ++i) all = all && std::abs(along[i] - edges[i]) <= 0.5;
    if (all) return true;
  }
  return false;
}

// One turn of the symbol and the scan direction that then runs along it, across all its bars.
struct LineCase {
  const char* name;
  double angle;
  IntgLineDirection direction;
};

class BarEdgeTest : public ScanPatternTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(BarEdgeTest, HandsTheDispatcherCrossingsAtTheBarEdges) {
  const ZintSymbol code128{.symbology = BARCODE_CODE128, .data = "K12"};
  const Artwork art = Encode(code128);
  const Shot shot{.moduleSize = 3, .angle = GetParam().angle};
  Image frame = Photograph(art, shot);
  // Switched on for all four cases, though only the two diagonal ones depend on it;
  // DiagonalsWaitForTheirSetting covers the scan without it.
  IntgEngineSettings()[IntgSetting::DiagonalScanLines] = 1;
  IntgDecodeParams request = NothingEnabled();
  // Zero counts as a request here, not as off: with just this field changed from NothingEnabled(),
  // lines are expected to reach the dispatcher.
  request.code128Options = 0;
  ASSERT_EQ(Decode(frame, request, kIntgScanPatternSubEngine), IntgSessionStatus::Finished);
  EXPECT_TRUE(CrossesAtBarEdges(GetParam().direction, art, shot, BarEdges(code128)));
}

INSTANTIATE_TEST_SUITE_P(Lines, BarEdgeTest,
                         ::testing::Values(LineCase{"rows", 0, IntgLineDirection::Horizontal},
                                           LineCase{"columns", 90, IntgLineDirection::Vertical},
                                           LineCase{"down_right", 45, IntgLineDirection::DiagonalDownRight},
                                           LineCase{"down_left", 135, IntgLineDirection::DiagonalDownLeft}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScanPatternTest, DiagonalsWaitForTheirSetting) {
  Image frame = Photograph(Encode({.symbology = BARCODE_CODE128, .data = "K12"}), {.moduleSize = 3, .angle = 45});
  IntgDecodeParams request = NothingEnabled();
  request.code128Options = 0;
  ASSERT_EQ(Decode(frame, request, kIntgScanPatternSubEngine), IntgSessionStatus::Finished);
  // none_of holds for an empty list as well, so this makes sure that lines were dispatched before
  // their directions are judged.
  EXPECT_FALSE(dispatched.empty());
  EXPECT_TRUE(std::ranges::none_of(dispatched, [](const Dispatched& d) {
    return d.line.direction == IntgLineDirection::DiagonalDownRight ||
           d.line.direction == IntgLineDirection::DiagonalDownLeft;
  }));
}

// Decodes the same frame under both plans and expects a match on bar edges only with the narrow
// plans off. The symbol is 10 modules high, about 30 pixels, centred on row 60, far from the
// middle of the frame.
TEST_F(ScanPatternTest, ASymbolNearTheTopIsFoundOnlyByTheWholeFramePlan) {
  const ZintSymbol code128{.symbology = BARCODE_CODE128, .data = "K12", .height = 10};
  const Artwork art = Encode(code128);
  const Shot shot{.moduleSize = 3, .centre = {320, 60}};
  Image frame = Photograph(art, shot);
  IntgDecodeParams request = NothingEnabled();
  request.code128Options = 0;
  for (const int narrow : {1, 0}) {
    // Without this the second pass would also search the lines of the first, and a match could not
    // be put down to one plan.
    dispatched.clear();
    IntgEngineSettings()[IntgSetting::NarrowScanPlans] = narrow;
    ASSERT_EQ(Decode(frame, request, kIntgScanPatternSubEngine), IntgSessionStatus::Finished);
    EXPECT_EQ(CrossesAtBarEdges(IntgLineDirection::Horizontal, art, shot, BarEdges(code128)), narrow == 0);
  }
}

TEST_F(ScanPatternTest, NarrowPlansFanOutFromTheCentre) {
  Image frame(640, 480, 200);
  for (int y = 0; y < 480; ++y) {
    // A checkerboard of 7-pixel cells gives every row many strong edges, so whichever row the plan
    // visits has crossings to dispatch and the recorded rows show the order of the plan.
    for (int x = 0; x < 640; ++x) frame.At(x, y) = (x / 7 + y / 7) % 2 == 0 ? 30 : 220;
  }
  IntgEngineSettings()[IntgSetting::NarrowScanPlans] = 1;
  IntgDecodeParams request = NothingEnabled();
  request.code128Options = 0;
  ASSERT_EQ(Decode(frame, request, kIntgScanPatternSubEngine), IntgSessionStatus::Finished);
  std::vector<int32_t> rows;
  for (const Dispatched& d : dispatched) {
    // Several dispatches in a row from one position count once; a position that returns later
    // would be listed again.
    if (d.line.direction == IntgLineDirection::Horizontal && (rows.empty() || rows.back() != d.line.position)) {
      rows.push_back(d.line.position);
    }
  }
  ASSERT_GE(rows.size(), 5u);
  // Starts at the middle row, 480 / 2 = 240, then steps out below and above in turn: +10, -10,
  // +31, -31.
  EXPECT_EQ(std::vector<int32_t>(rows.begin(), rows.begin() + 5), (std::vector<int32_t>{240, 250, 230, 271, 209}));
}

std::vector<std::optional<IntgSegmentRuns>> segments;
bool sentinelsBeforeSegment = false;

// Calls the segment scan from inside the dispatcher stub, while the context is live, and checks
// the results once the decode is over. The last argument picks the side of the line: 0 gives the
// smaller y, 1 the larger.
TEST_F(ScanPatternTest, RescansASegmentBesideTheLineForTheStackedReader) {
  Image frame = Photograph(Encode({.symbology = BARCODE_CODE128, .data = "K12"}), {.moduleSize = 3});
  segments.clear();
  IntgEntries().dispatchLinearScan = [](const int16_t*, uint32_t, IntgDecodeContext& ctx) {
    // Acts once, on the first dispatch of row 240; the filled vector turns away later calls.
    if (ctx.line.direction != IntgLineDirection::Horizontal || ctx.line.position != 240 || !segments.empty()) return;
    segments.push_back(IntgScanSegmentRuns(ctx, 250, 350, 0));
    // The lists live only while the decode runs.
    const auto& first = segments.front();
    // Each pair is two entries, so 3 pairs put the sentinel at edgesEnd[-7]. This is read before
    // the next push_back, which may move the elements and leave the reference dangling.
    sentinelsBeforeSegment = first.has_value() && first->edgesEnd[-2 * first->pairs - 1] == INT16_MIN;
    segments.push_back(IntgScanSegmentRuns(ctx, 250, 350, 1));
    segments.push_back(IntgScanSegmentRuns(ctx, 250, 700, 0));  // longer than a segment can be
  };
  IntgDecodeParams request = NothingEnabled();
  request.code128Options = 0;
  request.stackedL1Options = 0;
  ASSERT_EQ(Decode(frame, request, kIntgScanPatternSubEngine), IntgSessionStatus::Finished);
  // Also proves that the stub met row 240 at all, before the elements are indexed.
  ASSERT_EQ(segments.size(), 3u);
  // A span of 100 positions: a tenth of it beside the line twice over, from 32 positions before its start.
  ASSERT_TRUE(segments[0].has_value());
  // Worked out for row 240: x = 250 - 32 = 218 and y = 240 - 2 * 10 = 220. The other side gives
  // 240 + 20 = 260.
  EXPECT_EQ(segments[0]->start, (Point{218, 220}));
  EXPECT_GT(segments[0]->pairs, 2);
  EXPECT_TRUE(sentinelsBeforeSegment);
  ASSERT_TRUE(segments[1].has_value());
  EXPECT_EQ(segments[1]->start, (Point{218, 260}));
  EXPECT_FALSE(segments[2].has_value());
}

TEST(ZoneMap, RecordsEachLevelCrossedWithHysteresis) {
  const std::array<int32_t, 2> levels{100, 200};
  const std::vector<uint8_t> map = IntgBuildEdgeZoneMap(levels, 8, 300);
  // Starts light (a crossing before the first sample), falls through both levels at once, then rises through the
  // band of the first level only, which is no crossing, and on above it.
  const std::array<int16_t, 6> values{250, 50, 104, 150, 20, 300};
  std::array<std::array<int16_t, 8>, 2> lists{};
  std::array<int16_t*, 2> writers{lists[0].data(), lists[1].data()};
  IntgAssignEdgesToZones(map, values.data(), 1, writers, 0);
  // The call moves each writer past what it stored, so the distance from the list's start is the
  // count. A crossing is stored under the index of the sample before it: the fall to 50 at index 1
  // gives 0, the rise to 150 at index 3 gives 2, the fall to 20 gives 3. The closing 300 adds
  // nothing.
  EXPECT_EQ(writers[0] - lists[0].data(), 4);
  EXPECT_EQ((std::array<int16_t, 4>{lists[0][0], lists[0][1], lists[0][2], lists[0][3]}),
            (std::array<int16_t, 4>{-1, 0, 2, 3}));
  // The second level sees only the light start and the first fall, as 150 stays below 200.
  EXPECT_EQ(writers[1] - lists[1].data(), 2);
  EXPECT_EQ(lists[1][0], -1);
  EXPECT_EQ(lists[1][1], 0);
}

std::vector<std::pair<int32_t, int32_t>> registered;

// Gives the finder a list made by hand. Only the wide element is drawn in the image; the narrow
// ones exist just as positions, 3 apart, after its end at 140.
TEST(XDashFinder, RegistersAWideElementFollowedByThreeNarrowOnes) {
  Image image(640, 40, 220);
  for (int x = 100; x < 140; ++x) image.At(x, 20) = 30;  // the wide element ends in a step at 140
  IntgDecodeContext ctx;
  ctx.image = IntgWholeImage(image.Pixels().data(), 640, 40, 640);
  ctx.line.direction = IntgLineDirection::Horizontal;
  ctx.line.origin = {0, 20};
  // No fixture is in use here, so the table is emptied before the stub goes in and again at the
  // end, or the stub would stay for later tests.
  IntgEntries() = {};
  registered.clear();
  IntgEntries().registerLinearCandidate = [](IntgDecodeContext&, int32_t start, int32_t end, uint8_t letter,
                                             uint8_t modifier) {
    EXPECT_EQ(letter, 'X');
    EXPECT_EQ(modifier, '-');
    registered.emplace_back(start, end);
    return false;
  };
  std::array<int16_t, 22> list{};
  // Sixteen sentinels stand before the six real positions, so that a walk backwards from the end
  // meets them before leaving the array.
  std::fill(list.begin(), list.begin() + 16, INT16_MIN);
  const std::array<int16_t, 6> positions{100, 140, 143, 146, 149, 152};
  std::ranges::copy(positions, list.begin() + 16);
  IntgFindXDashForward(list.data() + list.size(), 3, ctx);
  ASSERT_EQ(registered.size(), 1u);
  // The start, 137, lies 3 pixels before the end of the wide element at 140; the end, 167, lies 15
  // past the last position, 152.
  EXPECT_EQ(registered[0], std::make_pair(137, 167));
  IntgEntries() = {};
}

// Owns its peaks, because the stub receives only a span and the test reads them after
// IntgFineScanRelease().
struct PeakList {
  std::vector<IntgFinePeak> peaks;
  int32_t contrast;
  int direction;
};
std::vector<PeakList> peakLists;

// Follows a registered candidate one stage further: the finder registers it, the stub accepts it
// and sets the segment, and the fine scan passes the peaks found there to the Code 128 entry.
TEST(XDashFineScan, HandsThePeaksOfTheWindowToTheReaders) {
  Image image(640, 40, 220);
  // The wide element and three narrow ones, then bars of several contrasts for the line's contrast estimate.
  for (int x = 100; x < 140; ++x) image.At(x, 20) = 30;
  for (const int x : {143, 144, 145, 149, 150, 151}) image.At(x, 20) = 30;
  // Bars and gaps of 5 pixels whose dark value runs through 40, 70, 100, 130 and 160 against 220.
  for (int x = 300; x < 600; ++x)
    image.At(x, 20) = (x / 5) % 2 == 0 ? static_cast<uint8_t>(40 + (x / 10) % 5 * 30) : 220;
  for (int pass = 0; pass < 2; ++pass) {  // as a lens would: edges a pixel or two wide
    // Works from a copy of the row, since pixels already smoothed in this pass would otherwise
    // feed into their neighbours. A step from 30 to 220 becomes 30, 77, 172, 220 after the first
    // pass.
    const std::vector<uint8_t> row(&image.At(0, 20), &image.At(0, 20) + 640);
    for (int x = 1; x < 639; ++x) image.At(x, 20) = static_cast<uint8_t>((row[x - 1] + 2 * row[x] + row[x + 1]) / 4);
  }
  IntgDecodeContext ctx;
  ctx.image = IntgWholeImage(image.Pixels().data(), 640, 40, 640);
  ctx.line.direction = IntgLineDirection::Horizontal;
  ctx.line.origin = {0, 20};
  ctx.line.position = 20;
  IntgDecodeParams request = NothingEnabled();
  request.code128Options = 0;
  request.width = 640;
  request.height = 40;
  // Must come before the finder runs and is paired with the release below; the request carries the
  // size of the image.
  ASSERT_TRUE(IntgFineScanSetup(request));
  IntgEntries() = {};
  peakLists.clear();
  IntgEntries().registerLinearCandidate = [](IntgDecodeContext& c, int32_t start, int32_t end, uint8_t, uint8_t) {
    // Accepting the candidate makes this stub responsible for the segment, which lies on the
    // scanned row from start to end.
    c.segment = {{start, c.line.origin.y}, {end, c.line.origin.y}};
    return true;
  };
  IntgEntries().code128FinePeaks = [](std::span<const IntgFinePeak> peaks, int32_t contrast, int direction,
                                      IntgDecodeContext&) {
    peakLists.push_back({{peaks.begin(), peaks.end()}, contrast, direction});
  };
  std::array<int16_t, 22> list{};
  std::fill(list.begin(), list.begin() + 16, INT16_MIN);
  const std::array<int16_t, 6> positions{100, 140, 143, 146, 149, 152};
  std::ranges::copy(positions, list.begin() + 16);
  IntgFindXDashForward(list.data() + list.size(), 3, ctx);
  IntgFineScanRelease();
  IntgEntries() = {};

  ASSERT_EQ(peakLists.size(), 1u);
  const PeakList& found = peakLists.front();
  EXPECT_EQ(found.direction, 1);
  EXPECT_GT(found.contrast, 0);
  // The five edges after the wide element: rising first, then alternating.
  ASSERT_GE(found.peaks.size(), 5u);
  // The sign of index tells the direction of an edge: to light at 140, 146 and 152 is positive, to
  // dark at 143 and 149 negative.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(found.peaks[i].index > 0, i % 2 == 0) << i;
}

TEST(OtsuThreshold, SplitsTwoGroupsAndRefusesTooFewOrEqualValues) {
  std::vector<int32_t> values;
  // The groups differ in sign as well as size, 10 to 12 against -91 and -93, yet the threshold is
  // expected between 10 and 90, so it is magnitudes that count.
  for (int i = 0; i < 20; ++i) values.push_back(i % 2 == 0 ? 10 + i % 3 : -(90 + i % 4));
  const int32_t t = IntgOtsuThreshold(values);
  EXPECT_GE(t, 10);  // the first of the equal splits: at the top of the lower group
  EXPECT_LT(t, 90);
  // These nine values hold both groups, so it is their number that is refused; the twelve equal
  // ones have no split.
  EXPECT_EQ(IntgOtsuThreshold(std::span(values).first(9)), -1);
  EXPECT_EQ(IntgOtsuThreshold(std::vector<int32_t>(12, 7)), -1);
}

}  // namespace
}  // namespace kestro
