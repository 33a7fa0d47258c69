#include "decoders/corvexa/linear/code128/code128.h"

#include <algorithm>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/code128/data.h"
#include "decoders/corvexa/linear/code128/isbt.h"
#include "decoders/corvexa/linear/code128/symbol.h"
#include "decoders/corvexa/linear/elements.h"
#include "decoders/corvexa/lines/sampling.h"

namespace kestro {
namespace {

bool IsGs1(const CorvexaContext& ctx) { return (ctx.result.aim.modifier & kCvxFnc1First) != 0; }

// Application identifiers 8100 to 8102 extend the UPC symbol of a coupon.
bool IsCouponExtension(const CorvexaContext& ctx) {
  const std::string_view identifier = AsText(CvxSkipLeadingFnc1(ctx.result.message.Written())).substr(0, 4);
  return IsGs1(ctx) && (identifier == "8100" || identifier == "8101" || identifier == "8102");
}

void MakeCodablockRow(CorvexaContext& ctx) {
  ctx.result.message.Put('A' + ctx.codewords.values.Count());  // rows of one symbol are equally long
  ctx.result.letter = CvxLetter::CodablockF;
  ctx.result.aim = IsGs1(ctx) ? CvxAimId{'O', '5'} : CvxAimId{'O', '4'};
  ctx.result.voteLevel = 0;
  ctx.result.append = CvxAppend::Structured;
  ctx.linesToKeepEdgeParams = 2;
}

// The store holds the check character behind the data characters, which the row test does not count.
bool IsCodablockRow(std::span<const int> values) {
  return !values.empty() && code128::IsCodablockRow(values.first(values.size() - 1));
}

// Rows of the stacked symbol whose rows are plain Code 128 are known by the shape of their data.
std::optional<CvxState> StackedRowKind(ByteView text) {
  const auto digits = [](ByteView part) { return std::ranges::all_of(part, IsDigit); };
  if (text.size() == 15 && digits(text.first(8)) && digits(text.last(4))) return CvxState::Code128DataRow;
  if (text.size() == 2 && text[0] == 'X' && IsDigit(text[1])) return CvxState::Code128DataRow;
  if (text.size() == 2 && digits(text)) return CvxState::Code128IndicatorRow;
  return std::nullopt;
}

bool PlainAllowed(const CorvexaContext& ctx) {
  using enum MenuTag;
  return ctx.menu.On(Code128On) && ctx.menu.Allows(ctx.result.Length(), Code128Min, Code128Max);
}

bool Gs1Allowed(const CorvexaContext& ctx) {
  using enum MenuTag;
  return ctx.menu.On(Gs1Code128On) && ctx.menu.Allows(ctx.result.Length(), Gs1Code128Min, Gs1Code128Max);
}

bool AcceptGs1(CorvexaContext& ctx) {
  if (!Gs1Allowed(ctx)) return false;
  if (ctx.menu[MenuTag::Gs1Emulation] == kCvxGs1AsDataBar) {
    ctx.result.aim = {'e', '0'};
  } else {
    ctx.result.letter = CvxLetter::Gs1Code128;
  }
  return true;
}

enum class Source { EdgeList, Codewords };

// Decides which member of the family the message in hand is, and whether the settings let it pass.
bool Classify(CorvexaContext& ctx, Source source) {
  if (ctx.result.menuFlag) {
    if (ctx.result.message.Empty() && source == Source::EdgeList) {
      CvxNoteCalibrationPoints(ctx, ctx.line.edges, ctx.linear.span, ctx.line.edges.Length());
    }
    return true;
  }
  if (ctx.menu.On(MenuTag::Gs1Code128On) && ctx.menu.On(MenuTag::Coupon) && IsCouponExtension(ctx)) {
    if (!Gs1Allowed(ctx)) return false;
    ctx.result.append = CvxAppend::CouponCode128;
  }
  if (!CvxCheckAimWindow(ctx, ctx.linear.span)) return false;

  if (ctx.menu.On(MenuTag::CodablockOn) && IsCodablockRow(ctx.codewords.values)) {
    MakeCodablockRow(ctx);
    return true;
  }
  if (const auto row = StackedRowKind(ctx.result.message.Written());
      row && ctx.Is2D() && ctx.menu.On(MenuTag::StackedRowsOn)) {
    ctx.result.state = *row;
    ctx.result.voteLevel = 0;
    return true;
  }
  if (ctx.menu.On(MenuTag::IsbtOn) && CvxIsIsbt(ctx.result.message.Written())) {
    if (source == Source::EdgeList) CvxIsbtConcatenate(ctx);
    return true;
  }
  if (ctx.result.append == CvxAppend::CompositeLinear) {
    CvxGs1PrepareContinuation(ctx);
    return true;
  }
  return IsGs1(ctx) ? AcceptGs1(ctx) : PlainAllowed(ctx);
}

bool MakeResult(CorvexaContext& ctx, Source source) {
  if (CvxCode128Message(ctx) && Classify(ctx, source) && !ctx.result.message.Overflowed()) return true;
  CvxClearSymbolFlags(ctx);  // they must not pass to the next symbol on the line
  return false;
}

}  // namespace

// An empty menu symbol has a known pattern, and so known places of black and white.
void CvxNoteCalibrationPoints(CorvexaContext& ctx, const EdgeList& edges, CvxSpan span, int lineLength) {
  constexpr std::array kElements{8, 12, 18, 20, 5, 9, 17, 19};
  const CvxElements symbol(edges, span, ctx.linear.reversed);
  for (size_t index = 0; index < kElements.size() && symbol.Has(kElements[index]); ++index) {
    const int middle = (edges[symbol.Entry(kElements[index])] + edges[symbol.Entry(kElements[index] + 1)]) / 2;
    const CvxPoint point = CvxPointLerp(ctx.line.start, ctx.line.end, middle, lineLength) + ctx.boxOrigin;
    ctx.linear.calibrationOffsets[index] = point.x + point.y * ctx.View().stride;
  }
  ctx.result.voteLevel = 1;
  ctx.linear.widthPenalty = 0;
}

bool CvxDecodeCode128(CorvexaContext& ctx) {
  return CvxCode128ReadSpan(ctx, ctx.linear.span) && MakeResult(ctx, Source::EdgeList);
}

bool CvxCode128FromCodewords(CorvexaContext& ctx) { return MakeResult(ctx, Source::Codewords); }

}  // namespace kestro
