// The frame of the print-quality reports that the two-dimensional readers add to a symbol.
//
//   if (!CvxPqaBegin(ctx)) return;
//   ctx.result.report.Printf(...), CvxPqaGrade, CvxPqaSafetyMargin, CvxPqaPrintGrowth, ...
//   CvxPqaEnd(ctx);
//
// A full report has every line. A pass/fail report has only the lines that fail, and a symbol that passes gets none.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "decoders/corvexa/geometry/point.h"
#include "decoders/corvexa/lines/edge_list.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/report/report_state.h"

namespace kestro {

struct CorvexaContext;

// False when no report is wanted, and during a fast read.
bool CvxPqaBegin(CorvexaContext& ctx);
void CvxPqaEnd(CorvexaContext& ctx);

bool CvxPqaIsFull(const CorvexaContext& ctx);
bool CvxPqaFails(const CorvexaContext& ctx, CvxGrade grade);  // never in a full report

constexpr char CvxGradeLetter(CvxGrade grade) { return "FDCBA"[static_cast<int>(grade)]; }

// The limits are the least values that earn A, B, C and D.
CvxGrade CvxGradeOf(int value, const std::array<int, 4>& limits);

// Counts a grade towards the symbol's, and says which line to write for it.
enum class CvxPqaLine { None, Graded, Complaint };
CvxPqaLine CvxPqaGrade(CorvexaContext& ctx, CvxGrade grade);

// Heads a pass/fail report, before the grades are known: CvxPqaEnd drops it with the rest if the symbol passes.
void CvxPqaFailGrade(CorvexaContext& ctx);
void CvxPqaXDimension(CorvexaContext& ctx, int tenThousandthsOfAnInch);
// The same from a measured length across so many modules. Several lines are given as their sums.
void CvxPqaXDimensionOf(CorvexaContext& ctx, int length, int modules, int fractionBits);
void CvxPqaSafetyMargin(CorvexaContext& ctx, int percent);
void CvxPqaSafetyMarginWithCounts(CorvexaContext& ctx, int percent);  // and the erasures and errors of ctx.rs
void CvxPqaEdgeAccuracy(CorvexaContext& ctx, int percent);
void CvxPqaPrintGrowth(CorvexaContext& ctx, int percent, const char* label = nullptr);
void CvxPqaGridNotFound(CorvexaContext& ctx, const char* label);

// The growth of the bars of a clock track in percent of a module, from every second element in [first, end), each
// with the element before it.
std::optional<int> CvxPqaTrackGrowth(const EdgeList& edges, int firstElement, int endElement);

// Truncated. A measurement whose divisor is 0 was not found.
constexpr std::optional<int> CvxPqaRatio(int64_t dividend, int64_t divisor) {
  if (divisor == 0) return std::nullopt;
  return static_cast<int>(dividend / divisor);
}

// Finds the edges of the current samples from first to last, halfway between neighbouring extremes.
CvxGreyRange CvxMidLevelEdges(CorvexaContext& ctx, int first, int last);
// Samples a line between two pixels and does so for all of it.
CvxGreyRange CvxReferenceLineRange(CorvexaContext& ctx, CvxPoint from, CvxPoint to);

// Loads ctx.quality.reference from the host's item "RefString".
void CvxRefStringRead(CorvexaContext& ctx);

}  // namespace kestro
