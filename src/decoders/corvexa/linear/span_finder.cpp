/*
 * Marks off spans between wide elements and offers them to CvxDecodeSpan. Two measures run side by
 * side, each with its own start: beside 17 elements that measure 160, wide means more than 40 or
 * more than 30. Starts move only at odd entries, while entries of both parities can end a span.
 */
#include "decoders/corvexa/linear/span_finder.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/scan.h"

namespace kestro {
namespace {

constexpr int kStretch = 17;  // elements; no symbol has fewer
constexpr std::array kQuietSixteenths{4, 3};

}  // namespace

bool CvxSpanFinder::Try(CorvexaContext& ctx, CvxSpan span) {
  // Both measures may arrive at the same span, which needs only one try.
  if (span == lastTried_ || span.Elements() < kStretch) return false;
  ctx.linear.span = lastTried_ = span;
  return CvxDecodeSpan(ctx);
}

void CvxSpanFinder::CvxSpanAtOdd(CorvexaContext& ctx, int entry) {
  const EdgeList& edges = ctx.line.edges;
  const int end = entry - 1;
  const int first = end - kStretch;
  if (first < 1) return;
  const int widestBefore = std::max(edges.Width(first - 1), first > 1 ? edges.Width(first - 2) : 0);
  for (size_t measure = 0; measure < starts_.size(); ++measure) {
    const int quiet = kQuietSixteenths[measure] * edges.Width(first, kStretch) / 16;
    if (widestBefore > quiet) starts_[measure] = first;
    const bool endsHere = edges.Width(end) > quiet || entry == edges.Count() - 1;
    if (endsHere && Try(ctx, {starts_[measure], end})) return;
  }
}

void CvxSpanFinder::CvxSpanAtEven(CorvexaContext& ctx, int entry) {
  const EdgeList& edges = ctx.line.edges;
  // Here a wide bar ends the span before the space that precedes it: at entry 24 the bar begins at
  // 23 and the span ends at 22.
  const int end = entry - 2;
  const int first = end - kStretch;
  if (first < 1) return;
  for (size_t measure = 0; measure < starts_.size(); ++measure) {
    const int quiet = kQuietSixteenths[measure] * edges.Width(first, kStretch) / 16;
    if (edges.Width(entry - 1) > quiet && Try(ctx, {starts_[measure], end})) return;
  }
}

}  // namespace kestro
