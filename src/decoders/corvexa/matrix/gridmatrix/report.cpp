/*
 * The quality report of a Grid Matrix symbol is built from its corner positions and the pixels of
 * the image. CvxGmReport sets the order: the description if a full report is wanted, grades for
 * layer IDs, frames and quiet zone, the safety margin, and last the growth in both directions. The
 * frame and quiet zone checks share CvxGmFrameBad, which compares a ring of modules with one
 * expected class; growth is measured on edges along lines of frames.
 */
#include "decoders/corvexa/matrix/gridmatrix/report.h"

#include <cmath>

#include "decoders/corvexa/core/pixels.h"
#include "decoders/corvexa/lines/extraction.h"
#include "decoders/corvexa/report/pqa.h"

namespace kestro {
namespace {

using namespace gridmatrix;

constexpr int kLastModule = kMacromodule - 1;

void Describe(CorvexaContext& ctx, const CvxGmSymbol& symbol) {
  TextWriter& report = ctx.result.report;
  const Format format = symbol.format;
  const int modules = format.Side() * kMacromodule;
  report.Printf(" Version %d => %dx%d macromodules, %dx%d modules", format.layers, format.Side(), format.Side(),
                modules, modules);
  if (symbol.Inverted()) report.Put(" (inverted)");
  report.Printf("\r\n Data Field: %d data & %d checks (Level %d) in %d block(s) of GF(128)\r\n", format.DataWords(),
                format.CheckWords(), format.level, format.Blocks());

  const Quad outline = symbol.Outline();
  double perimeter = 0;
  // The lengths are in fractions of a pixel, and the whole way round is 4 * modules long, which
  // gives the mean size of a module even in a skewed symbol.
  for (int side = 0; side < 4; ++side) perimeter += std::sqrt(CvxDistSq(outline[side], outline[(side + 1) % 4]));
  CvxPqaXDimensionOf(ctx, static_cast<int>(perimeter), 4 * modules, ctx.frame.fractionBits);
}

// The position counts from the central macromodule, and may lie one layer outside the symbol.
Quad CornersOf(const CvxGmSymbol& symbol, Point position) {
  Quad corners = kCvxGmCellCorners;
  for (CvxPoint& corner : corners) corner = symbol.Corner(position + corner);
  return corners;
}

bool CvxGmFrameBad(const CorvexaContext& ctx, const Quad& macromodule, int expectedClass) {
  for (int i = 0; i < kLastModule; ++i) {
    // Each of the four runs stops one module short of the next one's start, so every module of the
    // ring is read once. With a last index of 5, i = 0 reads (0, 0), (5, 0), (1, 5) and (0, 1).
    for (const auto [column, row] : Quad{{{i, 0}, {kLastModule, i}, {i + 1, kLastModule}, {0, i + 1}}}) {
      // A single wrong module is enough, so a macromodule counts as one error at most.
      if (CvxPixelClass(ctx, CvxGmModuleCentre(macromodule, column, row)) != expectedClass) return true;
    }
  }
  return false;
}

int FrameErrors(const CorvexaContext& ctx, const CvxGmSymbol& symbol) {
  int errors = 0;
  ForEachMacromodule(symbol.format.layers, [&](Point position, int) {
    // Macromodules with an even sum have ink frames, which is class 1; a negative odd sum leaves
    // -1, not 0, and is handled rightly.
    errors += CvxGmFrameBad(ctx, CornersOf(symbol, position), (position.x + position.y) % 2 == 0);
  });
  return errors;
}

int QuietZoneErrors(CorvexaContext& ctx, const CvxGmSymbol& symbol) {
  // Holds for this count only; the thresholds of before return at the end of the function.
  const CvxRestore thresholds(ctx.frame.thresholds, CvxThresholds::Matrix);
  int errors = 0;
  ForEachMacromodule(symbol.format.layers + 1, [&](Point position, int layer) {
    // Of the enlarged symbol only the added layer counts, and there a frame must be entirely
    // background.
    errors += layer > symbol.format.layers && CvxGmFrameBad(ctx, CornersOf(symbol, position), 0);
  });
  return errors;
}

void GradeErrors(CorvexaContext& ctx, Format format, int errors, const char* subject, const char* fault) {
  TextWriter& report = ctx.result.report;
  const int macromodules = format.Side() * format.Side();
  // Rounded down: 2 errors among 25 macromodules are 2300 / 25 = 92 percent, between the first two
  // limits.
  const int percent = (macromodules - errors) * 100 / macromodules;
  const CvxGrade grade = CvxGradeOf(percent, {95, 90, 85, 80});
  const CvxPqaLine line = CvxPqaGrade(ctx, grade);
  if (line == CvxPqaLine::Graded) {
    report.Printf("[%c] < %s: %d%% correct (%d bad)\r\n", CvxGradeLetter(grade), subject, percent, errors);
  }
  if (line == CvxPqaLine::Complaint) report.Printf(" Too many %s Errors (%d)\r\n", fault, errors);
}

// Of all pairs of neighbours among so many frames, the first of them dark, in percent of a module.
int CvxGmGrowthSum(const EdgeList& edges, int frames) {
  // So many frames, with a piece of background or frame at either end, have this number of edges.
  // A line with more or fewer adds nothing to the sum.
  if (edges.Count() != frames + 3) return 0;
  int sum = 0;
  for (int element = 1; element < frames; ++element) {
    // Odd elements are dark, so the sign makes the difference dark minus light in both kinds of
    // pair.
    const int darkExcess = (edges.Width(element) - edges.Width(element + 1)) * (element % 2 == 1 ? 1 : -1);
    // If a dark frame gains a tenth of a module and its neighbour loses it, they differ by 0.2 and
    // together measure 2 * kMacromodule, which gives 10 percent.
    sum += CvxDivRound(100 * kMacromodule * darkExcess, edges.Width(element, 2));
  }
  return sum;
}

// Along the first modules of every row (or column) of macromodules, where there are only frames. The light frames at
// the ends of every second line merge with the quiet zone and cannot be measured.
int PrintGrowth(CorvexaContext& ctx, const CvxGmSymbol& symbol, bool vertical) {
  const CvxRestore thresholds(ctx.frame.thresholds, CvxThresholds::Mean);
  const int layers = symbol.format.layers;
  int sum = 0;
  for (int line = -layers; line <= layers; ++line) {
    const auto moduleAt = [&](int macromodule, int module) {
      return vertical ? CvxGmModuleCentre(CornersOf(symbol, {line, macromodule}), 0, module)
                      : CvxGmModuleCentre(CornersOf(symbol, {macromodule, line}), module, 0);
    };
    const bool darkEnds = (line + layers) % 2 == 0;
    // With dark ends the line starts and stops one module outside the symbol. Otherwise it runs
    // from the last module of the first macromodule to the first module of the last, and two
    // frames fewer are measured.
    const int inset = darkEnds ? -1 : kLastModule;
    CvxLineClassEdges(ctx, moduleAt(-layers, inset), moduleAt(layers, kLastModule - inset));
    sum += CvxGmGrowthSum(ctx.line.edges, symbol.format.Side() - (darkEnds ? 0 : 2));
  }
  // The number of pairs: layers + 1 lines have 2 * layers of them and the other lines two fewer.
  // For 2 layers that is 3 * 4 + 2 * 2 = 16. Lines that could not be measured still count, as
  // zero.
  return CvxDivRound(sum, 4 * layers * layers);
}

}  // namespace

void CvxGmReport(CorvexaContext& ctx, const CvxGmSymbol& symbol) {
  // Programming symbols get no report.
  if (ctx.result.menuFlag || !CvxPqaBegin(ctx)) return;
  ctx.result.report.Put("GRID MATRIX:");
  if (CvxPqaIsFull(ctx)) {
    Describe(ctx, symbol);
  } else {
    CvxPqaFailGrade(ctx);
  }
  GradeErrors(ctx, symbol.format, symbol.layerIdErrors, "Layer IDs", "Layer ID");
  GradeErrors(ctx, symbol.format, FrameErrors(ctx, symbol), "Macromodule Frames", "Macromodule Frame");
  GradeErrors(ctx, symbol.format, QuietZoneErrors(ctx, symbol), "Quiet Zone \"Frames\"", "Quiet Zone \"Frame\"");
  CvxPqaSafetyMargin(ctx, ctx.rs.safetyMargin);
  CvxPqaPrintGrowth(ctx, PrintGrowth(ctx, symbol, false), "Horizontal");
  CvxPqaPrintGrowth(ctx, PrintGrowth(ctx, symbol, true), "Vertical");
  CvxPqaEnd(ctx);
}

}  // namespace kestro
