// Finding the start and stop patterns on a line, and reading the codewords that follow them.
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/stacked/pdf417/pdf417.h"
#include "decoders/corvexa/stacked/pdf417/row.h"

namespace kestro::cvx_pdf417 {
namespace {

// A pattern that closes a row has at least the opening pattern and one codeword before it.
constexpr int kFirstClosingEntry = 3 * kCodewordElements;

// The cheap test, run at every edge: both patterns begin with a bar wider than four fifths of the five elements
// after the space beside it.
bool BeginsWide(CvxElements elements) { return 5 * elements[0] > 4 * elements.Width(2, 5); }

// Every pair lies within half a module.
bool Matches(CvxElements elements, const PairWidths& pairs) {
  const int width = elements.Width(0, kCodewordElements);
  for (int i = 0; i < std::ssize(pairs); ++i) {
    if (CvxAbs(2 * kCodewordModules * elements.Width(i, 2) - 2 * pairs[i] * width) >= width) return false;
  }
  return true;
}

constexpr const PairWidths& PairsOf(Side side) { return side == Side::Left ? kStartPairs : kStopPairs; }

// The stop pattern ends in a bar of one module, beyond the elements that are matched.
constexpr int ExtraElements(Side side) { return side == Side::Right ? 1 : 0; }

// Steps from codeword to codeword by their expected width, so that damage costs only the codewords that it touches.
class RowReader {
 public:
  RowReader(CorvexaContext& ctx, Side from, int entry, int direction, int codewordWidth)
      : ctx_(ctx),
        edges_(ctx.line.edges),
        direction_(direction),
        first_(entry),
        boundary_(entry),
        width_(codewordWidth),
        expected_(Along(entry) + width_) {
    row_.from = from;
    ctx.FeedTheDog();
  }

  int Boundary() const { return boundary_; }

  // Takes the candidates for a boundary up to that entry.
  void ReadTo(int last) {
    const int step = 2 * direction_;
    for (int entry = first_ + step; direction_ * (last - entry) >= 0 && !row_.words.Full(); entry += step) {
      const int next = entry + step;
      if (next < edges_.Count() && Along(next) - expected_ < expected_ - Along(entry)) continue;
      row_.words.Push(EndCodewordAt(entry));
      boundary_ = entry;
      if (LacksIndicator()) return;
    }
  }

  void CloseAtPattern() {
    row_.complete = true;
    last_ = boundary_ + direction_ * kCodewordElements;
    modules_ = kCodewordModules * (row_.words.Count() + 2);
  }

  void Place() {
    if (modules_ == 0 || LacksIndicator()) return;
    const int outer = std::clamp(first_ - direction_ * kCodewordElements, 0, edges_.Count() - 1);
    ctx_.linear.span = {std::min(outer, last_), std::max(outer, last_)};
    ctx_.linear.modules = modules_;
    ctx_.linear.reversed = first_ % 2 == 0;
    if (CvxCheckAimWindow(ctx_, ctx_.linear.span)) ctx_.pdf417.matrix.progress.aimed = true;
    CvxPdf417PlaceRow(ctx_, row_);
  }

 private:
  int Along(int entry) const { return direction_ * edges_[entry]; }

  // A line-only engine has no other way to tell the row.
  bool LacksIndicator() const { return !ctx_.Is2D() && !row_.words.front().codeword.Readable(); }

  Sighting EndCodewordAt(int entry) {
    constexpr int kToleranceDivisor = 14;  // of the codeword's width
    if (kToleranceDivisor * CvxAbs(expected_ - Along(entry)) >= width_) {
      inStep_ = false;
      expected_ += width_;
      return {};
    }
    Sighting sighting;
    if (std::exchange(inStep_, true)) {
      sighting = ReadUpTo(entry);
      width_ = (width_ + Along(entry) - Along(boundary_)) / 2;
    }
    expected_ = Along(entry) + width_;
    return sighting;
  }

