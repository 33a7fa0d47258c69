/*
 * Reads a Code 11 symbol through the shared five-element reader, which leaves the character values
 * in the codeword store. The menu setting picks a row that says how many check characters to
 * verify, whether they count towards the length limits and whether they are sent.
 */
#include "decoders/corvexa/linear/code11/code11.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/five_elements.h"
#include "decoders/symbology/linear/code11.h"

namespace kestro {
namespace {

struct CheckMode {
  int checks;
  int checksNotCounted;  // towards the length limits
  bool sent;
};

// By the value of the setting.
constexpr CheckMode kCheckModes[] = {{2, 0, false}, {1, 1, true}, {2, 2, false}, {1, 1, false}, {2, 0, true}};

}  // namespace

bool CvxDecodeCode11(CorvexaContext& ctx) {
  using enum MenuTag;
  const auto setting = static_cast<size_t>(ctx.menu[Code11TwoChecks]);
  // A setting beyond the table falls back to its first row.
  const CheckMode mode = kCheckModes[setting < std::size(kCheckModes) ? setting : 0];
  const int count = CvxFiveElementCharacters(ctx);
  // At least one character must remain besides the checks. Eight characters count as 8 under
  // setting 0, but as 6 under setting 2.
  if (count <= mode.checks || !ctx.menu.Allows(count - mode.checksNotCounted, Code11Min, Code11Max)) return false;
  if (!CvxReadFiveElementSymbol(ctx, code11::kStartStop, code11::kValueByPattern)) return false;
  const auto& values = ctx.codewords.values;
  if (!(mode.checks == 1 ? code11::EndsWithC(values) : code11::EndsWithCAndK(values))) return false;

  ctx.result.Reset();
  for (const int value : values) ctx.result.message.Put(code11::kAlphabet[value]);
  if (!mode.sent) CvxDropLast(ctx.result.message, mode.checks);
  // Short symbols with a single check ask for more agreeing reads.
  CvxLabelRead(ctx.result, CvxLetter::Code11, {'H', '3'}, count < 6 && mode.checks == 1 ? 3 : 1);
  return true;
}

}  // namespace kestro
