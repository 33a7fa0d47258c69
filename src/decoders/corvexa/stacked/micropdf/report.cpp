// The print-quality report of MicroPDF417, CC-A, CC-B and TLC39.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/elements.h"
#include "decoders/corvexa/report/pqa.h"
#include "decoders/corvexa/stacked/micropdf/matrix.h"
#include "decoders/corvexa/stacked/pdf417/report.h"

namespace kestro::cvx_micropdf {
namespace {

using namespace pdf417;
using cvx_pdf417::Linkage;

// The address patterns (A) and codewords (B) that are measured in a row.
struct Layout {
  // Views a string literal, so a Layout can be copied and kept freely.
  std::string_view groups;

  // Columns must be 1 to 4. The layout for three columns starts at the first codeword, because a
  // CC-A of that width has no left address pattern.
  static Layout Of(int columns) { return {std::array{"ABA", "ABBA", "BABBA", "ABBABBA"}[columns - 1]}; }
  static int ElementsOf(char group) { return group == 'A' ? kAddressElements : kCodewordElements; }
  static int ModulesOf(char group) { return group == 'A' ? kAddressModules : kCodewordModules; }

  // For two columns, ABBA comes to 6 + 8 + 8 + 6 = 28 elements and 10 + 17 + 17 + 10 = 54 modules.
  int Sum(int (*of)(char)) const { return std::transform_reduce(groups.begin(), groups.end(), 0, std::plus(), of); }
  int Elements() const { return Sum(ElementsOf); }
  int Modules() const { return Sum(ModulesOf); }

  // Every group is within a module of its width.
  bool Fits(CvxElements row) const {
    const int width = row.Width(0, Elements());
    return std::ranges::all_of(groups, [&](char group) {
      // Multiplied out to avoid rounding. With 54 modules over a width of 108, an address pattern
      // 22 wide is off by 22 * 54 - 10 * 108 = 108, which just passes; 23 fails.
      const int error = row.Width(0, ElementsOf(group)) * Modules() - ModulesOf(group) * width;
      // The row was passed by value, so stepping through its groups does not move the caller's.
      row = row.From(ElementsOf(group));
      return CvxAbs(error) <= width;
    });
  }
};

// The pair widths fix every bar but for one amount common to all, and the narrowest bar is one module.
int GrowthPercent(CvxElements row, Layout layout) {
  const int width = row.Width(0, layout.Elements());
  const int bars = layout.Elements() / 2;
  int nominal = 0;
  int narrowest = 1;
  // The first bar is taken as one module for now, and the others are found relative to it.
  for (int element = 0, modules = 1; element < layout.Elements(); element += 2) {
    nominal += modules;
    narrowest = std::min(narrowest, modules);
    if (element + 2 >= layout.Elements()) break;
    const auto pair = [&](int first) { return CvxPairWidthScaled(row.From(first), width, layout.Modules()); };
    // The two pairs share the space between two bars, so their difference is how much wider the
    // next bar is than this one.
    modules += pair(element + 1) - pair(element);
  }
  // Shifts all bars so that the narrowest is one module: 1, 0, 2 sums to 3 and becomes 2, 1, 3
  // with the sum 6.
  nominal += (1 - narrowest) * bars;
  // Hundredths of a module, averaged over the bars. In ABA, 370 wide with 37 modules, 10 bars that
  // should fill 20 modules but measure 220 give (2200 - 2000) / 10 = 20.
  return (CvxMulDiv(CvxSumAlternateWidths(row, bars), 100 * layout.Modules(), width) - 100 * nominal) / bars;
}

// 100 when every pair is a whole number of modules, and 0 when one is half a module off.
int EdgeAccuracyPercent(CvxElements address) {
  const int width = address.Width(0, kAddressElements);
  int worst = 0;
  for (int i = 0; i + 1 < kAddressElements; ++i) {
    const int thousandths = CvxDivRound(int64_t{1000} * kAddressModules * address.Width(i, 2), width);
    // The distance to the nearest whole module: 3200 and 2800 are both 200 off, which as the worst
    // pair gives (500 - 200) / 5 = 60 percent.
    worst = std::max(worst, CvxAbs((thousandths + 500) % 1000 - 500));
  }
  return CvxDivRound(500 - worst, 5);
}

struct Mean {
  int sum = 0;
  int count = 0;

