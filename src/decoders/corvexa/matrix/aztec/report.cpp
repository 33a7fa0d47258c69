/*
 * Appends the print-quality report of a symbol to the report text of ctx.result. A full report
 * describes the symbol first, and another one gets a failing grade in its place; both then grade
 * the core's errors, the margin of the error correction and the print growth along horizontal and
 * vertical lines. The figures come from what reading left in ctx.rs and ctx.frame and from the
 * lines that the sampling measured.
 */
#include "decoders/corvexa/matrix/aztec/report.h"

#include <cmath>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/lines/extraction.h"
#include "decoders/corvexa/matrix/aztec/message.h"
#include "decoders/corvexa/report/pqa.h"

namespace kestro {
namespace {

// From the centre of the first to that of the last module of a growth line.
int LineModules(aztec::Shape shape) { return shape.compact ? 8 : shape.Size() - 1; }

void DescribeAppend(MxResult& result) {
  const std::string_view header = result.message.Text().substr(0, CvxAztecHeaderLength(result.message.Text()));
  if (result.append != CvxAppend::Structured || header.size() < 2) return;
  // The last two characters of the header are position and count, as letters from 'A': "BD" prints
  // as #2 of 4. The test on the size leaves out a message that broke off before both had come.
  result.report.Printf(" (Append: #%d of %d)", header[header.size() - 2] - 'A' + 1, header.back() - 'A' + 1);
}

void DescribeSymbol(CorvexaContext& ctx, const CvxAztecMode& mode, const CvxAztecGeometry& geometry) {
  TextWriter& report = ctx.result.report;
  const aztec::Shape shape = mode.shape;
  report.Printf(" %d layers", shape.layers);
  if (mode.IsRune()) {
    report.Put(" (Rune)");
  } else {
    report.Put(shape.compact ? " (Compact)" : " (Full-Range)");
    report.Printf(" => %dx%d modules", shape.Size(), shape.Size());
  }
  DescribeAppend(ctx.result);
  // The light class is 0 unless the classes were swapped to read the symbol.
  if (ctx.frame.light != 0) report.Put(" (inverted)");
  if (!mode.IsRune()) {
    report.Printf("\r\n Data Field: %d data & %d checks in GF(%d)", mode.dataWords, mode.CheckWords(),
                  shape.Field().Size());
  }
  report.Printf(", %d Erasures & %d Errors\r\n", ctx.rs.erasures, ctx.rs.Errors());

  // Takes the first line of each list, the one through the centre, so neither list may be empty.
  // Both lengths together over twice the modules of one line give the mean of the two directions;
  // for a compact symbol that is 16 modules.
  const auto length = [](const CvxAztecLines& lines) {
    return static_cast<int>(std::lround(std::sqrt(CvxDistSq(lines[0][0], lines[0][1]))));
  };
  CvxPqaXDimensionOf(ctx, length(geometry.horizontal) + length(geometry.vertical), 2 * LineModules(shape),
                     ctx.frame.fractionBits);
}

void GradeCore(CorvexaContext& ctx, int errors) {
  // The errors are negated so that more of them give a lower value: two errors reach the third
  // limit, four reach none.
  const CvxGrade grade = CvxGradeOf(-errors, {0, -1, -2, -3});
  const CvxPqaLine line = CvxPqaGrade(ctx, grade);
  TextWriter& report = ctx.result.report;
  if (line == CvxPqaLine::Graded) report.Printf("[%c] < Core Symbol: %d errors\r\n", CvxGradeLetter(grade), errors);
  if (line == CvxPqaLine::Complaint) report.Printf(" Too many Core Symbol Errors (%d)\r\n", errors);
}

// Against what the standard recommends: 23 % of the codewords and three more.
int SafetyMargin(const CvxRsCounts& counts, const CvxAztecMode& mode) {
  if (mode.IsRune()) return counts.safetyMargin;
  // The 99 rounds the percentage up: 40 codewords give 10 and, with the three more, 13. With 17
  // check words, no erasures and 2 located errors the margin is 100 * (17 - 4) / 13, so 100.
  const int recommended = (mode.shape.Codewords() * 23 + 99) / 100 + 3;
  return 100 * (mode.CheckWords() + counts.erasures - 2 * counts.located) / recommended;
}

// Measures the first line whose elements match the expected modules, so a line broken by damage
// gives way to the next one. Only when none matches is the grid reported as not found.
void GradeGrowth(CorvexaContext& ctx, aztec::Shape shape, const CvxAztecLines& lines, const char* label) {
  const CvxFrameGuard frame(ctx.frame);
  ctx.frame.thresholds = CvxThresholds::Mean;
  const int modules = LineModules(shape) + 1;
  for (const auto& [from, to] : lines) {
    CvxLineClassEdges(ctx, from, to);
    // A line that begins on ink has an empty first element.
    const EdgeList& edges = ctx.line.edges;
    const int elements = edges.Count() - 1 - (edges.Count() > 1 && edges[1] == 0);
    if (elements != modules) continue;
    // The indices move along with an empty first element: nine modules give 2 and 8 with 10 edges,
    // and 3 and 9 with 11, which are the same places on the line and clear of its two ends.
    const auto growth = CvxPqaTrackGrowth(edges, edges.Count() - elements + 1, edges.Count() - 2);
    return CvxPqaPrintGrowth(ctx, growth.value_or(0), label);
  }
  CvxPqaGridNotFound(ctx, label);
}

}  // namespace

void CvxAztecReport(CorvexaContext& ctx, const CvxAztecCore& core, const CvxAztecGeometry& geometry) {
  // A reader-initialisation symbol gets no report.
  if (core.mode.programming || !CvxPqaBegin(ctx)) return;
  ctx.result.report.Put("AZTEC CODE:");
  if (CvxPqaIsFull(ctx)) {
    DescribeSymbol(ctx, core.mode, geometry);
  } else {
    CvxPqaFailGrade(ctx);
  }
  GradeCore(ctx, core.errors);
  CvxPqaSafetyMargin(ctx, SafetyMargin(ctx.rs, core.mode));
  GradeGrowth(ctx, core.mode.shape, geometry.horizontal, "Horizontal");
  GradeGrowth(ctx, core.mode.shape, geometry.vertical, "Vertical");
  CvxPqaEnd(ctx);
}

}  // namespace kestro
