// Which symbologies a span is offered to. Each has its own pattern of element counts.
#include <span>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/codabar/codabar.h"
#include "decoders/corvexa/linear/code11/code11.h"
#include "decoders/corvexa/linear/code128/code128.h"
#include "decoders/corvexa/linear/code39/code39.h"
#include "decoders/corvexa/linear/code93/code93.h"
#include "decoders/corvexa/linear/msi/msi.h"
#include "decoders/corvexa/linear/plessey/plessey.h"
#include "decoders/corvexa/linear/scan.h"
#include "decoders/corvexa/linear/telepen/telepen.h"
#include "decoders/corvexa/linear/two_of_five/two_of_five.h"
#include "decoders/corvexa/linear/upc/upc.h"
#include "decoders/symbology/linear/upc_ean.h"

namespace kestro {
namespace {

// The count only rules decoders out: 37 elements suit Code 128, Interleaved 2 of 5, MSI, Code 93
// and Telepen alike, so the order of the lists matters.
struct SpanDecoder {
  bool (*decode)(CorvexaContext&);
  bool (*fits)(int elements);
  std::optional<MenuTag> enable = {};  // none: the decoder looks at its settings itself
};

// The remainder is what the count has beyond whole characters. Code 39 has nine elements and a gap
// per character, but no gap after the last: five characters make 49, and 49 % 10 is 9. Code 128
// has six per character and a seventh in the stop, hence 1.
template <int kPerCharacter, int kRemainder>
bool Repeats(int elements) {
  return elements % kPerCharacter == kRemainder;
}

template <int kElements>
bool Exactly(int elements) {
  return elements == kElements;
}

template <int kElements>
bool MoreThan(int elements) {
  return elements > kElements;
}

constexpr SpanDecoder kCode128{CvxDecodeCode128, Repeats<6, 1>};
constexpr SpanDecoder kCodabar{CvxDecodeCodabar, Repeats<8, 7>};
constexpr SpanDecoder kUpcE{CvxDecodeUpcE, Exactly<upc::kUpcEElements>};
constexpr SpanDecoder kEan8{CvxDecodeEan8, Exactly<upc::kEan8Elements>};
constexpr SpanDecoder kUpcA{CvxDecodeUpcA, Exactly<upc::kEan13Elements>, MenuTag::UpcAOn};
// The start takes four elements, each pair of digits ten and the stop three: six digits make 37.
constexpr SpanDecoder kInterleaved25{CvxDecodeI25, Repeats<10, 7>, MenuTag::InterleavedOn};
constexpr SpanDecoder kIata25{CvxDecodeIata25, Repeats<10, 7>, MenuTag::IataOn};
constexpr SpanDecoder kCode39{CvxDecodeCode39, Repeats<10, 9>, MenuTag::Code39On};
constexpr SpanDecoder kIndustrial25{CvxDecodeIndustrial25, Repeats<10, 1>, MenuTag::IndustrialOn};
constexpr SpanDecoder kPlessey{CvxDecodePlessey, Repeats<8, 1>, MenuTag::PlesseyOn};
constexpr SpanDecoder kMsi{CvxDecodeMsi, Repeats<8, 5>, MenuTag::MsiOn};
constexpr SpanDecoder kCode93{CvxDecodeCode93, Repeats<6, 1>, MenuTag::Code93On};
constexpr SpanDecoder kCode11{CvxDecodeCode11, Repeats<6, 5>, MenuTag::Code11On};
constexpr SpanDecoder kMatrix25{CvxDecodeMatrix25, Repeats<6, 5>, MenuTag::Matrix2of5On};
// Telepen characters vary in their number of elements, so there is only a lower limit.
constexpr SpanDecoder kTelepen{CvxDecodeTelepen, MoreThan<20>, MenuTag::TelepenOn};

// These find more than the span (add-ons, a second symbol) and test the aim window themselves.
constexpr SpanDecoder kSelfAiming[] = {kCode128, kCodabar, kUpcE, kEan8};
constexpr SpanDecoder kWithinAimWindow[] = {kInterleaved25, kIata25, kCode39, kIndustrial25, kPlessey,
                                            kMsi,           kCode93, kCode11, kMatrix25,     kTelepen};
// Unlike the lists above, this one is tried without any aim window test outside the decoders.
constexpr SpanDecoder kTracked[] = {kCode128, kCode93, kCodabar, kEan8, kUpcA, kUpcE, kInterleaved25, kCode39};

// A decoder starts from the state of a finished read, and may make another of it.
bool TryDecoders(CorvexaContext& ctx, std::span<const SpanDecoder> decoders) {
  // A decoder may move the span and then fail, so the next one must get the original back.
  const CvxSpan span = ctx.linear.span;
  for (const SpanDecoder& decoder : decoders) {
    if (!decoder.fits(span.Elements()) || (decoder.enable && !ctx.menu.On(*decoder.enable))) continue;
    ctx.result.state = CvxState::Read;
    ctx.linear.widthPenalty = 0;
    if (decoder.decode(ctx)) return true;
    ctx.linear.span = span;
  }
  // The walks go on only in this state, so a span that nobody took must leave it behind.
  ctx.result.state = CvxState::Nothing;
  return false;
}

// The position may lie on either edge. The first span that covers it sets the range and later ones
// stretch it: {11, 40} and {5, 30} give {5, 40}.
void WidenProbedRange(CorvexaContext& ctx) {
  const CvxLineState& line = ctx.line;
  const CvxSpan span = ctx.linear.span;
  if (line.referencePosition < line.edges[span.start] || line.referencePosition > line.edges[span.end]) return;
  const CvxSpan known = ctx.linear.probedRange.value_or(span);
  ctx.linear.probedRange = {std::min(known.start, span.start), std::max(known.end, span.end)};
}

}  // namespace

bool CvxDecodeSpan(CorvexaContext& ctx) {
  // This comes before the class test, so a span counts as probed even when no linear symbology is
  // searched.
  if (ctx.line.referencePoint) WidenProbedRange(ctx);
  ctx.result.state = CvxState::Nothing;
  if (!CvxSymbologyEnabled(ctx, cvx_class::kLinear)) return false;
  // The first list is tried wherever the span lies. Its failure puts the span back, so the aim
  // window is tested on the original.
  return TryDecoders(ctx, kSelfAiming) ||
         (CvxCheckAimWindow(ctx, ctx.linear.span) && TryDecoders(ctx, kWithinAimWindow));
}

bool CvxDecodeSpanTracked(CorvexaContext& ctx) { return TryDecoders(ctx, kTracked); }

}  // namespace kestro
