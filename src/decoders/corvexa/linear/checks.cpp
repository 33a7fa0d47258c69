/*
 * Checks a linear symbol's character widths and its place on the line, and examines GS1 element
 * strings. The width and aim checks read the line's edges from the context and may leave a penalty
 * or a distance there besides their answer. The GS1 part measures one element at a time and uses
 * that to walk a message before more text is joined to it.
 */
#include "decoders/corvexa/linear/checks.h"

#include <algorithm>

#include "decoders/corvexa/core/context.h"
#include "decoders/symbology/gs1/predefined_length.h"

namespace kestro {

int CvxCharWidthsAgree(CorvexaContext& ctx, int firstEntry, int elementsPerCharacter, int characters) {
  constexpr int kEqual = 256;
  int lowest = kEqual;
  int highest = kEqual;
  const EdgeList& edges = ctx.line.edges;
  // An odd count leaves room for a gap between characters: 9 elements repeat every 10 entries, 6
  // every 6.
  const int pitch = elementsPerCharacter + elementsPerCharacter % 2;
  int before = edges.Width(firstEntry, elementsPerCharacter);
  for (int character = 1; character < characters; ++character) {
    const int width = edges.Width(firstEntry + character * pitch, elementsPerCharacter);
    if (width > 2 * before || width < before / 2) return 0;
    if (width < 5 * before / 6) {
      ctx.linear.widthPenalty += 6 * (before - width) / before;
    } else if (width > 6 * before / 5) {
      ctx.linear.widthPenalty += 5 * (width - before) / before;
    }
    const int ratio = CvxMulDiv(width, kEqual, before);
    lowest = std::min(lowest, ratio);
    highest = std::max(highest, ratio);
    before = width;
  }
  // Adding 1 keeps agreement apart from the 0 of a refusal; widths of 100, 90 and 108 give ratios
  // 230 and 307, so the answer is 78.
  return highest - lowest + 1;
}

bool CvxCheckAimWindow(CorvexaContext& ctx, CvxSpan span) {
  const EdgeList& edges = ctx.line.edges;
  if (ctx.Is2D() || edges.Count() == 0) return true;
  const auto position = [&](int entry) { return edges[std::clamp(entry, 0, edges.Count() - 1)]; };
  const int first = position(span.start);
  const int last = position(span.end);
  if (ctx.menu.On(MenuTag::AimWindow)) {
    return last >= CvxMulDiv(edges.Length(), ctx.menu[MenuTag::AimLeft], 100) &&
           first <= CvxMulDiv(edges.Length(), ctx.menu[MenuTag::AimRight], 100);
  }
  const int centre = edges.Length() / 2;
  // This is 0 when the span covers the middle; a span from 600 to 800 on a length of 1000 gives
  // 100.
  ctx.result.offCentre = std::max({centre - last, first - centre, 0});
  return true;
}

void CvxClearSymbolFlags(CorvexaContext& ctx) {
  ctx.result.menuFlag = false;
  ctx.result.append = CvxAppend::None;
  ctx.result.minimumAgeMs = 0;
  ctx.result.voteLevel = 0;
}

CvxGs1Element CvxGs1ElementLength(ByteView text) {
  if (text.size() < 2 || !IsDigit(text[0]) || !IsDigit(text[1])) return {};
  if (const auto length = gs1::PredefinedLength(text)) return {*length, *length != 0};
  return {static_cast<int>(std::ranges::find(text, ascii::kGs) - text.begin()), false};
}

void CvxGs1PrepareContinuation(CorvexaContext& ctx) {
  ByteView rest = CvxSkipLeadingFnc1(ctx.result.message.Written());
  while (!rest.empty()) {
    const CvxGs1Element element = CvxGs1ElementLength(rest);
    // A malformed or cut-off element ends the walk and leaves the message as it is.
    if (element.length == 0 || element.length > std::ssize(rest)) return;
    rest = rest.subspan(element.length);
    // Text appended after an element of open length would run into it without a separator. `rest`
    // is empty by now, so nothing is read through it once the message has grown.
    if (rest.empty() && !element.predefined) ctx.result.message.Put(ascii::kGs);
    if (!rest.empty() && rest[0] == ascii::kGs) rest = rest.subspan(1);
  }
}

}  // namespace kestro