  Sighting ReadUpTo(int entry) {
    if (CvxAbs(entry - boundary_) != kCodewordElements) return {};
    Sighting sighting{CvxPdf417CodewordAt(edges_, std::min(entry, boundary_))};
    if (!sighting.codeword.Readable()) return sighting;
    last_ = entry;
    modules_ = kCodewordModules * (row_.words.Count() + 2);
    if (!ctx_.Is2D()) return sighting;
    sighting.where = {CvxLinePosToPoint(ctx_, edges_[boundary_]), CvxLinePosToPoint(ctx_, edges_[entry])};
    if (row_.from == Side::Right) std::swap(sighting.where.start, sighting.where.end);
    return sighting;
  }

  CorvexaContext& ctx_;
  const EdgeList& edges_;
  int direction_;
  int first_;
  int boundary_;     // where the codeword in hand begins
  int last_ = 0;     // where the last readable one ends
  int modules_ = 0;  // up to there, with the pattern
  int width_;
  int expected_;  // of its end
  bool inStep_ = true;
  Pdf417Row row_;
};

}  // namespace

void CvxPdf417ReadRowForward(CorvexaContext& ctx, Side from, int entry, int codewordWidth) {
  const EdgeList& edges = ctx.line.edges;
  if (entry < kCodewordElements || entry >= edges.Count()) return;
  RowReader reader(ctx, from, entry, 1, codewordWidth);
  reader.ReadTo(edges.Count() - 2);
  reader.Place();
}

void CvxPdf417ReadRowBackward(CorvexaContext& ctx, Side from, int entry, int codewordWidth) {
  int& mark = ctx.pdf417.line.On(Opposite(from)).mark;
  RowReader reader(ctx, from, entry, -1, codewordWidth);
  reader.ReadTo(std::max(mark, 2));
  if (reader.Boundary() == mark && mark != entry && mark >= kCodewordElements) {
    reader.CloseAtPattern();
    mark = 0;
  }
  reader.Place();
}

namespace {

// At an odd entry the start pattern may open a row that follows it along the line, or the stop pattern close one
// before it; at an even entry the same holds, read backwards, for the stop and the start pattern.
void MatchPattern(CorvexaContext& ctx, int entry, Side opening) {
  const bool reversed = opening == Side::Right;
  const int first = entry - kCodewordElements;
  if (first < ExtraElements(opening)) return;
  const CvxElements elements(ctx.line.edges, CvxSpan{first, entry}, reversed);
  if (!BeginsWide(elements)) return;
  const int width = elements.Width(0, kCodewordElements);
  LinePatterns& line = ctx.pdf417.line;
  const auto outerEdge = [&](Side side) -> int& {
    return reversed ? line.On(side).backwardsEdge : line.On(side).forwardsEdge;
  };
  const Side closing = Opposite(opening);
  if (Matches(elements, PairsOf(opening))) {
    LinePattern& pattern = line.On(opening);
    pattern.mark = entry;
    pattern.width = width;
    outerEdge(opening) = first - ExtraElements(opening);
  } else if (entry >= kFirstClosingEntry && Matches(elements, PairsOf(closing))) {
    outerEdge(closing) = entry + ExtraElements(closing);
    CvxPdf417ReadRowBackward(ctx, closing, first, width);
  }
}

}  // namespace
}  // namespace kestro::cvx_pdf417

namespace kestro {

using namespace cvx_pdf417;

void CvxPdf417RowsClear(CorvexaContext& ctx) { ctx.pdf417.line = {}; }

void CvxPdf417MatchStart(CorvexaContext& ctx, int entry) { MatchPattern(ctx, entry, Side::Left); }

void CvxPdf417MatchStop(CorvexaContext& ctx, int entry) { MatchPattern(ctx, entry, Side::Right); }

void CvxPdf417ReadMarkedRows(CorvexaContext& ctx) {
  for (const Side side : {Side::Left, Side::Right}) {
    LinePattern& pattern = ctx.pdf417.line.On(side);
    CvxPdf417ReadRowForward(ctx, side, std::exchange(pattern.mark, 0), pattern.width);
  }
}

}  // namespace kestro
