/*
 * Recognises ISBT 128 messages and joins two neighbouring symbols into one. Since reading the
 * second symbol overwrites the shared result, scan state and codewords, the first is copied
 * beforehand and its message rebuilt from the copy.
 */
#include "decoders/corvexa/linear/code128/isbt.h"

#include <optional>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/code128/symbol.h"

namespace kestro {
namespace {

// Reads the next Code 128 symbol behind an entry into the result. The gap may be narrower than a quiet zone.
std::optional<CvxSpan> ReadNextSymbol(CorvexaContext& ctx, int behind) {
  constexpr int kStretch = 17;  // elements
  const EdgeList& edges = ctx.line.edges;
  std::optional<int> start;
  for (int first = behind + 1; first + kStretch + 1 < edges.Count(); first += 2) {
    const int end = first + kStretch;
    // On average about five modules, as 17 elements are nearly three characters of 11.
    const int leastGap = 5 * edges.Width(first, kStretch) / 32;
    if (edges.Width(first - 1) > leastGap) start = first;
    if (!start || (edges.Width(end) <= leastGap && end + 2 < edges.Count())) continue;
    // Stretches of the wrong length fail here, and the search goes on to later ends.
    if (CvxCode128ReadSpan(ctx, {*start, end}) && CvxCode128Message(ctx)) return CvxSpan{*start, end};
  }
  return std::nullopt;
}

}  // namespace

bool CvxIsIsbt(ByteView text) { return text.size() >= 4 && (text[0] == '=' || text[0] == '&'); }

CvxIsbtFirst CvxIsbtHoldFirst(const CorvexaContext& ctx) { return {ctx.linear, ctx.codewords}; }

void CvxIsbtConcatenate(CorvexaContext& ctx) {
  const CvxIsbtFirst first = CvxIsbtHoldFirst(ctx);
  CvxIsbtJoin(ctx, first, ReadNextSymbol(ctx, first.linear.span.end));
}

void CvxIsbtJoin(CorvexaContext& ctx, const CvxIsbtFirst& first, std::optional<CvxSpan> second) {
  const bool joins = second && CvxIsIsbt(ctx.result.message.Written()) && ctx.linear.reversed == first.linear.reversed;
  // Must be copied before the first symbol's message is made again in the same result.
  const Bytes secondText = joins ? ToBytes(ctx.result.message.Written()) : Bytes{};
  const int secondModules = ctx.linear.modules;

  ctx.linear = first.linear;
  ctx.codewords = first.codewords;
  CvxClearSymbolFlags(ctx);
  CvxCode128Message(ctx);
  ctx.result.minimumAgeMs = joins ? 0 : ctx.menu[MenuTag::ConcatenationMs];
  if (!joins) return;
  // On a line that runs backwards, the symbol met second is the one that reads first.
  ctx.result.message.Insert(first.linear.reversed ? 0 : ctx.result.Length(), secondText);
  ctx.result.aim.modifier = '4';
  ctx.linear.span.end = second->end;
  ctx.linear.modules += secondModules;
}

}  // namespace kestro
