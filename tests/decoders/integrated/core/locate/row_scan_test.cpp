/*
 * Runs the horizontal scan alone over drawn symbols and compares its hand-offs with positions
 * worked out from the artwork and the shot. The fixture's recording entries append bull's-eyes and
 * QR finder candidates to lists at namespace scope, emptied before each test; the test of the row
 * order installs its own Aztec entry and list. The last two tests call the edge finder and the run
 * matcher directly with small tables of numbers.
 */
#include <algorithm>
#include <array>

#include "decoders/integrated/core/locate/qr_finder.h"
#include "decoders/integrated/core/locate/row_scan.h"
#include "rig.h"

namespace kestro {
namespace {

struct BullseyeHit {
  int column;
  int row;
};
std::vector<BullseyeHit> bullseyes;

// Whole contexts are copied, so they can still be read after the decode.
std::vector<IntgQrContext> finders;

// The middle of the run of one colour through an artwork pixel, along a row (dx 1) or a column (dy 1).
double RunMiddle(const Image& art, int x, int y, int dx, int dy) {
  const uint8_t colour = art.At(x, y);
  int back = 0;
  // The bounds are tested first, so no pixel outside the artwork is read and a run touching the
  // border simply ends there.
  while (art.View().Contains(x - (back + 1) * dx, y - (back + 1) * dy) &&
         art.At(x - (back + 1) * dx, y - (back + 1) * dy) == colour) {
    ++back;
  }
  int ahead = 0;
  while (art.View().Contains(x + (ahead + 1) * dx, y + (ahead + 1) * dy) &&
         art.At(x + (ahead + 1) * dx, y + (ahead + 1) * dy) == colour) {
    ++ahead;
  }
  // Pixel x covers x to x + 1, hence the half. A run over pixels 4 to 8 entered at 5 has back 1
  // and ahead 3, which gives 5 + 1 + 0.5 = 6.5, the middle of 4 to 9.
  return dx != 0 ? x + (ahead - back) / 2.0 + 0.5 : y + (ahead - back) / 2.0 + 0.5;
}

// The centre of the bull's-eye as the encoder drew it: the middle of its central circle.
PointD BullseyeCentre(const Artwork& maxi) {
  const Image& art = maxi.image;
  int x = art.Width() / 2;
  int y = art.Height() / 2;
  const double cx = RunMiddle(art, x, y, 1, 0);
  // The column is measured through the middle just found along the row, not through the artwork's
  // own middle, which needs only to lie somewhere within the central circle.
  x = static_cast<int>(cx);
  const double cy = RunMiddle(art, x, y, 0, 1);
  return {cx, cy};
}

class RowScanTest : public LocateTest {
 protected:
  void SetUp() override {
    LocateTest::SetUp();
    bullseyes.clear();
    finders.clear();
    IntgEntries().decodeMaxiCode = [](IntgDecodeContext&, int32_t column, int32_t row, int32_t) {
      bullseyes.push_back({column, row});
    };
    IntgEntries().decodeQrCode = [](IntgQrContext& candidate) { finders.push_back(candidate); };
  }
};

TEST_F(RowScanTest, FindsTheMaxiCodeBullseyeCentreAlongRowsAndDownItsColumn) {
  const Artwork maxi = Encode({.symbology = BARCODE_MAXICODE, .data = "KESTRO SCANS ROWS", .option1 = 4});
  const Shot shot{.moduleSize = 5};
  Image frame = Photograph(maxi, shot);
  const PointD centre = ToFrame(maxi, shot, BullseyeCentre(maxi));
  for (const int envelopes : {0, 1}) {
    SCOPED_TRACE(envelopes != 0 ? "envelope mode" : "gradient mode");
    // Hits left from the first mode would let the second pass without finding anything.
    bullseyes.clear();
    IntgEngineSettings()[IntgSetting::RowScanEnvelope] = envelopes;
    IntgDecodeParams request = NothingEnabled();
    request.maxiCodeOptions = 63;
    ASSERT_EQ(Decode(frame, request, kIntgHorizontalScanSubEngine), IntgSessionStatus::Finished);
    ASSERT_FALSE(bullseyes.empty());
    const auto nearest = std::ranges::min(
        bullseyes, {}, [&](const BullseyeHit& h) { return Distance({1.0 * h.column, 1.0 * h.row}, centre); });
    // The product with 1.0 turns the integers into doubles, as braces do not allow that conversion
    // implicitly.
    EXPECT_LE(Distance({1.0 * nearest.column, 1.0 * nearest.row}, centre), 2.0);
  }
}

TEST_F(RowScanTest, LocatingOnlyConfirmsBullseyesWithoutDecoding) {
  Image frame = Photograph(Encode({.symbology = BARCODE_MAXICODE, .data = "LOCATE", .option1 = 4}), {.moduleSize = 5});
  IntgEngineSettings()[IntgSetting::RegisterOnly] = 1;
  IntgDecodeParams request = NothingEnabled();
  request.maxiCodeOptions = 63;
  // Register-only decodes run no sub-engine at all.
  EXPECT_EQ(Decode(frame, request, kIntgHorizontalScanSubEngine), IntgSessionStatus::Finished);
  EXPECT_TRUE(bullseyes.empty());
}

struct QrShot {
  double angle;
  bool inverted;
  double moduleSize = 4;  // finders taller than 44 pixels are cut without sharpening
};

class QrFinderTest : public RowScanTest, public ::testing::WithParamInterface<QrShot> {};

// The three finder patterns of a QR Code, in modules: their outer corners.
std::array<std::array<PointD, 4>, 3> FinderCorners(int modules) {
  // The corners run clockwise from the upper left, so elements 0 and 2 are opposite each other.
  const auto square = [](double x, double y) {
    return std::array<PointD, 4>{PointD{x, y}, PointD{x + 7, y}, PointD{x + 7, y + 7}, PointD{x, y + 7}};
  };
  // Upper left corner of the two finders at the far sides: for 25 modules it is 18, and 18 + 7
  // reaches the edge.
  const double far = modules - 7;
  return {square(0, 0), square(far, 0), square(0, far)};
}

TEST_P(QrFinderTest, OutlinesEachFinderWithinAModule) {
  const Artwork qr = Encode({.symbology = BARCODE_QRCODE, .data = "https://kestro.example/finders", .option1 = 2});
  const int modules = qr.image.Width() / static_cast<int>(qr.pixelsPerModule);
  const Shot shot{.moduleSize = GetParam().moduleSize, .angle = GetParam().angle, .inverted = GetParam().inverted};
  Image frame = Photograph(qr, shot);
  IntgDecodeParams request = NothingEnabled();
  request.qrOptions = GetParam().inverted ? 2 : 1;
  ASSERT_EQ(Decode(frame, request, kIntgHorizontalScanSubEngine), IntgSessionStatus::Finished);

  for (const auto& square : FinderCorners(modules)) {
    std::array<PointD, 4> truth;
    std::ranges::transform(square, truth.begin(), [&](PointD m) { return ModuleToFrame(qr, shot, m); });
    // The midpoint of a diagonal stays the centre however the symbol is turned.
    const PointD centre{(truth[0].x + truth[2].x) / 2, (truth[0].y + truth[2].y) / 2};
    // The candidate of this finder that fits it best.
    double worst = 1e9;
    const IntgQrContext* best = nullptr;
    for (const IntgQrContext& c : finders) {
      // A candidate more than a module away from this centre is left out, as it may belong to one
      // of the other finders.
      if (Distance({1.0 * c.centreColumn, 1.0 * c.centreRow}, centre) > shot.moduleSize) continue;
      double candidateWorst = 0;
      for (const IntgPoint corner : c.corners) {
        // Corners are fixed-point numbers with 4096 to the pixel, so 8192 means 2.0.
        const PointD p{corner.x / 4096.0, corner.y / 4096.0};
        double nearest = 1e9;
        // Each corner is compared with its nearest true one, so the test does not depend on which
        // corner the finder lists first.
        for (const PointD t : truth) nearest = std::min(nearest, Distance(p, t));
        // A candidate is only as good as its worst corner; the smallest such value decides which
        // candidate is kept.
        candidateWorst = std::max(candidateWorst, nearest);
      }
      if (candidateWorst < worst) worst = candidateWorst, best = &c;
    }
    ASSERT_NE(best, nullptr) << "no candidate at the finder centred on " << centre.x << ", " << centre.y;
    EXPECT_LE(worst, shot.moduleSize);
    EXPECT_EQ(best->inverted, GetParam().inverted);
    EXPECT_EQ(best->origin, best->corners[0]);
    for (const IntgPoint step : {best->moduleStepU, best->moduleStepV}) {
      // The step is a vector that turns with the symbol, so its length is compared. At 4 pixels a
      // module it may be off by half a pixel.
      EXPECT_NEAR(std::hypot(step.x, step.y) / 4096.0, shot.moduleSize, shot.moduleSize / 8);
    }
  }
}

// A finder is 7 modules tall, 28 pixels at module size 4 and about 40 when turned by 45 degrees,
// all below 44. The last shot, with 7 pixels a module, is at least 49 tall and takes the other
// path.
INSTANTIATE_TEST_SUITE_P(Turns, QrFinderTest,
                         ::testing::Values(QrShot{0, false}, QrShot{20, false}, QrShot{45, false}, QrShot{0, true},
                                           QrShot{20, true}, QrShot{10, false, 7}));

std::vector<int32_t> rows;

TEST_F(RowScanTest, RowsFanOutFromTheCentreInThePlansOrder) {
  IntgEntries().decodeAztecCandidates = [](int32_t row, std::span<int32_t>, IntgDecodeContext&) {
    // Repeated calls for the same row in succession count once; a row that comes back later in
    // another plan is recorded again.
    if (rows.empty() || rows.back() != row) rows.push_back(row);
  };
  Image frame(640, 480, 200);
  IntgDecodeParams request = NothingEnabled();
  request.aztecOptions = 1;

  rows.clear();
  IntgEngineSettings()[IntgSetting::RowScanEnvelope] = 1;
  ASSERT_EQ(Decode(frame, request, kIntgHorizontalScanSubEngine), IntgSessionStatus::Finished);
  // The centre row and 79 on each side: 3 x 79 = 237 is less than 240, while 3 x 80 is not, so 1 +
  // 2 x 79 = 159.
  ASSERT_EQ(rows.size(), 159u);  // every third row, less than half the height each way
  EXPECT_EQ(std::vector<int32_t>(rows.begin(), rows.begin() + 5), (std::vector<int32_t>{240, 243, 237, 246, 234}));

  rows.clear();
  IntgEngineSettings()[IntgSetting::RowScanEnvelope] = 0;
  IntgEngineSettings()[IntgSetting::NarrowScanPlans] = 1;
  ASSERT_EQ(Decode(frame, request, kIntgHorizontalScanSubEngine), IntgSessionStatus::Finished);
  // The plan near the centre, then the middle one, then the whole frame, each 9 rows apart.
  ASSERT_GE(rows.size(), 20u);
  EXPECT_EQ(std::vector<int32_t>(rows.begin(), rows.begin() + 3), (std::vector<int32_t>{243, 252, 234}));
  // Row 246 is not a multiple of 9 away from 243, so it cannot belong to the first plan.
  const auto middle = std::ranges::find(rows, 246);
  ASSERT_NE(middle, rows.end());
  EXPECT_EQ(*(middle + 1), 255);
  // Row 474 lies 26 steps of 9 from 240 but on neither the grid through 243 nor the one through
  // 246, so only the last plan reaches it.
  EXPECT_NE(std::ranges::find(rows, 240 + 9 * 26), rows.end());
}

TEST(FindProfileEdges, EmitsLocalExtremesAboveTheThresholdAndTheFirstOfAPlateau) {
  // Called without the fixture, so the setting is given its value here instead of keeping one left
  // by an earlier test.
  IntgEngineSettings()[IntgSetting::LowContrastThresholds] = 0;
  std::array<int32_t, 9> gradient{0, 10, 80, 80, 10, -90, 5, 0, 0};
  std::array<int32_t, 9> edges{};
  ASSERT_EQ(IntgFindProfileEdges(gradient.data(), edges.data(), 100, 8, IntgEdgeMode::Normal), 2);
  // The sign gives the direction and the size is the index plus the 100 passed in: the rise in the
  // gradient at index 2 becomes -102, and the dip at index 5 becomes 105.
  EXPECT_EQ(edges[0], -102);  // a falling edge at the first of the two maxima
  EXPECT_EQ(edges[1], 105);

  std::array<int32_t, 6> lastOnly{0, 0, 0, 0, 500, 0};
  // With a count of 5, index 4 is the last position, and even a peak of 500 there is not reported.
  EXPECT_EQ(IntgFindProfileEdges(lastOnly.data(), edges.data(), 0, 5, IntgEdgeMode::Normal), 0);
}

TEST(MatchFinderRuns, FindsTheFirstPatternWhoseMiddleHoldsTheCentre) {
  // Light runs round dark elements of 4, 4, 12, 4, 4 samples starting at 10.
  const std::array<int32_t, 10> runs{0, 10, 14, 18, 30, 34, 38, 50, 50, 51};
  // The pattern runs from 10 to 38, 28 samples, which meets the minimum of 24 but not the 49 asked
  // for below. Its middle element covers 18 to 30 and so holds the centre 24, whereas 12 falls
  // between 10 and 14.
  const auto found = IntgMatchFinderRuns(runs, 24, 24, false);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->top, 10);
  EXPECT_EQ(found->bottom, 38);
  EXPECT_FALSE(IntgMatchFinderRuns(runs, 12, 24, false).has_value());  // the centre lies in the outer ring
  EXPECT_FALSE(IntgMatchFinderRuns(runs, 24, 49, false).has_value());  // too short
}

}  // namespace
}  // namespace kestro
