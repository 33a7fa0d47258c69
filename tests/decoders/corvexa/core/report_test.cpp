/*
 * Checks the texts of the print quality report and of the reference target report. The first is
 * built by a run of CvxPqa calls between CvxPqaBegin and CvxPqaEnd and leaves with the committed
 * read; the second measures a chart drawn here, whose sizes and greys are known.
 */
#include <cmath>

#include "decoders/corvexa/core/bench.h"
#include "decoders/corvexa/report/pqa.h"
#include "decoders/corvexa/report/reference_target.h"

namespace kestro {
namespace {

using testing::HasSubstr;

std::string ReportAtLevel(int level) {
  CvxBench bench({{MenuTag::QualityReport, level}});
  // The message is written first because Write resets the result. The report must be complete
  // before Commit hands both over.
  bench.Write(CvxLetter::QrCode, {'Q', '1'}, "data");
  if (CvxPqaBegin(bench.ctx)) {
    CvxPqaFailGrade(bench.ctx);
    // Over 10 modules, 41 pixels in eighths make 4.1 pixels a module, reported as 0.020 inch.
    if (CvxPqaIsFull(bench.ctx)) CvxPqaXDimensionOf(bench.ctx, 41 << 3, 10, 3);
    CvxPqaSafetyMargin(bench.ctx, 62);
    CvxPqaPrintGrowth(bench.ctx, -21, "Vertical");
    CvxPqaEnd(bench.ctx);
  }
  return bench.Commit().value().report;
}

// Level 1 lists the measurements with their grades. Level 2 gives complaints alone, so the margin
// graded A is left out and negative growth is called shrinkage.
TEST(CvxPqa, TheLevelDecidesWhatIsSaid) {
  EXPECT_EQ(ReportAtLevel(0), "");
  EXPECT_EQ(ReportAtLevel(1),
            " >> PQA from Fenwold <<\r\n X roughly = 0.020\"\r\n[A] < Data Safety Margin = 62%\r\n"
            "[B] < Vertical Print Growth = -21% of X\r\n");
  EXPECT_EQ(
      ReportAtLevel(2),
      " >> PQA from Fenwold <<\r\n Symbol Fails \"A\" Grade\r\n Excessive Vertical Print Shrinkage (-21% of X)\r\n");
  EXPECT_EQ(ReportAtLevel(3), "");
}

TEST(CvxPqa, MeasuresTheGrowthOfThickBars) {
  CvxBench bench({}, Photograph(DrawBars({5, 3, 5, 3, 5, 3, 5, 3, 5}), {.moduleSize = 2}));
  CvxReferenceLineRange(bench.ctx, {260, 240}, {380, 240});
  ASSERT_EQ(bench.ctx.line.edges.Count(), 12);
  // Bars of 5 and spaces of 3 average 4, so the bars are 25 percent too thick. Starting one edge
  // earlier must not change that, and a range beyond the 12 edges gives no value.
  EXPECT_NEAR(CvxPqaTrackGrowth(bench.ctx.line.edges, 3, 10).value(), 25, 3);
  EXPECT_NEAR(CvxPqaTrackGrowth(bench.ctx.line.edges, 2, 9).value(), 25, 3);
  EXPECT_FALSE(CvxPqaTrackGrowth(bench.ctx.line.edges, 11, 20));
}

// Rings of 0.05 inch at 200 dots to the inch, around a disc three rings wide.
std::string ReportOfChart(double discRadius, int paper) {
  Image chart(kFrameWidth, kFrameHeight);
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      const double beyondDisc = std::hypot(x - 320, y - 240) - discRadius;
      // Dark inside the disc and in every second ring, beginning with paper next to the disc.
      chart.At(x, y) = beyondDisc < 0 || static_cast<int>(beyondDisc / 10) % 2 != 0 ? 40 : paper;
    }
  }
  Develop(chart, {});
  CvxBench bench({}, chart);
  const auto read = bench.Run([&] { CvxRefTargetReport(bench.ctx, {320, 240}); });
  return read ? read->letter + read->aim + read->data : "";
}

TEST(CvxReferenceTarget, MeasuresAChart) {
  const std::string report = ReportOfChart(15, 200);
  EXPECT_THAT(report, testing::ContainsRegex("^!]Z3>> AREA REFERENCE TARGET <<\r\nCENTER: .3(19|20),2(39|40). within"));
  EXPECT_THAT(report, HasSubstr("F-O-V: 3.20 (W) x 2.40 (H) Inches (~ 200 DPI)"));
  // Paper at 200 less ink at 40 gives the peak of 160.
  EXPECT_THAT(report, testing::ContainsRegex("Peak is 16[0-5] points\r\n( [A-Za-z/]+ are (9.|10.)% of Peak\r\n){3}"));
  EXPECT_THAT(report, testing::ContainsRegex("SHARPNESS Index: [5-7][0-9]\\.[0-9]%"));
}

TEST(CvxReferenceTarget, RefusesAChartWithoutAWideBarOrInGlare) {
  // A disc of radius 5 is 10 pixels wide, no wider than a ring.
  EXPECT_EQ(ReportOfChart(5, 200), "");
  EXPECT_EQ(ReportOfChart(15, 240), "");
}

}  // namespace
}  // namespace kestro
