/*
 * Turns the edges of one scan line into the digits of a UPC or EAN symbol and hands them to the
 * checks of the settings. A symbol of two halves is read from both outer guards inwards, and the
 * parity of the halves tells which is the left one and so which way the symbol lies. Halves kept
 * in ctx.upcHalves outlast a call, so a left half can meet a right half found later. Widths are
 * tested before digits are read, and ctx.linear.reversed has to be set before the measures for the
 * add-on are taken.
 */
#include "decoders/corvexa/linear/upc/upc.h"

#include <bit>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/upc/message.h"
#include "decoders/symbology/linear/check_digit.h"
#include "decoders/symbology/linear/upc_ean.h"

namespace kestro {
namespace {

using upc::kCentreGuardElements;
using upc::kDigitElements;
using upc::kDigitModules;
using upc::kEan13Elements;

// An outer guard and the digits behind it. A symbol of two halves is two of these, facing each other.
class Half {
 public:
  Half(const EdgeList& edges, CvxSpan span, bool fromEnd, int digits) : guard_(edges, span, fromEnd), digits_(digits) {}

  CvxElements Digit(int index) const { return guard_.From(upc::kGuardElements + index * kDigitElements); }
  int DigitWidth(int index) const { return Digit(index).Width(0, kDigitElements); }
  CvxElements GuardPair(int first) const { return guard_.From(first); }
  CvxElements InnerGuard() const { return Digit(digits_); }

  // Each neighbouring pair of guard elements nominally has two modules and may measure from one to
  // three. With a digit 7 units wide, a pair of 2 gives 7 * 2 = 14, which lies between 7 and 21.
  bool GuardFits() const {
    const auto fits = [this](int first) {
      const int pair = kDigitModules * guard_.Width(first, 2);
      return pair >= DigitWidth(0) && pair <= 3 * DigitWidth(0);
    };
    return fits(0) && fits(1);
  }

  bool WidthsAgree(CorvexaContext& ctx) const {
    // Seen from the end of the line, the inner guard has the lower entry. The smaller of the two
    // is thus where the digits start along the line, whichever way the half is read.
    return CvxCharWidthsAgree(ctx, std::min(Digit(0).Entry(), InnerGuard().Entry()), kDigitElements, digits_);
  }

  CvxUpcInk Ink(CvxElements outerPair) const {
    return CvxUpcInk::Of(outerPair, InnerGuard(), Digit(0).Width(0, digits_ * kDigitElements), digits_);
  }
  CvxUpcInk Ink() const { return Ink(GuardPair(1)); }

  std::optional<CvxUpcDigits> Read(CorvexaContext& ctx, CvxUpcInk ink) const {
    return CvxUpcReadDigits(ctx, Digit(0), ink, digits_);
  }

