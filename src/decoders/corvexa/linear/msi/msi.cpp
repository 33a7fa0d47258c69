/*
 * Decodes a span of MSI elements into digits. The element count gives the number of digits and the
 * start pair the direction, and the character widths must agree before a digit is read. The result
 * is reset only after those checks, so a later failure can leave it partly filled.
 */
#include "decoders/corvexa/linear/msi/msi.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/two_widths.h"
#include "decoders/symbology/linear/check_digit.h"

namespace kestro {
namespace {

constexpr int kStartElements = 2;
constexpr int kDigitElements = 8;
constexpr int kStopElements = 3;

bool IsStart(CvxElements start) { return start[0] > start[1]; }
bool IsStop(CvxElements stop) { return stop[1] > stop[0] && stop[1] > stop[2]; }

}  // namespace

bool CvxDecodeMsi(CorvexaContext& ctx) {
  using enum MenuTag;
  const CvxSpan span = ctx.linear.span;
  // Start and stop add five elements, which the division drops: 53 elements give 6 digits, the
  // last being the check.
  const int count = span.Elements() / kDigitElements;
  if (count < 2 || !ctx.menu.Allows(count - 1, MsiMin, MsiMax)) return false;
  const bool reversed = !IsStart({ctx.line.edges, span.start});
  const CvxElements symbol(ctx.line.edges, span, reversed);
  const auto digitAt = [&](int index) { return symbol.From(kStartElements + index * kDigitElements); };
  if (!IsStart(symbol) || !IsStop(digitAt(count))) return false;
  // Widths are compared in line order, where a reversed symbol begins with its stop.
  if (!CvxCharWidthsAgree(ctx, span.start + (reversed ? kStopElements : kStartElements), kDigitElements, count)) {
    return false;
  }

  MxResult& result = ctx.result;
  result.Reset();
  for (int index = 0; index < count; ++index) {
    const unsigned digit = CvxPulseWidthBits(digitAt(index));
    // Four bits can also spell 10 to 15, which are no digits.
    if (digit > 9) return false;
    result.message.Put('0' + digit);
  }
  if (!EndsWithLuhnCheck(result.message.Written())) return false;
  const bool sendCheck = ctx.menu.On(MsiSendCheck);
  if (!sendCheck) CvxDropLast(result.message, 1);
  ctx.linear.reversed = reversed;
  ctx.linear.modules = 12 * count + 6;
  CvxLabelRead(result, CvxLetter::Msi, sendCheck ? CvxAimId{'M', '0'} : CvxAimId{'M', '1'},
               result.Length() < 8 ? 6 : 4);
  return true;
}

}  // namespace kestro
