// Tests and message edits that the linear readers share.
#pragma once

#include <algorithm>

#include "base/bytes.h"
#include "base/text_writer.h"
#include "decoders/corvexa/core/result.h"
#include "decoders/corvexa/linear/scan_state.h"

namespace kestro {

struct CorvexaContext;

// 0 when a character is more than twice or less than half as wide as the one before it; smaller jumps raise the width
// penalty. Otherwise 1 plus the range of the ratios between neighbours, in 1/256. Characters of an odd number of
// elements have a gap between them.
int CvxCharWidthsAgree(CorvexaContext& ctx, int firstEntry, int elementsPerCharacter, int characters);

// A line-only engine accepts a span that overlaps its aim window, or without one notes how far off centre it lies.
// A 2D engine accepts every span and looks at the outline later.
bool CvxCheckAimWindow(CorvexaContext& ctx, CvxSpan span);

// Forgets what a reader has asked of the commit: menu symbol, appending, holding back, votes.
void CvxClearSymbolFlags(CorvexaContext& ctx);

// Labels the message as a whole symbol that needs so many further agreeing reads.
inline void CvxLabelRead(MxResult& result, CvxLetter letter, CvxAimId aim, int voteLevel) {
  result.MarkRead(letter, aim);
  result.voteLevel = voteLevel;
}

// The edits that TextWriter does not have itself.
inline void CvxReverseMessage(TextWriter& message) { std::ranges::reverse(message.Written()); }
inline void CvxDropLast(TextWriter& message, size_t count) {
  message.Truncate(message.Size() - std::min(count, message.Size()));
}
inline void CvxInsertChar(TextWriter& message, uint8_t character, size_t at) {
  message.Insert(at, ByteView(&character, 1));
}
inline void CvxInsertZeros(TextWriter& message, size_t at, int count) {
  for (; count > 0; --count) CvxInsertChar(message, '0', at);
}

struct CvxGs1Element {
  int length = 0;  // with its application identifier; 0 when the text does not begin with one
  bool predefined = false;
};

// Of the element that the text begins with.
CvxGs1Element CvxGs1ElementLength(ByteView text);

// Ends a last element of variable length with GS, so that another symbol can continue the message.
void CvxGs1PrepareContinuation(CorvexaContext& ctx);

// What Code 128 writes for FNC1 while function characters are passed on; FNC2 to FNC4 follow it.
inline constexpr uint8_t kCvxFnc1Byte = 0x81;

inline ByteView CvxSkipLeadingFnc1(ByteView text) {
  return !text.empty() && text[0] == kCvxFnc1Byte ? text.subspan(1) : text;
}

}  // namespace kestro
