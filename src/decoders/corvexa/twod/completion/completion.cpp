#include "decoders/corvexa/twod/completion/completion.h"

#include <algorithm>

#include "decoders/corvexa/core/commit.h"
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/core/requests.h"
#include "decoders/corvexa/geometry/bounds.h"
#include "decoders/corvexa/linear/scan.h"
#include "decoders/corvexa/lines/sampling.h"
#include "decoders/corvexa/stacked/pdf417/area/area.h"
#include "decoders/corvexa/twod/completion/micropdf_sweep.h"
#include "decoders/corvexa/twod/completion/outline.h"
#include "decoders/corvexa/twod/completion/stacked_rows.h"

namespace kestro {
namespace {

using enum CvxState;

constexpr int kQuietZoneModules = 15;  // that the lines reach beyond each end of the symbol

bool Settled(const CorvexaContext& ctx) {
  return ctx.result.Is(Read) || ctx.result.Is(PartStored) || ctx.result.Is(SegmentStored);
}

void ExtendToBorders(const CorvexaContext& ctx, CvxPoint& from, CvxPoint& to) {
  from = CvxExtendToBorder(ctx, from, to);
  to = CvxExtendToBorder(ctx, to, from);
}

void DecodeLine(CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  CvxSampleLineDirect(ctx, from, to);
  CvxDecode(ctx, ctx.line.samples);
}

void DecodeQuadRow(CorvexaContext& ctx, const Quad& quad, int row, int rows, bool extendToBorder) {
  CvxSampleQuadRow(ctx, quad, row, rows, extendToBorder);
  CvxDecode(ctx, ctx.line.samples);
}

// The line spans the symbol and both quiet zones, which tells the record reader how wide a module is.
void DecodeLineByElements(CorvexaContext& ctx, CvxPoint from, CvxPoint to, int modules) {
  constexpr int kUnitsPerPixel = 2 * kCvxSubsamples;
  const int length = std::max(CvxAbs(to.x - from.x), CvxAbs(to.y - from.y)) * kUnitsPerPixel + kUnitsPerPixel / 2;
  CvxElementRecords& elements = ctx.line.elements;
  elements.narrowWidth = length / (modules + 2 * kQuietZoneModules);
  elements.narrowModules = elements.narrowConfidence = 1;
  CvxDecodeLineByEdges(ctx, from, to);
  if (ctx.result.Is(Read)) CvxCommitResult(ctx);
}

// The index-th of `count` points spread evenly along a side, its margins at the ends a quarter of the gap between two.
CvxPoint SpreadAlong(CvxPoint from, CvxPoint to, int index, int count) {
  constexpr int kGapInMargins = 4;
  return CvxPointLerp(from, to, 1 + kGapInMargins * index, 2 + kGapInMargins * (count - 1));
}

// Twelve lines at all slants, so that a blemish spoils few of them: each of four points on the left side is joined to
// each of three on the right.
void ReadSlantedLines(CorvexaContext& ctx, const Quad& quad, bool extendToBorder) {
  constexpr int kLeftPoints = 4;
  constexpr int kRightPoints = 3;
  const bool byElements = ctx.line.readByElements;
  const int modules = ctx.outline.modules;
  for (int line = 1; line <= kLeftPoints * kRightPoints && !Settled(ctx); ++line) {
    CvxPoint from = SpreadAlong(quad[0], quad[3], line % kLeftPoints, kLeftPoints);
    CvxPoint to = SpreadAlong(quad[1], quad[2], line % kRightPoints, kRightPoints);
    if (extendToBorder) ExtendToBorders(ctx, from, to);
    if (byElements) {
      DecodeLineByElements(ctx, from, to, modules);
    } else {
      DecodeLine(ctx, from, to);
      ++ctx.linesToKeepEdgeParams;
    }
  }
}

// For a symbol that needs more agreeing reads, or a DataBar that lacks some characters. The rows along the outline
// come in scattered order.
void ReadSymbolAgain(CorvexaContext& ctx, const Quad& quad) {
  constexpr int kMinBarHeight = 11;  // pixels
  constexpr int kRows = 11;
  constexpr int kStride = 5;
  if (CvxDistL1(quad[0], quad[3]) < kMinBarHeight || CvxDistL1(quad[1], quad[2]) < kMinBarHeight) return;
  const CvxRestore keepOutline(ctx.perImage.stackedOutline, true);
  const bool awaitsNeighbour = ctx.result.minimumAgeMs != 0;  // an add-on, say, which lies outside the outline
  ReadSlantedLines(ctx, quad, awaitsNeighbour);
  for (int line = 1; line <= kRows && !Settled(ctx) && !ctx.Stopped(); ++line) {
    DecodeQuadRow(ctx, quad, kStride * line % kRows + 1, kRows + 1, awaitsNeighbour);
  }
}

// Visits 128 heights in scattered order, for as long as they keep giving rows.
void ReadCodablockRows(CorvexaContext& ctx, const Quad& quad) {
  constexpr int kHeights = 128;
  constexpr int kStride = 35;
  constexpr int kMostMisses = 8;
  const CvxRestore keepOutline(ctx.perImage.stackedOutline, true);
  for (int line = 1, misses = 0; line <= kHeights && misses < kMostMisses && !ctx.Stopped(); ++line) {
    CvxSampleQuadRowGrey(ctx, quad, kStride * line % kHeights + 1, kHeights + 1, false);
    CvxDecode(ctx, ctx.line.samples);
    if (ctx.result.Is(Read)) return;
    misses = ctx.result.Is(CodablockRowStored) ? 0 : misses + 1;
  }
}

// From the middle outwards, and on beyond the outline, where the other rows of a stacked DataBar lie.
void ReadDataBarRows(CorvexaContext& ctx, const Quad& quad) {
  constexpr int kRows = 6;
  constexpr int kFewEntries = 22;  // on the line so far, as on a row of a stacked symbol
  constexpr int kLinesIfStacked = 20;
  constexpr int kLines = 8;
  const bool mayBeStacked = ctx.linear.span.Elements() < kFewEntries || ctx.dataBar.expanded.line.RunElements() > 0;
  const int lines = mayBeStacked ? kLinesIfStacked : kLines;
  --ctx.perImage.allowances.dataBarRows;
  for (int line = 0, row = kRows / 2; line < lines && !ctx.result.Is(Read) && !ctx.result.Is(PartStored); ++line) {
    row += line % 2 != 0 ? line : -line;
    DecodeQuadRow(ctx, quad, row, kRows, false);
  }
}

void ReadPdf417Area(CorvexaContext& ctx) {
  constexpr int kStepsPerLine = 8;
  if (const auto outline = CvxPdf417FitOutline(ctx)) {
    ctx.outline.corners = outline->corners;
    CvxPdf417ReadArea(ctx, outline->corners, outline->height / kStepsPerLine);
  }
  ctx.perImage.allowances.pdf417Areas = std::max(ctx.perImage.allowances.pdf417Areas - 1, 0);
}

void CvxCompleteSymbol(CorvexaContext& ctx) {
  const auto [first, last] = std::minmax(ctx.linear.span.start, ctx.linear.span.end);
  if (first < 0 || last >= ctx.line.Capacity()) {
    ctx.result.state = Nothing;
    return;
  }
  const Quad quad = CvxOutlineWithMargins(ctx.outline, kQuietZoneModules);
  const CvxAllowances& allowances = ctx.perImage.allowances;
  switch (ctx.result.state) {
    case DataBarLimitedInView:
    case ReadAgain:
      return ReadSymbolAgain(ctx, quad);
    case CodablockRowStored:
      return ReadCodablockRows(ctx, quad);
    case DataBarRowInView:
      if (allowances.dataBarRows != 0) ReadDataBarRows(ctx, quad);
      return;
    case Pdf417RowPlaced:
    case Pdf417RowsPlaced:
      if (allowances.pdf417Areas != 0) ReadPdf417Area(ctx);
      return;
    case MicroPdfPiece:
    case MicroPdfPieces:
      if (allowances.microPdfSweeps != 0) CvxSweepMicroPdf(ctx, quad);
      return;
    case Code128DataRow:
    case Code128IndicatorRow:
      if (allowances.stackedRows != 0) CvxAssembleStackedRows(ctx);
      return;
    default:
      return;
  }
}

// One of the lines beside one half of a composite. Answers whether the whole has been read.
bool SeekOtherHalf(CorvexaContext& ctx, CvxPoint from, CvxPoint to) {
  ExtendToBorders(ctx, from, to);
  DecodeLine(ctx, from, to);
  if (!ctx.result.Is(Nothing) && !ctx.result.Is(Read)) CvxCompleteSymbol(ctx);
  return ctx.result.Is(Read);
}

// A UPC/EAN symbol has no linkage flag: an empty 2D component stands in for the one that it turns out not to have.
void ReleaseLoneUpc(CorvexaContext& ctx, const CvxOutline& outline) {
  ctx.outline = outline;
  ctx.history.ForgetLines();  // a scanner at rest searches the same lines in every image
  ctx.result.Reset();
  ctx.result.MarkRead(CvxLetter::DataBar, {'e', '0'}, CvxAppend::Composite2D);
  ctx.result.minimumAgeMs = ctx.menu[MenuTag::CompositeMs];
  CvxCommitResult(ctx);
}

void SeekComponentAbove(CorvexaContext& ctx) {
  constexpr int kLines = 8;
  constexpr std::array kUpcEan{CvxLetter::UpcA, CvxLetter::UpcE, CvxLetter::Ean13, CvxLetter::Ean8};
  const bool isUpcEan = std::ranges::count(kUpcEan, ctx.result.letter) != 0;
  const CvxOutline linear{.corners = ctx.outline.corners, .modules = ctx.outline.modules};
  const Quad& corners = linear.corners;
  const CvxPoint step = CvxPointPerp(CvxPointScale(corners[0] - corners[1], 3, 2 * linear.modules));
  for (int line = 1; line <= kLines; ++line) {
    const CvxRestore pdf417(ctx.perImage.allowances.pdf417Areas, 1);
    const CvxRestore microPdf(ctx.perImage.allowances.microPdfSweeps, 1);
    if (SeekOtherHalf(ctx, corners[0] + step * line, corners[1] + step * line)) return;
  }
  if (isUpcEan && ctx.result.Is(Nothing)) ReleaseLoneUpc(ctx, linear);
}

void SeekLinearBelow(CorvexaContext& ctx) {
  constexpr int kLines = 5;
  const Quad corners = ctx.outline.corners;
  const CvxPoint step = CvxPointPerp(CvxPointScale(corners[2] - corners[3], 3, ctx.outline.modules));
  for (int line = 1; line <= kLines; ++line) {
    if (SeekOtherHalf(ctx, corners[3] + step * line, corners[2] + step * line)) return;
  }
}

}  // namespace

void CvxCompletePartial(CorvexaContext& ctx) {
  if (ctx.result.Is(Nothing) || ctx.outline.modules == 0) return;
  CvxCompleteSymbol(ctx);
  if (!ctx.result.Is(PartStored)) return;
  if (ctx.result.append == CvxAppend::CompositeLinear) {
    SeekComponentAbove(ctx);
  } else if (ctx.result.append == CvxAppend::Composite2D) {
    SeekLinearBelow(ctx);
  } else {
    return;
  }
  ctx.appended.Reset();  // a half must never meet the other half of another label
}

}  // namespace kestro
