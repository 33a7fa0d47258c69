/*
 * Builds the text of a print-quality report and tracks the worst grade in it. CvxPqaBegin has to
 * come first, since it clears the text, sets the worst grade to A and loads the reference values.
 * Graded measures then go through CvxPqaGrade, which lowers the worst grade and picks the kind of
 * line to write. CvxPqaEnd compares the worst grade with the level asked for and keeps or drops
 * the whole text. Other functions supply measurements: edges at the middle level, grey ranges and
 * the growth of a clock track.
 */
#include "decoders/corvexa/report/pqa.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "decoders/corvexa/core/context.h"

namespace kestro {
namespace {

// Values of MenuTag::QualityReport; 0 is off.
constexpr int kFullReport = 1;
constexpr int kPassWithA = 2;  // the first pass/fail level: each further one asks for a grade less

// The least values that earn A, B, C and D.
constexpr std::array kPercentLimits = {62, 50, 37, 25};
constexpr std::array kGrowthLimits = {-20, -30, -40, -50};  // of -|growth| in percent of X: shrinkage counts alike

// Level 2 asks for A, 3 for B and so on down to 6, which gives F, a grade that nothing falls
// below. Values outside 2 to 6 are clamped.
CvxGrade PassingGrade(const CorvexaContext& ctx) {
  constexpr int kBest = static_cast<int>(CvxGrade::A);
  const int level = std::clamp(ctx.menu[MenuTag::QualityReport], kPassWithA, kPassWithA + kBest);
  return static_cast<CvxGrade>(kBest - (level - kPassWithA));
}

void GradePercent(CorvexaContext& ctx, int percent, const char* name, const char* fault) {
  TextWriter& report = ctx.result.report;
  const CvxGrade grade = CvxGradeOf(percent, kPercentLimits);
  const CvxPqaLine line = CvxPqaGrade(ctx, grade);
  if (line == CvxPqaLine::Graded) report.Printf("[%c] < %s = %d%%\r\n", CvxGradeLetter(grade), name, percent);
  if (line == CvxPqaLine::Complaint) report.Printf(" %s %s (%d%%)\r\n", fault, name, percent);
}

// Where the samples between two extremes pass the level halfway between them, in subsamples.
int HalfwayCrossing(ByteView samples, int from, int to) {
  // Levels are doubled to keep the half exact. For samples 10, 20, 80, 90 the doubled level is
  // 100: the walk stops at index 1, as 2 * 80 is past it, and (100 - 40) / (2 * 60) adds half a
  // sample, giving 1.5.
  const int doubleLevel = samples[from] + samples[to];
  const int sense = samples[to] > samples[from] ? 1 : -1;
  int at = from;
  while (at + 1 < to && sense * (2 * samples[at + 1] - doubleLevel) < 0) ++at;
  return at * kCvxSubsamples +
         CvxDivRound(kCvxSubsamples * (doubleLevel - 2 * samples[at]), 2 * (samples[at + 1] - samples[at]));
}

}  // namespace

bool CvxPqaBegin(CorvexaContext& ctx) {
  if (!ctx.menu.On(MenuTag::QualityReport) || ctx.perImage.fastRead) return false;
  ctx.result.report.Clear();
  ctx.result.report.Put(" >> PQA from Fenwold <<\r\n");
  // CvxPqaGrade can only lower this, so it starts at the best.
  ctx.quality.worst = CvxGrade::A;
  CvxRefStringRead(ctx);
  return true;
}

void CvxPqaEnd(CorvexaContext& ctx) {
  if (CvxPqaIsFull(ctx) || CvxPqaFails(ctx, ctx.quality.worst)) {
    ctx.linear.widthPenalty = ctx.result.voteLevel = 0;
  } else {
    ctx.result.report.Clear();
  }
}

bool CvxPqaIsFull(const CorvexaContext& ctx) { return ctx.menu[MenuTag::QualityReport] == kFullReport; }

bool CvxPqaFails(const CorvexaContext& ctx, CvxGrade grade) { return !CvxPqaIsFull(ctx) && grade < PassingGrade(ctx); }

CvxGrade CvxGradeOf(int value, const std::array<int, 4>& limits) {
  // The limits have to fall from first to last, and the distance to the end is the grade: 40
  // against 62, 50, 37, 25 stops at the third, two from the end, which is C. If none is reached
  // the distance is 0, an F.
  const auto* const reached = std::ranges::find_if(limits, [value](int limit) { return value >= limit; });
  return static_cast<CvxGrade>(limits.end() - reached);
}

CvxPqaLine CvxPqaGrade(CorvexaContext& ctx, CvxGrade grade) {
  // Counted before the returns, so that a grade without a line of its own still bears on
  // CvxPqaEnd.
  ctx.quality.worst = std::min(ctx.quality.worst, grade);
  if (CvxPqaIsFull(ctx)) return CvxPqaLine::Graded;
  return CvxPqaFails(ctx, grade) ? CvxPqaLine::Complaint : CvxPqaLine::None;
}

void CvxPqaFailGrade(CorvexaContext& ctx) {
  if (CvxPqaIsFull(ctx)) return;
  ctx.result.report.Printf(" Symbol Fails \"%c\" Grade\r\n", CvxGradeLetter(PassingGrade(ctx)));
}

void CvxPqaXDimension(CorvexaContext& ctx, int tenThousandthsOfAnInch) {
  ctx.result.report.Printf(" X roughly =%6.3f\"\r\n", tenThousandthsOfAnInch / 10000.0);
}

void CvxPqaXDimensionOf(CorvexaContext& ctx, int length, int modules, int fractionBits) {
  constexpr int64_t kReferenceUnit = 635;
  const int64_t scale = ctx.quality.reference[CvxReportState::kScale];
  // 100 pixels across 10 modules at a scale of 6350 give 635000 / 6350 = 100, printed as 0.010
  // inch. With 0 modules there is no ratio and no line.
  const auto x = CvxPqaRatio(length * scale, (kReferenceUnit * modules) << fractionBits);
  if (x) CvxPqaXDimension(ctx, *x);
}

void CvxPqaSafetyMargin(CorvexaContext& ctx, int percent) { GradePercent(ctx, percent, "Data Safety Margin", "Low"); }

void CvxPqaSafetyMarginWithCounts(CorvexaContext& ctx, int percent) {
  const CvxGrade grade = CvxGradeOf(percent, kPercentLimits);
  const CvxPqaLine line = CvxPqaGrade(ctx, grade);
  if (line == CvxPqaLine::Graded) {
    ctx.result.report.Printf("[%c] < Data Safety Margin = %d%% (%d Erasures & %d Errors)\r\n", CvxGradeLetter(grade),
                             percent, ctx.rs.erasures, ctx.rs.Errors());
  } else if (line == CvxPqaLine::Complaint) {
    ctx.result.report.Printf("Low Data Safety Margin (%d%%)\r\n", percent);
  }
}

void CvxPqaEdgeAccuracy(CorvexaContext& ctx, int percent) { GradePercent(ctx, percent, "Edge Accuracy", "Poor"); }

void CvxPqaPrintGrowth(CorvexaContext& ctx, int percent, const char* label) {
  TextWriter& report = ctx.result.report;
  const std::string subject = label != nullptr ? std::string(label) + " Print" : "Print";
  // Only the size is graded, while the sign is left for the text: -25 misses -20 but reaches -30,
  // a B.
  const CvxGrade grade = CvxGradeOf(-CvxAbs(percent), kGrowthLimits);
  const CvxPqaLine line = CvxPqaGrade(ctx, grade);
  if (line == CvxPqaLine::Graded) {
    report.Printf("[%c] < %s Growth = %+d%% of X\r\n", CvxGradeLetter(grade), subject.c_str(), percent);
  } else if (line == CvxPqaLine::Complaint) {
    report.Printf(" Excessive %s %s (%d%% of X)\r\n", subject.c_str(), percent < 0 ? "Shrinkage" : "Growth", percent);
  }
}

void CvxPqaGridNotFound(CorvexaContext& ctx, const char* label) {
  ctx.result.report.Printf("[ ] < %s Grid Not Found\r\n", label);
}

std::optional<int> CvxPqaTrackGrowth(const EdgeList& edges, int firstElement, int endElement) {
  int64_t periods = 0;
  int64_t widths = 0;
  // Each element needs the one before it, hence at least 1, and the last edge begins no element.
  for (int element = firstElement; element >= 1 && element < std::min(endElement, edges.Count() - 1); element += 2) {
    periods += edges.Width(element - 1, 2);
    widths += edges.Width(element);
  }
  const bool bars = firstElement % 2 != 0;
  // A period is two modules. Bars of 12 in periods of 20 give 100 * (24 - 20) / 20 = 20 percent;
  // measured on the spaces of 8, the turned sign gives -100 * (16 - 20) / 20, the same 20.
  return CvxPqaRatio((bars ? 100 : -100) * (2 * widths - periods), periods);
}

// Cuts the range where samples cross the middle grey, then moves each inner edge to the halfway
// level of its own two extremes. Dark on light, 100, 100, 20, 20, 100 has its middle at 60: an
// edge is first put at sample 2, then moved to 1.5 once the dark element ends, and the edges
// become 0, 1.5 and 4 samples.
CvxGreyRange CvxMidLevelEdges(CorvexaContext& ctx, int first, int last) {
  const ByteView samples = ctx.line.samples.Grey();
  EdgeList& edges = ctx.line.edges;
  edges.Clear();
  edges.Add(0);
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(samples.size()) - 1);
  if (first > last) return {};

