/*
 * Appends the quality report to ctx.result.report: what the symbol is, how many modules of its
 * fixed patterns are wrong, its module size, the error correction margin and the growth of its
 * bars. CvxDmReport sets the order, and std::visit picks the Describe overload for the kind of
 * symbol. The measurements go back to the picture along the lines of the lattice rather than using
 * the sampled modules.
 */
#include "decoders/corvexa/matrix/datamatrix/report.h"

#include <cmath>

#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/lines/extraction.h"
#include "decoders/corvexa/report/pqa.h"

namespace kestro {
namespace {

void Describe(CorvexaContext& ctx, const CvxDmLattice&, const CvxDmEcc200Symbol& symbol) {
  TextWriter& report = ctx.result.report;
  const datamatrix::Size& size = symbol.size;
  report.Put("DATA MATRIX ECC200:");
  if (!CvxPqaIsFull(ctx)) return CvxPqaFailGrade(ctx);
  report.Printf(" %d x %d modules in size\r\n", size.columns, size.rows);
  report.Printf(" Data Field: %d data & %d chks in %d block(s) of GF(256)\r\n", size.dataWords, size.checkWords,
                size.blocks);
}

void Describe(CorvexaContext& ctx, const CvxDmLattice& lattice, const CvxDmLegacySymbol& symbol) {
  TextWriter& report = ctx.result.report;
  report.Printf("DATA MATRIX ECC%03d:", symbol.level);
  if (!CvxPqaIsFull(ctx)) return CvxPqaFailGrade(ctx);
  report.Printf(" %d x %d modules, %d chars in Base%d\r\n", lattice.Columns(), lattice.Rows(), ctx.result.Length(),
                symbol.base);
}

// A line and its neighbour away from the finder: a clock track and the quiet zone, the two halves of an alignment
// pattern, or the quiet zone and a solid side. Modules beyond the ends lie in the quiet zone.
int ErrorsAtModule(const CorvexaContext& ctx, const CvxDmLines& own, const CvxDmLines& other, int module) {
  const int onLine = std::clamp(module, 0, own.Modules() - 1);
  const bool inside = module == onLine;
  int errors = 0;
  for (const CvxDmLine& line : own.lines) {
    // A module beyond the ends is reached by whole steps from the nearest end, so module -1 is the
    // first point less one step.
    const CvxPoint centre = line[onLine] + own.Step() * (module - onLine);
    // Both comparisons add 1 for a mismatch. On an alignment pattern, module 4 must be foreground
    // on the line and on its neighbour, module 5 only on the neighbour. The last line must be
    // background throughout, and so must the clock track's neighbour.
    errors += CvxPixelClass(ctx, centre) != (inside && module % 2 == 0 && &line != &own.lines.back());
    errors += CvxPixelClass(ctx, centre + other.Step()) != (inside && &line != &own.Clock());
  }
  return errors;
}

int FixedPatternErrors(const CorvexaContext& ctx, const CvxDmLattice& lattice) {
  int errors = 0;
  for (int column = -1; column <= lattice.Columns(); ++column) {
    errors += ErrorsAtModule(ctx, lattice.horizontal, lattice.vertical, column);
  }
  for (int row = 0; row < lattice.Rows(); ++row) {
    // The horizontal pass has covered the rows of its lines and of their neighbours. With a pitch
    // of 16 and 32 rows these are 0, 15, 16 and 31, which would otherwise be counted twice.
    const bool alreadyChecked = (row + 1) % lattice.horizontal.pitch <= 1;
    if (!alreadyChecked) errors += ErrorsAtModule(ctx, lattice.vertical, lattice.horizontal, row);
  }
  return errors;
}

void GradeFixedPatterns(CorvexaContext& ctx, int errors) {
  TextWriter& report = ctx.result.report;
  // Negated so that fewer errors rank higher against the falling limits.
  const CvxGrade grade = CvxGradeOf(-errors, {0, -1, -2, -3});
  const CvxPqaLine line = CvxPqaGrade(ctx, grade);
  if (line == CvxPqaLine::Graded) {
    report.Printf("[%c] < Fixed Patterns: %d module errors\r\n", CvxGradeLetter(grade), errors);
  }
  if (line == CvxPqaLine::Complaint) report.Printf(" Too many Fixed Pattern Errors (%d)\r\n", errors);
}

void StateXDimension(CorvexaContext& ctx, const CvxDmLattice& lattice) {
  const auto length = [](const CvxDmLines& lines) { return std::sqrt(CvxDot(lines.Chord(), lines.Chord())); };
  CvxPqaXDimensionOf(ctx, static_cast<int>(length(lattice.horizontal) + length(lattice.vertical)),
                     lattice.Columns() + lattice.Rows(), ctx.frame.fractionBits);
}

void GradeGrowth(CorvexaContext& ctx, const CvxDmLines& own, const char* label) {
  constexpr size_t kMostLines = 5;
  constexpr int kSecondBar = 3;
  const CvxFrameGuard guard(ctx.frame);
  ctx.frame.thresholds = CvxThresholds::Mean;
  // Even modules are foreground, so 16 modules have 8 bars.
  const int bars = (own.Modules() + 1) / 2;
  for (const CvxDmLine& line : std::span(own.lines).first(std::min(own.lines.size(), kMostLines))) {
    // Starts and ends one module outside the track, so that the outermost bars show both their
    // edges.
    CvxLineClassEdges(ctx, line.front() - own.Step(), line.back() + own.Step());
    // Two edges for each bar and two more: 18 for 8 bars. Any other count means a damaged or
    // missed bar, and the next line is tried; the first line that fits is the only one reported.
    if (ctx.line.edges.Count() != 2 * bars + 2) continue;
    return CvxPqaPrintGrowth(ctx, CvxPqaTrackGrowth(ctx.line.edges, kSecondBar, 2 * bars).value_or(0), label);
  }
  if (CvxPqaIsFull(ctx)) CvxPqaGridNotFound(ctx, label);
}

}  // namespace

void CvxDmReport(CorvexaContext& ctx, const CvxDmLattice& lattice, const CvxDmSymbol& symbol) {
  if (!CvxPqaBegin(ctx)) return;
  std::visit([&](const auto& kind) { Describe(ctx, lattice, kind); }, symbol);
  GradeFixedPatterns(ctx, FixedPatternErrors(ctx, lattice));
  if (CvxPqaIsFull(ctx)) StateXDimension(ctx, lattice);
  // CorrectBlocks sets this margin. For a legacy symbol it could still be that of an ECC 200
  // attempt that failed before.
  if (std::holds_alternative<CvxDmEcc200Symbol>(symbol)) CvxPqaSafetyMargin(ctx, ctx.rs.safetyMargin);
  GradeGrowth(ctx, lattice.horizontal, "Horizontal");
  GradeGrowth(ctx, lattice.vertical, "Vertical");
  CvxPqaEnd(ctx);
}

}  // namespace kestro
