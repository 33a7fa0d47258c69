// Matrix 2 of 5, whose digits alternate between bars and spaces.
#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/five_elements.h"
#include "decoders/corvexa/linear/two_of_five/two_of_five.h"
#include "decoders/symbology/linear/two_of_five.h"

namespace kestro {

bool CvxDecodeMatrix25(CorvexaContext& ctx) {
  constexpr unsigned kStartStop = 0b10000;
  const int digits = CvxFiveElementCharacters(ctx);
  // The digit count follows from the span alone, so a forbidden length is refused before anything
  // is measured.
  if (!ctx.menu.Allows(digits, MenuTag::Matrix2of5Min, MenuTag::Matrix2of5Max)) return false;
  // Fills ctx.codewords.values with the digits that the loop below writes out.
  if (!CvxReadFiveElementSymbol(ctx, kStartStop, two_of_five::kDigitByPattern)) return false;

  ctx.result.Reset();
  for (const int digit : ctx.codewords.values) ctx.result.message.Put('0' + digit);
  // Fewer than six digits ask for a vote level of 8 instead of 3.
  CvxLabelRead(ctx.result, CvxLetter::Matrix2of5, {'X', '0'}, digits < 6 ? 8 : 3);
  return true;
}

}  // namespace kestro
