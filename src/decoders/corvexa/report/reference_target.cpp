#include "decoders/corvexa/report/reference_target.h"

#include <cmath>
#include <vector>

#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/lines/grey_requests.h"
#include "decoders/corvexa/lines/sampling.h"

namespace kestro {
namespace {

constexpr int kFewestEntries = 26;
constexpr int kSmoothingGain = 9;  // of two 3-tap sums

// For each element its extreme grey, and for each entry the steepest step across it; both times kSmoothingGain.
struct ElementMeasures {
  std::vector<int> extremes;
  std::vector<int> steps;
};

struct Contrast {
  float atEnds = 0;  // share of the peak
  int peak = 0;      // grey levels
};

// What a row or a column through the centre tells.
struct AxisMeasures {
  int centre = 0;
  float inches = 0;
  float sharpness = 0;
  Contrast contrast;
};

// 1 for an element that is lighter than its neighbours, -1 for a darker one.
int Lightness(const CvxLineState& line, int element) { return (element % 2 == 0) == line.samples.darkOnLight ? 1 : -1; }

// Each value becomes the sum of itself and its neighbours `stride` away; one without both becomes three times itself.
void SumOfThree(std::vector<int>& values, size_t stride) {
  const std::vector<int> given = values;
  for (size_t i = 0; i < given.size(); ++i) {
    const bool atEnd = i < stride || i + stride >= given.size();
    values[i] = atEnd ? 3 * given[i] : given[i - stride] + given[i] + given[i + stride];
  }
}

ElementMeasures MeasureElements(const CvxLineState& line) {
  const EdgeList& edges = line.edges;
  const ByteView grey = line.samples.Grey();
  const auto sampleAt = [&](int position) { return std::clamp(position / kCvxSubsamples, 0, line.samples.count - 1); };
  const auto middleOf = [&](int element) { return sampleAt((edges[element] + edges[element + 1]) / 2); };

  const int elements = edges.Count() - 1;
  ElementMeasures measures{std::vector<int>(elements), std::vector<int>(elements)};
  for (int k = 0; k < elements; ++k) {
    const int lightness = Lightness(line, k);
    const auto [darkest, lightest] = std::minmax_element(&grey[sampleAt(edges[k])], &grey[sampleAt(edges[k + 1])] + 1);
    measures.extremes[k] = lightness > 0 ? *lightest : *darkest;
    for (int at = middleOf(std::max(k - 1, 0)); at < middleOf(k); ++at) {
      measures.steps[k] = std::max(measures.steps[k], lightness * (grey[at + 1] - grey[at]));
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    SumOfThree(measures.extremes, 2);
    SumOfThree(measures.steps, 1);
  }
  return measures;
}

// The chart along a line: even elements 0.05 inch wide, but for one bar three times as wide at its centre. The
// elements at the ends may be cut short by the picture's border and so are left out of its measures.
constexpr float kInchesPerElement = 0.05F;
constexpr int kWideBarExtra = 2;  // elements more than the even ones it stands for
constexpr int kCutElements = 3;   // at each end, for the field of view

float FieldOfView(const EdgeList& edges) {
  const int first = kCutElements;
  const int last = edges.Count() - 1 - kCutElements;
  const int elements = last - first + kWideBarExtra;
  return static_cast<float>(elements) * kInchesPerElement * static_cast<float>(edges.Length()) /
         static_cast<float>(std::max(edges.Width(first, last - first), 1));
}

// The share of an edge's swing that its steepest step makes, around the middle of the line.
float Sharpness(const EdgeList& edges, const ElementMeasures& measures) {
  constexpr int kReach = 5;
  float sum = 0;
  for (int i = edges.Count() / 2 - kReach; i <= edges.Count() / 2 + kReach; ++i) {
    const int swing = CvxAbs(measures.extremes[i] - measures.extremes[i + 1]);
    if (swing != 0) sum += static_cast<float>(measures.steps[i]) / static_cast<float>(swing);
  }
  return sum / (2 * kReach + 1);
}

Contrast SideContrast(const CvxLineState& line, const std::vector<int>& extremes) {
  constexpr int kUnreliable = 4;  // elements at each end
  constexpr int kBaseline = 4;    // elements between the two that a level is extrapolated from
  const EdgeList& edges = line.edges;
  const int last = edges.Count() - kUnreliable;
  int peak = 0;
  for (int k = kUnreliable; k < last; ++k) peak = std::max(peak, Lightness(line, k) * (extremes[k] - extremes[k + 1]));
  if (peak == 0) return {};

  const auto levelAt = [&](int position, int near, int far) {
    const auto doubledMiddle = [&](int element) { return edges[element] + edges[element + 1]; };
    return extremes[near] + CvxMulDiv(extremes[far] - extremes[near], 2 * position - doubledMiddle(near),
                                      doubledMiddle(far) - doubledMiddle(near));
  };
  const auto contrastAt = [&](int position, int element, int inwards) {
    const int next = element + inwards;
    return CvxAbs(levelAt(position, element, element + inwards * kBaseline) -
                  levelAt(position, next, next + inwards * kBaseline));
  };
  const int ends = contrastAt(0, kUnreliable, 1) + contrastAt(edges.Length(), last, -1);
  return {static_cast<float>(ends) / static_cast<float>(2 * peak), CvxDivRound(peak, kSmoothingGain)};
}

bool HasEnoughEdges(CorvexaContext& ctx) {
  CvxGreyLineEdges(ctx, ctx.line.samples);
  return ctx.line.edges.Count() >= kFewestEntries;
}

std::optional<AxisMeasures> MeasureAxis(CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  CvxSampleLinePixels(ctx, from, to);
  const int wide = HasEnoughEdges(ctx) ? CvxRefTargetFind(ctx) : 0;
  if (wide == 0) return std::nullopt;
  const EdgeList& edges = ctx.line.edges;
  const ElementMeasures measures = MeasureElements(ctx.line);
  return AxisMeasures{(edges[wide] + edges[wide + 1]) / (2 * kCvxSubsamples), FieldOfView(edges),
                      Sharpness(edges, measures), SideContrast(ctx.line, measures.extremes)};
}

Contrast MeasureDiagonal(CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  CvxSampleLineGrey(ctx, from, to);
  return HasEnoughEdges(ctx) ? SideContrast(ctx.line, MeasureElements(ctx.line).extremes) : Contrast{};
}

void WriteReport(TextWriter& text, const ImageView& view, const AxisMeasures& row, const AxisMeasures& column,
                 const std::array<Contrast, 2>& diagonals) {
  const auto percent = [](float share) { return static_cast<int>(std::lround(100 * share)); };
  const float dpi = (static_cast<float>(view.height) / column.inches + static_cast<float>(view.width) / row.inches) / 2;
  const int peaks = row.contrast.peak + column.contrast.peak + diagonals[0].peak + diagonals[1].peak;
  text.Put(">> AREA REFERENCE TARGET <<\r\n");
  text.Printf("CENTER: (%d,%d) within %dx%d Image\r\n", row.centre, column.centre, view.width, view.height);
  text.Printf("F-O-V: %.2f (W) x %.2f (H) Inches (~ %ld DPI)\r\n", row.inches, column.inches, std::lround(dpi));
  text.Printf("CONTRAST: Peak is %d points\r\n", CvxDivRound(peaks, 4));
  text.Printf(" Sides are %d%% of Peak\r\n", percent(row.contrast.atEnds));
  text.Printf(" Top/Bottom are %d%% of Peak\r\n", percent(column.contrast.atEnds));
  text.Printf(" Corners are %d%% of Peak\r\n", percent((diagonals[0].atEnds + diagonals[1].atEnds) / 2));
  text.Printf("SHARPNESS Index: %.1f%%\r\n", (row.sharpness + column.sharpness) * 50);
}

// Among every other element, the one that is wider than its two neighbours together.
std::optional<int> OnlyWideBar(const EdgeList& edges) {
  constexpr int kMargin = 5;  // elements at each end that are not looked at
  std::optional<int> wide;
  for (int bar = kMargin; bar < edges.Count() - kMargin; bar += 2) {
    if (edges.Width(bar) <= edges.Width(bar - 2) + edges.Width(bar + 1)) continue;
    if (wide) return std::nullopt;
    wide = bar;
  }
  return wide;
}

// Ten elements around each entry are about five times the two that it parts; the wide bar raises that near it and
// lowers it across itself.
bool IsEvenAround(const EdgeList& edges, int wide) {
  constexpr int kNear = 5;    // elements on each side of an entry that its ratio is taken over
  constexpr int kMargin = 7;  // entries at each end whose ten elements would be cut
  constexpr int kEvenRatio = kNear;
  for (int entry = kMargin; entry <= edges.Count() - 1 - kMargin; ++entry) {
    const bool partsWideBar = entry == wide || entry == wide + 1;
    const bool nearWideBar = entry >= wide - (kNear - 1) && entry <= wide + kNear;
    const int ratio = partsWideBar ? kEvenRatio - kWideBarExtra : nearWideBar ? kEvenRatio + 1 : kEvenRatio;
    const int pair = edges.Width(entry - 1, 2);
    if (CvxAbs(edges.Width(entry - kNear, 2 * kNear) - ratio * pair) > pair) return false;
  }
  return true;
}

bool PaperIsClipped(const CvxLineSamples& samples) {
  constexpr int kBrightest = 230;
  constexpr int kDarkest = 5;
  return std::ranges::any_of(samples.Grey(),
                             [&](int grey) { return samples.darkOnLight ? grey > kBrightest : grey < kDarkest; });
}

}  // namespace

int CvxRefTargetFind(const CorvexaContext& ctx) {
  const std::optional<int> wide = OnlyWideBar(ctx.line.edges);
  return wide && IsEvenAround(ctx.line.edges, *wide) && !PaperIsClipped(ctx.line.samples) ? *wide : 0;
}

void CvxRefTargetReport(CorvexaContext& ctx, CvxPoint p) {
  const CvxRestore wholePixels(ctx.frame.fractionBits, 0);
  const ImageView& view = ctx.View();
  const CvxPoint last{view.width - 1, view.height - 1};
  const auto row = MeasureAxis(ctx, {0, p.y}, {last.x, p.y});
  if (!row) return;
  const auto column = MeasureAxis(ctx, {p.x, 0}, {p.x, last.y});
  if (!column) return;
  const std::array diagonals{MeasureDiagonal(ctx, {0, 0}, last), MeasureDiagonal(ctx, {last.x, 0}, {0, last.y})};

  ctx.result.Reset();
  WriteReport(ctx.result.message, view, *row, *column, diagonals);
  constexpr int kInset = 32;
  const CvxPoint far = last - CvxPoint{kInset, kInset};
  ctx.outline.corners = {{{kInset, kInset}, {far.x, kInset}, far, {kInset, far.y}}};
  ctx.outline.scale = 0;
  ctx.outline.modules = view.width / kCvxCell;
  ctx.result.menuFlag = false;
  ctx.result.MarkRead(CvxLetter::ReferenceTarget, {'Z', '3'});
  CvxCommitResult(ctx);
}

}  // namespace kestro
