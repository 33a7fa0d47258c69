// From a matrix that is full enough to a result.
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/stacked/pdf417/compaction.h"
#include "decoders/corvexa/stacked/pdf417/corners.h"
#include "decoders/corvexa/stacked/pdf417/pdf417.h"
#include "decoders/corvexa/stacked/pdf417/report.h"

namespace kestro::cvx_pdf417 {
namespace {

// Someone sweeping a line-only scanner over the symbol hears a tick for about every two rows gained.
void TickProgress(CorvexaContext& ctx) {
  constexpr int kChangesPerColumn = 4;
  constexpr int kAssumedColumns = 4;
  if (ctx.Is2D() || !ctx.menu.On(MenuTag::Pdf417On) || !ctx.menu.On(MenuTag::Pdf417Ticks)) return;
  Matrix& matrix = ctx.pdf417.matrix;
  const int perTick = kChangesPerColumn * (matrix.Columns() > 0 ? matrix.Columns() : kAssumedColumns);
  if (matrix.progress.changes <= perTick) return;
  matrix.progress.changes -= perTick;
  ctx.result.state = CvxState::Progress;
}

// Wrong votes can block a matrix, so now and then it is tried without its weak slots, and at last they are dropped.
bool Correct(CorvexaContext& ctx, const SymbolSize& size, std::span<int> codewords) {
  constexpr int kAttemptsPerRetry = 8;
  constexpr int kAttemptsBeforeAgeing = 20;
  constexpr int kSpareCheckWords = 2;
  Matrix& matrix = ctx.pdf417.matrix;
  const auto corrects = [&] { return CvxRsDecodePrime(ctx, kGf929, codewords, {size.DataWords(), size.CheckWords()}); };
  const int needed = size.DataWords() + kSpareCheckWords;

  const bool changed = std::exchange(matrix.progress.changed, false);
  const int filled = matrix.CopySlots(codewords, 1);
  if (filled < needed) return false;
  const int attempts = ++matrix.progress.attempts;
  if (changed && corrects()) return true;
  // A correction that the host cut short has not judged these slots, which may never change again: try them next time.
  if (ctx.Stopped()) {
    matrix.progress.changed = changed;
    return false;
  }
  if (attempts % kAttemptsPerRetry != kAttemptsPerRetry - 1) return false;

  const int confirmed = matrix.CopySlots(codewords, 2);
  if (confirmed >= needed && confirmed != filled && corrects()) return true;
  if (attempts > kAttemptsBeforeAgeing) {
    matrix.Age();
    matrix.progress.attempts = 0;
  }
  return false;
}

void Describe(CorvexaContext& ctx, const SymbolSize& size, Linkage linkage) {
  CvxPdf417SymbolCorners(ctx, size);
  ctx.outline.pdf417Size = {size.columns, size.rows, size.Modules()};
  ctx.pdf417.matrix.CopyCentres(ctx.outline.codewordPositions);
  ctx.perImage.stackedOutline = true;
  if (ctx.result.Is(CvxState::Read)) WriteReport(ctx, size, linkage);
}

}  // namespace
}  // namespace kestro::cvx_pdf417

namespace kestro {

using namespace cvx_pdf417;

void CvxPdf417Reset(CorvexaContext& ctx) { ctx.pdf417.matrix.Reset(); }

void CvxPdf417DecodeMatrix(CorvexaContext& ctx) {
  TickProgress(ctx);
  const std::optional<SymbolSize> size = ctx.pdf417.matrix.Size();
  if (!size || !ctx.pdf417.matrix.progress.aimed) return;
  std::array<int, kMaxCodewords> buffer;
  const auto codewords = std::span(buffer).first(size->Codewords());
  if (!Correct(ctx, *size, codewords)) return;

  MxResult& result = ctx.result;
  const Linkage linkage = CvxPdf417DecodeData(ctx, codewords.subspan(1, size->DataWords() - 1));
  if (linkage == Linkage::None && !result.menuFlag && !ctx.menu.On(MenuTag::Pdf417On)) result.state = CvxState::Nothing;
  if (result.append != CvxAppend::Composite2D &&
      !ctx.menu.Allows(result.Length(), MenuTag::Pdf417Min, MenuTag::Pdf417Max)) {
    result.state = CvxState::Nothing;
    return;
  }
  Describe(ctx, *size, linkage);
  CvxPdf417Reset(ctx);
}

}  // namespace kestro
