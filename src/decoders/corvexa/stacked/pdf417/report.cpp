/*
 * Grades a decoded symbol's print and writes the findings as text. The outline gives the symbol's
 * proportions, the matrix its tally of full scans, the last correction its safety margin, and
 * freshly sampled lines the start and stop patterns. WriteReport runs the steps in the order of
 * the printed lines, and the answer of CvxPqaGrade picks the wording of the row height lines. The
 * outline must be set and the matrix not yet reset when it is called.
 */
#include "decoders/corvexa/stacked/pdf417/report.h"

#include <cmath>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/report/pqa.h"

namespace kestro::cvx_pdf417 {
namespace {

int DistanceOfMiddles(Segment a, Segment b) {
  // The fraction is dropped, so 10.9 pixels count as 10.
  return static_cast<int>(std::sqrt(static_cast<double>(CvxDistSq(a.Middle(), b.Middle()))));
}

// The share of a row in which a line can read it.
void GradeUsefulRowHeight(CorvexaContext& ctx, int rowHeight, int columns) {
  TextWriter& report = ctx.result.report;
  const FullScans& scans = ctx.pdf417.matrix.progress.fullScans;
  // Without a full scan the percentage would divide by zero, so no grade is given.
  if (scans.count == 0) {
    if (CvxPqaIsFull(ctx)) report.Put("[ ] < No Full Scans!\r\n");
    return;
  }
  // Both indicators count as words: 3 scans of 8 columns hold 30, and 24 readable ones make 80%. A
  // row height of 30 then gives a useful height of 24, or 2.4 X.
  const int percent = CvxMulDiv(scans.readableCodewords, 100, scans.count * (columns + 2));
  const int height = CvxDivRound(int64_t{rowHeight} * percent, 100);
  const CvxGrade grade = CvxGradeOf(height, {20, 16, 13, 10});
  const CvxPqaLine line = CvxPqaGrade(ctx, grade);
  if (line == CvxPqaLine::Graded) {
    report.Printf("[%c] < Useful Row Height = %2.1f X (%d%% Row)\r\n", CvxGradeLetter(grade), height / 10.0, percent);
  } else if (line == CvxPqaLine::Complaint) {
    report.Printf(" Useful Row Height is Too Short (%2.1f X)\r\n", height / 10.0);
  }
}

// In terms of the check words that the standard recommends for so much data.
void GradeSafetyMargin(CorvexaContext& ctx, const SymbolSize& size) {
  int margin = ctx.rs.safetyMargin;
  // The number of check words doubles with each level, hence a factor of two per step. A margin of
  // 9 two levels below the recommended one becomes 5, then 3; one level above, it becomes 18. At
  // most one of the loops runs.
  for (int level = size.level; level < size.RecommendedLevel(); ++level) margin = (margin + 1) / 2;
  for (int level = size.level; level > size.RecommendedLevel(); --level) margin *= 2;
  CvxPqaSafetyMarginWithCounts(ctx, margin);
}

struct PatternMeasure {
  int deviation = 0;  // of the worst pair, in percent of half a module
  int growth = 0;     // of the four bars together, in percent of a module
};

// Recognises and measures at once: a pair of neighbouring elements that rounds to the wrong number
// of modules means that this is not the pattern.
std::optional<PatternMeasure> MeasurePattern(CvxElements elements, const CodewordPattern& pattern) {
  const int width = elements.Width(0, kCodewordElements);
  const PairWidths pairs = PairWidthsOf(pattern);
  PatternMeasure measure;
  for (int i = 0; i < std::ssize(pairs); ++i) {
    if (CvxPairWidthScaled(elements.From(i), width, kCodewordModules) != pairs[i]) return std::nullopt;
    // One module is 200 units here. In a pattern 170 wide, a pair of 93 that should be 9 modules
    // gives 1860 - 1800 = 60.
    const int deviation = CvxMulDiv(elements.Width(i, 2), 200 * kCodewordModules, width) - 200 * pairs[i];
    measure.deviation = std::max(measure.deviation, CvxAbs(deviation));
  }
  const int bars = CvxSumAlternateWidths(elements, kCodewordElements / 2);
  // Positive when the bars are too wide: 114 of 170 where 11 modules are due gives 1140 - 1100 =
  // 40.
  measure.growth = CvxMulDiv(bars, 100 * kCodewordModules, width) - 100 * BarModules(pattern);
  return measure;
}

struct PatternMeasures {
  std::optional<PatternMeasure> start;
  std::optional<PatternMeasure> stop;
};

PatternMeasures MeasurePatterns(CorvexaContext& ctx, const SymbolSize& size) {
  constexpr int kQuietModules = 4;
  const Quad& corners = ctx.outline.corners;
  const EdgeList& edges = ctx.line.edges;
  PatternMeasures found;
  // The middle of the symbol comes first, then a quarter and three quarters of the way down, until
  // both patterns are found. They may come from different lines.
  for (const int quarters : {2, 1, 3}) {
    if (!ctx.Is2D() || (found.start && found.stop)) break;
    Segment line{CvxPointLerp(corners[0], corners[3], quarters, 4), CvxPointLerp(corners[1], corners[2], quarters, 4)};
    CvxSegmentExtend(line.start, line.end, kQuietModules, size.Modules(), kQuietModules);
    CvxReferenceLineRange(ctx, line.start, line.end);
    // Bars begin at odd entries, and eight elements need nine edges, the last of which must still
    // be in the list.
    for (int entry = 1; entry + kCodewordElements < edges.Count(); entry += 2) {
      if (!found.start) found.start = MeasurePattern({edges, entry}, kStartPattern);
      if (!found.stop) found.stop = MeasurePattern({edges, entry}, kStopPattern);
    }
  }
  return found;
}

void GradePatterns(CorvexaContext& ctx, const PatternMeasures& found) {
  // Four bars for each pattern found. A missing one adds no growth and no bars, so it does not
  // dilute the average: 40 from the start pattern alone gives 10% per bar.
  const int bars = (found.start.has_value() + found.stop.has_value()) * kCodewordElements / 2;
  if (bars == 0) {
    CvxPqaGrade(ctx, CvxGrade::F);
    ctx.result.report.Put(CvxPqaIsFull(ctx) ? "[F] < Start/Stop Decode Fails\r\n"
                                            : " Start/Stop Characters are Bad\r\n");
    return;
  }
  const PatternMeasure start = found.start.value_or(PatternMeasure());
  const PatternMeasure stop = found.stop.value_or(PatternMeasure());
  // The worse pattern decides, and a deviation of more than half a module counts as zero accuracy.
  CvxPqaEdgeAccuracy(ctx, std::max(100 - std::max(start.deviation, stop.deviation), 0));
  CvxPqaPrintGrowth(ctx, (start.growth + stop.growth) / bars);
}

}  // namespace

void GradeRowHeight(CorvexaContext& ctx, int height, int leastHeight) {
  TextWriter& report = ctx.result.report;
  // There is nothing between pass and fail, and the least height itself passes.
  const CvxGrade grade = height >= leastHeight ? CvxGrade::A : CvxGrade::F;
  const CvxPqaLine line = CvxPqaGrade(ctx, grade);
  if (line == CvxPqaLine::Graded)
    report.Printf("[%c] < Row Height = %2.1f X\r\n", CvxGradeLetter(grade), height / 10.0);
  if (line == CvxPqaLine::Complaint) report.Printf(" Rows are Too Short (%2.1f X)\r\n", height / 10.0);
}

void WriteReport(CorvexaContext& ctx, const SymbolSize& size, Linkage linkage) {
  constexpr int kLeastRowHeight = 25;  // tenths of a module
  if (!CvxPqaBegin(ctx)) return;
  const auto& [c0, c1, c2, c3] = ctx.outline.corners;
  // Measured between the middles of opposite sides, which evens out a slanted outline.
  const int height = DistanceOfMiddles({c0, c1}, {c3, c2});
  const int width = DistanceOfMiddles({c0, c3}, {c1, c2});

  TextWriter& report = ctx.result.report;
  report.Put(linkage == Linkage::Composite ? "COMPOSITE-C:" : "PDF417:");
  if (CvxPqaIsFull(ctx)) {
    report.Printf(" %d rows x %d cols, %d data & %d chks (ECL = %d)\r\n", size.rows, size.columns, size.DataWords(),
                  size.CheckWords(), size.level);
    CvxPqaXDimensionOf(ctx, width, size.Modules(), 0);
  } else {
    CvxPqaFailGrade(ctx);
  }
  // Height per row over width per module, in tenths: 120 modules across 240 pixels and 20 rows in
  // 120 pixels give 144000 / 4800 = 30, or 3.0 X. The products are formed in 64 bits so that they
  // cannot overflow.
  const int rowHeight = CvxDivRound(int64_t{10} * size.Modules() * height, int64_t{size.rows} * width);
  GradeRowHeight(ctx, rowHeight, kLeastRowHeight);
  GradeUsefulRowHeight(ctx, rowHeight, size.columns);
  GradeSafetyMargin(ctx, size);
  GradePatterns(ctx, MeasurePatterns(ctx, size));
  CvxPqaEnd(ctx);
}

}  // namespace kestro::cvx_pdf417