  void Add(int value) {
    sum += value;
    ++count;
  }
  // Needs at least one value added before, since it divides by the count.
  int Value() const { return CvxDivRound(sum, count); }
};

void GradeRows(CorvexaContext& ctx, const Matrix& matrix) {
  constexpr int kQuietModules = 2;
  const Layout layout = Layout::Of(matrix.columns);
  const Quad& corners = ctx.outline.corners;
  // A reference, so it shows the edges of the line taken last in the loop below.
  const EdgeList& edges = ctx.line.edges;
  Mean growth;
  Mean accuracy;
  for (int row = 0; row < matrix.size.rows; ++row) {
    // Through the middle of the row: with four rows, at 1/8, 3/8, 5/8 and 7/8 of the way down.
    CvxPoint left = CvxPointLerp(corners[0], corners[3], 2 * row + 1, 2 * matrix.size.rows);
    CvxPoint right = CvxPointLerp(corners[1], corners[2], 2 * row + 1, 2 * matrix.size.rows);
    CvxSegmentExtend(left, right, kQuietModules, matrix.Modules(), kQuietModules);
    CvxReferenceLineRange(ctx, left, right);
    // Odd entries are those where the line runs in the symbol's direction, hence the steps of two.
    int entry = 1;
    while (entry + layout.Elements() < edges.Count() && !layout.Fits({edges, entry})) entry += 2;
    // True only when the search ran out of edges. Such a row is left out of both means instead of
    // lowering them.
    if (entry + layout.Elements() >= edges.Count()) continue;
    growth.Add(GrowthPercent({edges, entry}, layout));
    for (const char group : layout.groups) {
      if (group == 'A') accuracy.Add(EdgeAccuracyPercent({edges, entry}));
      entry += Layout::ElementsOf(group);
    }
  }
  // Every layout contains an address pattern, so this also ensures that accuracy has values.
  if (growth.count == 0) return;
  CvxPqaEdgeAccuracy(ctx, accuracy.Value());
  CvxPqaPrintGrowth(ctx, growth.Value());
}

void DescribeSymbol(CorvexaContext& ctx, const Matrix& matrix) {
  constexpr int kLeastRowHeight = 15;  // tenths of a module
  const auto& [c0, c1, c2, c3] = ctx.outline.corners;
  // Each vector passed in is the sum of two opposite sides, so half its length is their mean.
  const auto halfLength = [](CvxPoint v) { return static_cast<int>(std::sqrt(CvxDot(v, v)) / 2); };
  const int width = halfLength(c1 + c2 - c0 - c3);
  const int height = halfLength(c2 + c3 - c0 - c1);
  TextWriter& report = ctx.result.report;
  report.Printf(" %d rows x %d cols, %d data & %d chks\r\n", matrix.size.rows, matrix.columns, matrix.DataWords(),
                matrix.size.checkWords);
  CvxPqaXDimensionOf(ctx, width, matrix.Modules(), 0);

  // Row height over module width, in tenths: 55 modules across 110 pixels and 11 rows down 44
  // pixels give 24200 / 1210 = 20, or two modules.
  const int rowHeight = CvxDivRound(int64_t{10} * matrix.Modules() * height, int64_t{matrix.size.rows} * width);
  cvx_pdf417::GradeRowHeight(ctx, rowHeight, kLeastRowHeight);
}

const char* TitleOf(const Matrix& matrix, Linkage linkage) {
  if (linkage == Linkage::Composite) return matrix.size.IsCcA() ? "COMPOSITE-A:" : "COMPOSITE-B:";
  return linkage == Linkage::Tlc39 ? "TLC39:" : "MICROPDF:";
}

}  // namespace

void CvxMicroPdfReport(CorvexaContext& ctx, const Matrix& matrix, Linkage linkage) {
  if (!CvxPqaBegin(ctx)) return;
  ctx.result.report.Put(TitleOf(matrix, linkage));
  if (CvxPqaIsFull(ctx)) {
    DescribeSymbol(ctx, matrix);
  } else {
    CvxPqaFailGrade(ctx);
  }
  CvxPqaSafetyMarginWithCounts(ctx, ctx.rs.safetyMargin);
  // Takes fresh lines through ctx.line, one per row, and relies on the corners in ctx.outline.
  GradeRows(ctx, matrix);
  CvxPqaEnd(ctx);
}

}  // namespace kestro::cvx_micropdf
