/*
 * Writes the print-quality report of a symbol that has been read: its parameters, module size,
 * correction margin and print growth. Both reports work between CvxPqaBegin and CvxPqaEnd, and
 * stop at once if the former returns false. They take margins and error counts from ctx.rs, so
 * they must run after the data is corrected and before ctx.rs is used again. The growth check
 * scans the image anew and leaves its own edges in ctx.line.edges.
 */
#include <cmath>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/lines/extraction.h"
#include "decoders/corvexa/matrix/qr/symbol.h"
#include "decoders/corvexa/report/pqa.h"

namespace kestro::qr {
namespace {

struct Line {
  CvxPoint from;
  CvxPoint to;

  int64_t Length() const { return std::lround(std::sqrt(CvxDistSq(from, to))); }
};

// Both lines are `modules` long.
void ReportModuleSize(CorvexaContext& ctx, const Line& horizontal, const Line& vertical, int modules) {
  // The sum of both lengths over twice the modules is the mean of the two directions.
  CvxPqaXDimensionOf(ctx, static_cast<int>(horizontal.Length() + vertical.Length()), 2 * modules,
                     ctx.frame.fractionBits);
}

// Along a timing pattern that shows as so many entries of an edge list, from its inner dark modules.
void ReportPrintGrowth(CorvexaContext& ctx, const char* label, const Line& line, int entries, int endEntry) {
  constexpr int kFirstInnerBar = 3;
  const CvxRestore thresholds(ctx.frame.thresholds, CvxThresholds::Mean);
  CvxLineClassEdges(ctx, line.from, line.to);
  // With any other count, an entry number would no longer stand for a known module edge.
  if (ctx.line.edges.Count() != entries) return CvxPqaGridNotFound(ctx, label);
  CvxPqaPrintGrowth(ctx, CvxPqaTrackGrowth(ctx.line.edges, kFirstInnerBar, endEntry).value_or(0), label);
}

void ReportMaskAndLevel(TextWriter& report, int mask, char level) {
  report.Printf(" Mask Pattern Reference #%d, Error Correction Level \"%c\"\r\n", mask, level);
}

// As a share of what level M can correct.
int ScaledMargin(int margin, Level level) {
  // Indexed by Level, so the order must match the enum. Multiplying before dividing keeps the
  // precision: a margin of 60 becomes 28 at 7 percent and 120 at 30.
  constexpr std::array<int, 4> kRecoveryPercent{7, 15, 25, 30};
  return margin * kRecoveryPercent[static_cast<int>(level)] / kRecoveryPercent[static_cast<int>(Level::M)];
}

}  // namespace

void ReportQuality(CorvexaContext& ctx, const Placement& placement, const Format& format) {
  if (!CvxPqaBegin(ctx)) return;
  TextWriter& report = ctx.result.report;
  const int size = placement.size;
  const Line horizontal{placement.inner[0], placement.inner[1]};
  const Line vertical{placement.inner[0], placement.inner[3]};
  report.Put("QR CODE:");
  if (CvxPqaIsFull(ctx)) {
    const int version = VersionOfSize(size);
    // Dereferenced untested: model, version and level must be a combination that has a layout.
    const BlockLayout layout = *BlocksOf(format.model, version, format.level);
    report.Printf(" MODEL %d VERSION %d (%d x %d modules)\r\n", static_cast<int>(format.model), version, size, size);
    ReportMaskAndLevel(report, format.mask, LetterOf(format.level));
    report.Printf("  Data Field: %d data & %d checks in %d block(s) of GF(256)\r\n", layout.dataWords,
                  layout.CheckWords(), layout.blocks);
    ReportModuleSize(ctx, horizontal, vertical, size - 13);
  } else {
    CvxPqaFailGrade(ctx);
  }
  CvxPqaSafetyMargin(ctx, ScaledMargin(ctx.rs.safetyMargin, format.level));
  // In a 21-module symbol the line runs from the centre of module 6 to that of 14 and crosses
  // eight edges. With the start, the empty first element and the end that makes 11 entries, of
  // which 3 to 8 bound the dark modules 8, 10 and 12.
  ReportPrintGrowth(ctx, "Horizontal", horizontal, size - 10, size - 13);
  ReportPrintGrowth(ctx, "Vertical", vertical, size - 10, size - 13);
  CvxPqaEnd(ctx);
}

void ReportMicroQuality(CorvexaContext& ctx, const Placement& placement, int microFormat) {
  if (!CvxPqaBegin(ctx)) return;
  TextWriter& report = ctx.result.report;
  const MicroSymbol& symbol = SymbolOfMicroFormat(microFormat);
  const int size = symbol.Size();
  const Quad& corners = placement.outer;
  report.Put("MICRO QR CODE:");
  if (CvxPqaIsFull(ctx)) {
    report.Printf(" VERSION M%d (%d x %d modules)\r\n", symbol.version, size, size);
    ReportMaskAndLevel(report, MaskReferenceOfMicroFormat(microFormat), symbol.level ? LetterOf(*symbol.level) : 'x');
    report.Printf("  Data Field: %d data & %d checks in GF(256)", symbol.DataWords(), symbol.checkWords);
    report.Printf(", %d Erasures & %d Errors\r\n", ctx.rs.erasures, ctx.rs.Errors());
    ReportModuleSize(ctx, {corners[0], corners[1]}, {corners[0], corners[3]}, size - 1);
  } else {
    CvxPqaFailGrade(ctx);
  }
  CvxPqaSafetyMargin(ctx, ctx.rs.safetyMargin);
  const auto timingTo = [&](CvxPoint end) {
    // Starts on the finder's last module, since the inner points need not be set for Micro QR
    // Code. With 11 modules that is 6/10 of the way along the edge.
    return Line{CvxPointLerp(corners[0], end, kFinderSize - 1, size - 1), end};
  };
  ReportPrintGrowth(ctx, "Horizontal", timingTo(corners[1]), size - 4, size - 5);
  ReportPrintGrowth(ctx, "Vertical", timingTo(corners[3]), size - 4, size - 5);
  CvxPqaEnd(ctx);
}

}  // namespace kestro::qr
