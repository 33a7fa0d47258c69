// IATA and Industrial 2 of 5, whose spaces carry nothing. They differ only in start and stop.
#include <limits>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/two_of_five/digits.h"
#include "decoders/corvexa/linear/two_of_five/two_of_five.h"

namespace kestro {
namespace {

constexpr int kCharacterElements = 9;
// Five bars and the four spaces between them, then the gap to the next character.
constexpr int kPitch = kCharacterElements + 1;

struct Variant {
  int guardBars;  // of the start, and of the stop
  // One bit for each element of the guard, bars and spaces alike, the first highest. 0b10100 means
  // two wide bars and a narrow one; the bits of the spaces stay 0.
  unsigned wideInStart;
  unsigned wideInStop;
  // Counts a wide bar as two modules: for IATA 4 in the start and 2 + 1 + 1 in the stop, for
  // Industrial 8 + 7.
  int guardModules;
  uint8_t aimCode;
  MenuTag min;
  MenuTag max;

  int GuardElements() const { return 2 * guardBars - 1; }
};

constexpr Variant kIata{2, 0b000, 0b100, 8, 'R', MenuTag::IataMin, MenuTag::IataMax};
constexpr Variant kIndustrial{3, 0b10100, 0b10001, 15, 'S', MenuTag::IndustrialMin, MenuTag::IndustrialMax};

// Each is measured against the digit next to it.
bool HasStartAndStop(const Variant& variant, CvxElements firstDigit, int digits) {
  const auto wideBars = [&](CvxElements guard, CvxElements digit) {
    // Spaces carry nothing, so no width may set their bits in the pattern.
    constexpr int kNeverWide = std::numeric_limits<int>::max();
    return CvxWidePattern(guard, variant.GuardElements(), CvxTwoOfFiveThreshold(digit), kNeverWide);
  };
  const CvxElements lastDigit = firstDigit.From((digits - 1) * kPitch);
  return wideBars(firstDigit.From(-2 * variant.guardBars), firstDigit) == variant.wideInStart &&
         wideBars(lastDigit.From(kPitch), lastDigit) == variant.wideInStop;
}

bool SpacesAreEven(CvxElements digit) {
  // With wide bars of three modules a digit is 13 wide, so the limit is 13/16 of a module. It
  // refuses symbols that carry data in their spaces as well.
  return CvxSplitNarrowWide(digit.From(1), 4).spread <= digit.Width(0, kCharacterElements) / 16;
}

bool CvxStraight25(CorvexaContext& ctx, const Variant& variant) {
  const CvxSpan span = ctx.linear.span;
  const int lead = 2 * variant.guardBars;
  // The start ends with a space and the stop does not. An IATA span of 47 elements gives (47 - 4 -
  // 3) / 10 = 4 digits.
  const int digits = (span.Elements() - lead - variant.GuardElements()) / kPitch;
  if (digits < 1 || !ctx.menu.Allows(digits, variant.min, variant.max)) return false;
  const auto firstDigit = [&](bool reversed) { return CvxElements(ctx.line.edges, span, reversed).From(lead); };
  // Forwards is tried first; the reversed view counts only when that fails, and must then pass the
  // same test.
  const bool reversed = !HasStartAndStop(variant, firstDigit(false), digits);
  if (reversed && !HasStartAndStop(variant, firstDigit(true), digits)) return false;
  if (!CvxCharWidthsAgree(ctx, span.start + lead, kCharacterElements, digits)) return false;

  ctx.result.Reset();
  CvxWideRatio ratio;
  for (int index = 0; index < digits; ++index) {
    const CvxElements digit = firstDigit(reversed).From(index * kPitch);
    if (!SpacesAreEven(digit) || !CvxTwoOfFiveBars(digit, ratio, ctx.result.message)) return false;
  }
  ctx.linear.reversed = reversed;
  // A digit with its gap has two wide bars, three narrow ones and five spaces: 2 * ratio + 800
  // hundredths. At 300 percent that is 14 modules.
  ctx.linear.modules = digits * (ratio.Percent() + 400) * 2 / 100 + variant.guardModules;
  CvxLabelRead(ctx.result, CvxLetter::Straight2of5, {variant.aimCode, '0'}, digits < 5 ? 5 : 1);
  return true;
}

}  // namespace

bool CvxDecodeIata25(CorvexaContext& ctx) { return CvxStraight25(ctx, kIata); }
bool CvxDecodeIndustrial25(CorvexaContext& ctx) { return CvxStraight25(ctx, kIndustrial); }

}  // namespace kestro
