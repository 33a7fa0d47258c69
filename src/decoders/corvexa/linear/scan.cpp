/*
 * Walks along a line's edge list and offers its entries to the enabled readers, until one of them
 * moves ctx.result.state away from Nothing. The readers share ctx: the edges are in ctx.line, the
 * span in ctx.linear and the outcome in ctx.result. After the walk, the readers that gather pieces
 * try to join them, and a find is then committed. While the outcome is PartStored, the walk goes
 * on behind it. The probe has a shorter walk of its own, with a single quiet-zone measure.
 */
#include "decoders/corvexa/linear/scan.h"

#include <algorithm>
#include <functional>
#include <tuple>

#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/requests.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/code39/code39.h"
#include "decoders/corvexa/linear/databar/databar.h"
#include "decoders/corvexa/linear/span_finder.h"
#include "decoders/corvexa/linear/upc/upc.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/shapes/linear_outline.h"
#include "decoders/corvexa/stacked/micropdf/micropdf.h"
#include "decoders/corvexa/stacked/pdf417/pdf417.h"

namespace kestro {
namespace {

// The readers that take part in the scan of one line.
struct Readers {
  bool spans;
  bool upcEan;
  bool trioptic;
  bool dataBar;
  bool dataBarLimited;
  bool dataBarExpanded;
  bool pdf417;
  bool microPdf417;
};

// After one half of a coupon has been read, its readers pause so that the other half gets its turn.
bool HeldOff(const CorvexaContext& ctx, uint32_t pairTime) {
  // A pairTime of 0 counts as no half seen, and without a clock nothing is held off.
  return ctx.hasClock && pairTime != 0 &&
         ctx.Now() - pairTime < static_cast<uint32_t>(ctx.menu[MenuTag::PairHoldOffMs]);
}

bool MayReadPdf417Rows(const CorvexaContext& ctx) { return !ctx.Is2D() || ctx.perImage.allowances.pdf417Areas != 0; }

bool ScansStrips(const CorvexaContext& ctx) { return ctx.menu[MenuTag::DecodeMode] == kCvxHorizontalStrips; }

// A reader needs both its menu setting and a search that includes its class. Spans have no setting
// here, as their decoders are checked one by one later.
Readers EnabledReaders(const CorvexaContext& ctx) {
  using enum MenuTag;
  using namespace cvx_class;
  const auto anyOn = [&](auto... tags) { return (ctx.menu.On(tags) || ...); };
  const auto searched = [&](auto mask) { return CvxSymbologyEnabled(ctx, mask); };
  return {
      .spans = searched(kLinear | kUpcFar) && !HeldOff(ctx, ctx.pair.code128Seen),
      .upcEan = anyOn(UpcAOn, Ean13On, Ean8On) && searched(kUpcEan) && !HeldOff(ctx, ctx.pair.upcSeen),
      .trioptic = anyOn(TriopticOn) && searched(kTrioptic),
      .dataBar = anyOn(DataBarOn) && searched(kDataBar),
      .dataBarLimited = anyOn(DataBarLimitedOn) && searched(kDataBar),
      .dataBarExpanded = anyOn(DataBarExpandedOn) && searched(kDataBar),
      .pdf417 = anyOn(Stacked, Pdf417On, CompositeOn) && searched(kPdf417) && MayReadPdf417Rows(ctx),
      .microPdf417 = anyOn(Tlc39On, CompositeOn, MicroPdfOn) && searched(kMicroPdf),
  };
}

// Only the first and the last element may be empty.
bool Ascends(const EdgeList& edges) {
  // Positions 5, 5, 9, 12, 12 pass, as the inner 5, 9, 12 rise strictly. 5, 9, 9, 12 fail, as an
  // inner element is empty.
  const int count = edges.Count();
  if (count < 3 || edges.Width(0) < 0 || edges.Width(count - 2) < 0) return false;
  const auto inner = std::span(edges.positions).subspan(1, count - 2);
  return std::ranges::adjacent_find(inner, std::greater_equal()) == inner.end();
}

// States such as PartStored or a placed PDF417 row are neither Searching nor Complete: they end
// the walk, yet most assemblers may still go on to a full read.
bool Searching(const CorvexaContext& ctx) { return ctx.result.state == CvxState::Nothing; }
bool Complete(const CorvexaContext& ctx) { return ctx.result.state == CvxState::Read; }

void TestDataBar(CorvexaContext& ctx, const Readers& readers, int entry) {
  if (readers.dataBar) CvxDataBarPairAt(ctx, entry);
  if (readers.dataBarLimited) (entry % 2 == 0 ? CvxDataBarLimitedAtEven : CvxDataBarLimitedAtOdd)(ctx, entry);
  if (readers.dataBarExpanded) CvxDataBarExpandedAt(ctx, entry);
}

void AssembleDataBar(CorvexaContext& ctx, const Readers& readers) {
  if (readers.dataBar && !Complete(ctx)) CvxDataBarAssemble(ctx);
  if (readers.dataBarLimited && !Complete(ctx)) CvxDataBarLimitedAssemble(ctx);
  if (readers.dataBarExpanded && !Complete(ctx)) CvxDataBarExpandedAssemble(ctx);
}

// Offers an entry to each reader whose pattern could end there.
void TestEntry(CorvexaContext& ctx, const Readers& readers, CvxSpanFinder& spans, int entry) {
  // A bar runs from an odd entry to an even one: at entry 4, the bar from 3 to 4 has just ended.
  const bool endsBar = entry % 2 == 0;
  if (readers.spans) endsBar ? spans.CvxSpanAtEven(ctx, entry) : spans.CvxSpanAtOdd(ctx, entry);

  const auto freshAttempt = [&] {
    // A failed reader may have left a penalty, which must not burden the next. After a find it
    // belongs to the symbol and stays.
    if (Searching(ctx)) ctx.linear.widthPenalty = 0;
    return Searching(ctx);
  };
  if (endsBar && readers.upcEan && freshAttempt()) CvxUpcHalves(ctx, entry);
  if (endsBar && readers.trioptic && freshAttempt()) CvxDecodeTrioptic(ctx, entry);
  if (!freshAttempt()) return;

  TestDataBar(ctx, readers, entry);
  // A PDF417 stop pattern closes with a bar and a start pattern with a space, so each is sought at
  // one parity only.
  if (readers.pdf417) (endsBar ? CvxPdf417MatchStop : CvxPdf417MatchStart)(ctx, entry);
  if (readers.microPdf417) CvxMicroPdfRowAt(ctx, entry);
}

bool IsRowOfStackedSymbol(CvxState state) {
  return state == CvxState::Pdf417RowPlaced || state == CvxState::Pdf417RowsPlaced ||
         state == CvxState::Code128DataRow || state == CvxState::Code128IndicatorRow;
}

// The readers that collect pieces over many lines look at what they now have.
void AssemblePieces(CorvexaContext& ctx, const Readers& readers) {
  if (!IsRowOfStackedSymbol(ctx.result.state)) AssembleDataBar(ctx, readers);
  if (readers.pdf417 && !Complete(ctx)) CvxPdf417ReadMarkedRows(ctx);
  if (readers.pdf417 && !Complete(ctx)) CvxPdf417DecodeMatrix(ctx);
  // This asks for Searching, not merely for an incomplete read, so MicroPDF417 does not replace
  // what another reader left.
  if (readers.microPdf417 && Searching(ctx) && CvxMicroPdfAssemble(ctx)) CvxDecodeCompositeAB(ctx);
}

void SetOutline(CorvexaContext& ctx) {
  constexpr int kTrackingLimit = 4;
  const int first = ctx.linear.FirstEntry();
  const int last = ctx.linear.LastEntry();
  if (!ScansStrips(ctx)) return CvxLinearOutline(ctx, first, last, kTrackingLimit);

  const EdgeList& edges = ctx.line.edges;
  const auto pointAt = [&](int entry) {
    return CvxLinePosToPoint(ctx, edges[std::clamp(entry, 0, edges.Count() - 1)]);
  };
  ctx.outline.corners = {pointAt(first), pointAt(last), pointAt(last), pointAt(first)};
  ctx.outline.scale = 0;
  ctx.outline.modules = ctx.linear.modules;
}

// Walks on from an entry up to the first find, commits that, and answers the entry at which it stopped.
int ScanFrom(CorvexaContext& ctx, const Readers& readers, int entry) {
  ctx.result.state = CvxState::Nothing;
  ctx.FeedTheDog();
  CvxClearSymbolFlags(ctx);
  ctx.line.readByElements = false;
  ctx.linear.span.end = entry;
  CvxPdf417RowsClear(ctx);
  CvxMicroPdfRowsClear(ctx);

  // The given entry itself is not tested: from 1, the first test is at 2. A find stops the loop
  // before the next increment, so entry still names the place; without one it ends past the last
  // entry.
  CvxSpanFinder spans(entry);
  while (Searching(ctx) && ++entry < ctx.line.edges.Count()) TestEntry(ctx, readers, spans, entry);
  AssemblePieces(ctx, readers);
  if (Searching(ctx)) return entry;

  if (ctx.Is2D() && !ctx.perImage.stackedOutline) SetOutline(ctx);
  CvxCommitResult(ctx);
  return entry;
}

// The probe knows one measure of a quiet zone, the lenient one. The entry ends a space.
void TrackSpan(CorvexaContext& ctx, int& start, int entry) {
  constexpr int kMeasured = 17;  // elements
  constexpr int kFewestElements = 15;
  const EdgeList& edges = ctx.line.edges;
  // The entry is odd, so first is odd too and opens a bar: at 19, the earliest entry that passes,
  // it is 1.
  const int first = entry - 1 - kMeasured;
  if (first < 1) return;
  // If the 17 elements measure 160, a space wider than 30 is quiet. One before them moves the
  // start; one after them, or the end of the list, closes the span.
  const int quietWidth = 3 * edges.Width(first, kMeasured) / 16;
  if (edges.Width(first - 1) > quietWidth) start = first;
  if (edges.Width(entry - 1) <= quietWidth && entry < edges.Count() - 1) return;
  ctx.linear.span = {start, entry - 1};
  if (ctx.linear.span.Elements() >= kFewestElements) CvxDecodeSpanTracked(ctx);
}

}  // namespace

void CvxScanEdgeList(CorvexaContext& ctx, const EdgeList& edges) {
  if (!ctx.Is2D() || !ScansStrips(ctx)) CvxHistoryAge(ctx);
  CvxDataBarLineReset(ctx);
  ctx.line.edges = edges;
  if (!Ascends(edges)) return;

  MxResult& result = ctx.result;
  int entry = ScanFrom(ctx, EnabledReaders(ctx), 1);
  while (result.Is(CvxState::PartStored) && entry < ctx.line.edges.Count()) {
    const std::tuple stored{result.state, result.append, result.letter};
    // Readers are looked up again, as a stored half may have put its own on hold. A find at 24
    // resumes at 25 and tests 26 first, so each pass gets further and the loop ends.
    entry = ScanFrom(ctx, EnabledReaders(ctx), entry | 1);
    // The other half is not on this line, and the completion must learn what to look for.
    if (Searching(ctx)) std::tie(result.state, result.append, result.letter) = stored;
  }
}

void CvxProbeDecode(CorvexaContext& ctx) {
  constexpr int kFirstEntry = 13;
  const Readers readers = EnabledReaders(ctx);
  // Not readers.spans: the tracked list has UPC and EAN decoders of its own, and the hold-off is
  // not applied to it.
  const bool spans = CvxSymbologyEnabled(ctx, cvx_class::kLinear | cvx_class::kUpcEan);
  CvxDataBarLineReset(ctx);
  CvxClearSymbolFlags(ctx);
  ctx.result.Reset();
  ctx.result.state = CvxState::Nothing;
  for (int entry = kFirstEntry, start = 1; entry < ctx.line.edges.Count() && Searching(ctx); ++entry) {
    if (spans && entry % 2 != 0) TrackSpan(ctx, start, entry);
    if (Searching(ctx)) TestDataBar(ctx, readers, entry);
  }
  AssembleDataBar(ctx, readers);
  // Unlike ScanFrom, this commits even when nothing was found.
  CvxCommitResult(ctx);
}

void CvxDecodeLineByEdges(CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  constexpr int kHalfPixels = 1;
  if (!CvxSampleLine(ctx, from, to, kHalfPixels)) return;
  ctx.line.elementsStart = from;
  ctx.line.elementsEnd = to;
  CvxDecode(ctx, CvxBlurredLineSamples{ctx.line.samples});
}

}  // namespace kestro