 private:
  CvxElements guard_;
  int digits_;
};

// As they lie along the line.
using Halves = std::array<Half, 2>;

Halves HalvesOf(const CorvexaContext& ctx, CvxSpan span, int digits) {
  return {Half(ctx.line.edges, span, false, digits), Half(ctx.line.edges, span, true, digits)};
}

bool WidthsAgree(CorvexaContext& ctx, const Halves& halves) {
  return halves[1].WidthsAgree(ctx) && halves[0].WidthsAgree(ctx);
}

// Both outer guards, and a centre guard narrower than the digit beside it. Without them a run of stripes with
// digit-like widths would pass for a symbol.
bool GuardsFit(const Halves& halves, int digits) {
  // A centre guard has five modules against the seven of a digit.
  return halves[1].GuardFits() && halves[0].GuardFits() &&
         halves[1].InnerGuard().Width(0, kCentreGuardElements) < halves[1].DigitWidth(digits - 1);
}

CvxUpcMeasures Measures(const CorvexaContext& ctx, const Halves& halves) {
  // The outermost digit of the right half is the last of the symbol. In a reversed symbol the
  // right half comes first on the line, hence the negated index.
  return {halves[!ctx.linear.reversed].DigitWidth(0), halves[1].Ink()};
}

// The right half is the one without digits of set A.
struct Oriented {
  CvxUpcDigits left;
  CvxUpcDigits right;
  bool reversed;
};

std::optional<Oriented> Orient(const CvxUpcDigits& first, const CvxUpcDigits& second) {
  // When neither half has parity 0, the test below rejects the pair. When both have it, the pair
  // passes here with a left parity of 0, so callers must still judge that parity.
  const bool reversed = first.parity == 0;
  Oriented symbol{reversed ? second : first, reversed ? first : second, reversed};
  std::ranges::reverse(symbol.right.text);  // it was read from the outside in
  return symbol.right.parity == 0 ? std::optional(symbol) : std::nullopt;
}

bool IsEan13Half(unsigned parity) {
  // A right half has no digit in set A. A left half has six for a leading 0, which is UPC-A, or
  // three for any other leading digit, and those patterns all begin with set A.
  const int inSetA = std::popcount(parity);
  return inSetA == 0 || inSetA == 6 || (inSetA == 3 && (parity & 0b100000) != 0);
}

bool JoinHalves(CorvexaContext& ctx, CvxSpan span, const Halves& halves) {
  const auto& [first, second] = ctx.upcHalves;
  const auto symbol = first && second ? Orient(*first, *second) : std::nullopt;
  if (!symbol) return false;
  const auto digits = CvxCompleteEan13(symbol->left.text, symbol->left.parity, symbol->right.text);
  if (!digits) return false;
  // The halves are used up even if the settings then refuse the symbol. After a wrong check digit
  // they stay, so that a later half can replace the bad one.
  ctx.upcHalves = {};
  ctx.linear.span = span;
  ctx.linear.reversed = symbol->reversed;
  return CvxUpcFinish(ctx, *digits, Measures(ctx, halves));
}

// Its closing guard is like a centre guard with one more bar.
bool UpcEGuardsFit(const Half& symbol) {
  const auto twoModules = [](CvxElements pair, int digitWidth) {
    return CvxPairWidthScaled(pair, digitWidth, kDigitModules) == 2;
  };
  // Overlapping pairs are compared, since ink spread widens bars and narrows spaces by like
  // amounts and leaves the sum of a bar and a space alone.
  for (int first = 0; first + 1 < kCentreGuardElements; ++first) {
    if (!twoModules(symbol.InnerGuard().From(first), symbol.DigitWidth(5))) return false;
  }
  return twoModules(symbol.GuardPair(1), symbol.DigitWidth(0));
}

}  // namespace

void CvxUpcHalves(CorvexaContext& ctx, int entry) {
  // The strict bound makes the span start at entry 1 or later, so there is always an element in
  // front of the symbol.
  if (entry <= kEan13Elements || !(ctx.menu.On(MenuTag::UpcAOn) || ctx.menu.On(MenuTag::Coupon))) return;
  const CvxSpan span{entry - kEan13Elements, entry};
  const Halves halves = HalvesOf(ctx, span, 6);
  if (!GuardsFit(halves, 6) || !WidthsAgree(ctx, halves)) return;

  const CvxUpcInk ink = halves[1].Ink();
  for (const int side : {0, 1}) {
    const auto digits = halves[side].Read(ctx, ink);
    // A side that fails keeps the half stored by an earlier call, which may still complete the
    // symbol.
    if (digits && IsEan13Half(digits->parity)) ctx.upcHalves[side] = digits;
  }
  if (JoinHalves(ctx, span, halves)) ctx.result.state = CvxState::Read;
}

bool CvxDecodeUpcA(CorvexaContext& ctx) {
  const Halves halves = HalvesOf(ctx, ctx.linear.span, 6);
  if (!WidthsAgree(ctx, halves)) return false;
  // Here both sides come from the same span: a failed read empties its side, so no older half gets
  // mixed in.
  for (const int side : {0, 1}) ctx.upcHalves[side] = halves[side].Read(ctx, halves[1].Ink());
  return JoinHalves(ctx, ctx.linear.span, halves);
}

bool CvxDecodeUpcE(CorvexaContext& ctx) {
  if (!ctx.menu.On(MenuTag::UpcE0On) && !ctx.menu.On(MenuTag::UpcE1On)) return false;
  // These are not halves but the whole symbol seen from either end, as UPC-E has a single run of
  // six digits.
  const Halves directions = HalvesOf(ctx, ctx.linear.span, 6);
  for (const bool reversed : {false, true}) {
    const Half& symbol = directions[reversed];
    if (!UpcEGuardsFit(symbol) || !symbol.WidthsAgree(ctx)) continue;
    const CvxUpcInk ink = symbol.Ink(symbol.InnerGuard().From(2));
    const auto printed = symbol.Read(ctx, ink);
    if (!printed) continue;
    const auto digits = upc::CompleteUpcE(ByteView(printed->text).first<6>(), printed->parity);
    if (!digits) continue;
    ctx.linear.reversed = reversed;
    // Once digits and parity make sense in one direction, the answer of the settings is final and
    // the other direction is not tried.
    return CvxUpcFinishUpcE(ctx, *digits, {symbol.DigitWidth(5), ink});
  }
  return false;
}

bool CvxDecodeEan8(CorvexaContext& ctx) {
  constexpr unsigned kAllInSetA = 0b1111;
  const Halves halves = HalvesOf(ctx, ctx.linear.span, 4);
  if (!ctx.menu.On(MenuTag::Ean8On) || !GuardsFit(halves, 4) || !WidthsAgree(ctx, halves)) return false;
  const CvxUpcInk ink = halves[1].Ink();
  const auto first = halves[0].Read(ctx, ink);
  const auto second = first ? halves[1].Read(ctx, ink) : std::nullopt;
  const auto symbol = second ? Orient(*first, *second) : std::nullopt;
  // This also drops a pair in which both halves have parity 0, which Orient lets through.
  if (!symbol || symbol->left.parity != kAllInSetA) return false;

  StaticVector<uint8_t, 8> digits;
  digits.Append(symbol->left.text);
  digits.Append(symbol->right.text);
  if (!EndsWithMod10Check(digits)) return false;
  ctx.linear.reversed = symbol->reversed;
  return CvxUpcFinishEan8(ctx, digits, Measures(ctx, halves));
}

}  // namespace kestro