  const auto [darkest, lightest] = std::ranges::minmax(samples.subspan(first, last - first + 1));
  const int middle = (darkest + lightest) / 2;
  int sense = ctx.line.samples.darkOnLight ? 1 : -1;  // of the element that the walk is in
  int extreme = first;
  int previousExtreme = first;
  for (int at = first; at <= last; ++at) {
    if (sense * (samples[at] - samples[extreme]) > 0) extreme = at;
    // The last sample closes its element even if it has not crossed the middle.
    if (sense * (samples[at] - middle) >= 0 && at < last) continue;
    // Only now is this element's extreme known, and with it the true place of the edge that began it.
    if (edges.Count() > 1 && extreme > previousExtreme) {
      edges.positions.back() = HalfwayCrossing(samples, previousExtreme, extreme);
    }
    // A whole-sample position for now; the final edge keeps it, as no element after it is
    // completed.
    edges.Add(at * kCvxSubsamples);
    previousExtreme = std::exchange(extreme, at);
    sense = -sense;
  }
  return {darkest, lightest};
}

CvxGreyRange CvxReferenceLineRange(CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  CvxSampleLineGrey(ctx, from, to);
  return CvxMidLevelEdges(ctx, 0, ctx.line.samples.count - 1);
}

void CvxRefStringRead(CorvexaContext& ctx) {
  ctx.quality.reference = CvxReportState().reference;
  std::istringstream item(std::string(AsText(ctx.host.readFile("RefString").value_or(Bytes()))));
  // A failed read leaves the stream failed, so a text of two numbers replaces the first two values
  // and the rest keep their defaults.
  for (int& value : ctx.quality.reference) {
    if (int given = 0; item >> given) value = given;
  }
}

}  // namespace kestro
