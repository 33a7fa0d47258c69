/*
 * Turns decoded UPC/EAN digits into the final result, or refuses them. Each finishing function
 * picks a Family, has WriteDigits reset the result and write the number, and then calls Conclude,
 * which settles the add-on, tests the aim window and sets the module count. The order matters:
 * WriteDigits wipes the result, so flags such as the coupon mark come after it, and the aim window
 * is tested on a span that already includes the add-on. The ISBN form is made last, from a message
 * that may end in an add-on.
 */
#include "decoders/corvexa/linear/upc/message.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/upc/add_on.h"
#include "decoders/symbology/linear/check_digit.h"

namespace kestro {
namespace {

using enum MenuTag;

// The menu tags and constants in which the symbologies differ, so that the steps below are written
// once.
struct Family {
  CvxLetter letter;
  CvxAimId aim;
  int modules;
  MenuTag sendCheck;
  // None where there is no number system digit to suppress.
  std::optional<MenuTag> sendNumberSystem;
  MenuTag addOn2;
  MenuTag addOn5;
  MenuTag addOnRequired;
  MenuTag addOnSeparator;
};

// clang-format off
constexpr Family kUpcA{CvxLetter::UpcA, {'E', '0'}, 95, UpcASendCheck, UpcASendNumberSystem,
                       UpcAAddOn2, UpcAAddOn5, UpcAAddOnRequired, UpcAAddOnSeparator};
constexpr Family kUpcE{CvxLetter::UpcE, {'E', '0'}, 51, UpcESendCheck, UpcESendNumberSystem,
                       UpcEAddOn2, UpcEAddOn5, UpcEAddOnRequired, UpcEAddOnSeparator};
constexpr Family kEan13{CvxLetter::Ean13, {'E', '0'}, 95, Ean13SendCheck, std::nullopt,
                        Ean13AddOn2, Ean13AddOn5, Ean13AddOnRequired, Ean13AddOnSeparator};
constexpr Family kEan8{CvxLetter::Ean8, {'E', '4'}, 67, Ean8SendCheck, std::nullopt,
                       Ean8AddOn2, Ean8AddOn5, Ean8AddOnRequired, Ean8AddOnSeparator};
// clang-format on

constexpr CvxAimId kGs1Identifier{'C', '1'};
constexpr CvxAimId kNonStandardIdentifier{'X', '0'};

enum class Emulation { None, ElementString, IdentifierOnly };

// Emulating DataBar writes the same element string as emulating Code 128.
Emulation EmulationOf(const CorvexaContext& ctx) {
  const int setting = ctx.menu[Gs1Emulation];
  if (setting == kCvxGs1AsCode128 || setting == kCvxGs1AsDataBar) return Emulation::ElementString;
  return setting == kCvxGs1IdentifierOnly ? Emulation::IdentifierOnly : Emulation::None;
}

void WriteDigits(CorvexaContext& ctx, const Family& family, ByteView digits, Emulation emulation) {
  constexpr int kGtinDigits = 14;
  MxResult& result = ctx.result;
  result.Reset();
  result.letter = family.letter;
  result.aim = emulation == Emulation::None ? family.aim : kGs1Identifier;
  result.voteLevel = 1;
  if (emulation == Emulation::ElementString) {
    result.message.Put("01");
    // Pads to 14 digits: 13 get one zero, 12 get two and 8 get six.
    CvxInsertZeros(result.message, result.message.Size(), kGtinDigits - static_cast<int>(digits.size()));
  } else if (emulation == Emulation::None) {
    // The settings that drop digits count only without emulation; under it the number goes out
    // whole.
    if (!ctx.menu.On(family.sendCheck)) digits = digits.first(digits.size() - 1);
    if (family.sendNumberSystem && !ctx.menu.On(*family.sendNumberSystem)) digits = digits.subspan(1);
  }
  result.message.Put(digits);
}

void AppendAddOn(CorvexaContext& ctx, const Family& family, const CvxAddOnFind& addOn) {
  constexpr int kVotesForWeakCheck = 3;
  MxResult& result = ctx.result;
  const Emulation emulation = EmulationOf(ctx);
  if (emulation == Emulation::ElementString) result.message.Put("91");
  if (emulation == Emulation::None && ctx.menu.On(family.addOnSeparator)) result.message.Put(' ');
  result.message.Put(addOn.digits);
  result.aim.modifier = '3';
  // Two digits are checked by little more than their parity, so the level rises from 1 to 4.
  if (addOn.digits.size() == 2) result.voteLevel += kVotesForWeakCheck;
  // The span grows towards the side where the add-on lies, which is its start when the symbol is
  // read backwards. Elements() includes the gap: 14 for two digits, 32 for five.
  if (ctx.linear.reversed) {
    ctx.linear.span.start -= addOn.Elements();
  } else {
    ctx.linear.span.end += addOn.Elements();
  }
}

// Answers how many digits were appended; nothing when the symbol must not pass as it is. Without measures no add-on
// is looked for, yet one may be allowed: the read then waits as one whose add-on was missed on its line.
std::optional<int> SettleAddOn(CorvexaContext& ctx, const Family& family, std::optional<CvxUpcMeasures> measures) {
  // What to answer when no usable add-on is found: a refusal if one is required, else zero digits.
  const std::optional<int> without = ctx.menu.On(family.addOnRequired) ? std::nullopt : std::optional(0);
  if (!(ctx.menu.On(family.addOn2) || ctx.menu.On(family.addOn5))) return without;
  const CvxAddOnFind addOn = measures ? CvxAddOn(ctx, measures->lastDigitWidth, measures->ink) : CvxAddOnFind{};
  // An add-on seems to run off the line. Refusing keeps the number from passing as if it had none.
  if (addOn.cutOff) return std::nullopt;
  if (addOn.digits.empty()) {
    ctx.result.minimumAgeMs = ctx.menu[AddOnDelayMs];  // another line may yet find one
    return without;
  }
  // An add-on of a length that is not enabled is treated as absent, but without the delay.
  if (!ctx.menu.On(addOn.digits.size() == 2 ? family.addOn2 : family.addOn5)) return without;
  AppendAddOn(ctx, family, addOn);
  return addOn.digits.Count();
}

// What all families do once their digits are written. Answers the length of the add-on.
std::optional<int> Conclude(CorvexaContext& ctx, const Family& family, std::optional<CvxUpcMeasures> measures) {
  constexpr int kModulesPerAddOnDigit = 9;  // and as many for the gap and guard
  // A coupon number is not searched for an add-on and goes on with zero digits.
  const auto addOn = ctx.result.append == CvxAppend::CouponUpc ? 0 : SettleAddOn(ctx, family, measures);
  if (!addOn || !CvxCheckAimWindow(ctx, ctx.linear.span)) {
    CvxClearSymbolFlags(ctx);
    return std::nullopt;
  }
  // Five digits add 9 * 6 = 54 modules, so an EAN-13 comes to 149; two digits add 27.
  ctx.linear.modules = family.modules + (*addOn == 0 ? 0 : kModulesPerAddOnDigit * (*addOn + 1));
  if (ctx.menu.On(CompositeOn) && ctx.menu.On(CompositeUpc)) ctx.result.append = CvxAppend::CompositeLinear;
  return addOn;
}

void RewriteAsIsbn(CorvexaContext& ctx, const CvxEan13Digits& digits, int addOnDigits) {
  TextWriter& message = ctx.result.message;
  // The message holds 13 digits of the number, or 12 if the check digit was not sent.
  const size_t numberLength = digits.size() - (EmulationOf(ctx) == Emulation::None && !ctx.menu.On(Ean13SendCheck));
  // Cutting at the number's length removes the add-on together with a separator before it.
  if (!upc::KeepBookPrice(message.Written().last(addOnDigits))) message.Truncate(numberLength);
  // The nine digits after the 978 prefix, without the old check digit: 9780306406157 gives
  // 030640615, and its own check character 2 is then inserted behind them. A kept add-on follows.
  const auto body = std::span(digits).subspan<3, 9>();
  message.Erase(0, numberLength);
  message.Insert(0, body);
  CvxInsertChar(message, upc::IsbnCheckCharacter(body), body.size());
  ctx.result.aim = kNonStandardIdentifier;
}

}  // namespace

std::optional<CvxEan13Digits> CvxCompleteEan13(ByteView left, unsigned leftParity, ByteView right) {
  // The first digit of an EAN-13 has no bars of its own; the parities of the left half give it.
  const auto leading = upc::Ean13LeadingDigit(leftParity);
  if (!leading) return std::nullopt;
  CvxEan13Digits digits{*leading};
  // Left and right must hold 12 digits together to fill the places after the leading one.
  std::ranges::copy(right, std::ranges::copy(left, digits.begin() + 1).out);
  return EndsWithMod10Check(digits) ? std::optional(digits) : std::nullopt;
}

bool CvxUpcFinish(CorvexaContext& ctx, const CvxEan13Digits& digits, std::optional<CvxUpcMeasures> measures) {
  // With UPC-A switched off, a number with a leading zero may still pass as EAN-13, and then keeps
  // the zero.
  const bool isUpcA = digits[0] == '0' && ctx.menu.On(UpcAOn);
  if (!isUpcA && !ctx.menu.On(Ean13On)) return false;
  const Family& family = isUpcA ? kUpcA : kEan13;
  WriteDigits(ctx, family, ByteView(digits).subspan(isUpcA), EmulationOf(ctx));

  const std::string_view number = AsText(digits);
  if (ctx.menu.On(Coupon) && upc::IsCouponNumber(number)) {
    // Set between the two calls: WriteDigits would erase it, and Conclude reads it.
    ctx.result.append = CvxAppend::CouponUpc;
  }
  const auto addOnDigits = Conclude(ctx, family, measures);
  if (!addOnDigits) return false;
  const std::string_view text = ctx.result.message.Text();
  if (!isUpcA && ctx.menu.On(Isbn) && upc::IsBooklandNumber(text)) {
    RewriteAsIsbn(ctx, digits, *addOnDigits);
  }
  return true;
}

bool CvxUpcFinishUpcE(CorvexaContext& ctx, const upc::UpcEDigits& digits, CvxUpcMeasures measures) {
  constexpr int kFewestModules = 60;       // the gap counts even without an add-on
  const bool standard = digits[0] == '0';  // number system 1 is no GS1 number
  if (!ctx.menu.On(standard ? UpcE0On : UpcE1On)) return false;
  if (standard) {
    // An element string needs the full number, so emulation expands it whatever the menu says.
    const bool expand = ctx.menu.On(UpcEExpand) || EmulationOf(ctx) == Emulation::ElementString;
    const upc::UpcADigits expanded = upc::ExpandUpcE(digits);
    WriteDigits(ctx, kUpcE, expand ? ByteView(expanded) : ByteView(digits), EmulationOf(ctx));
  } else {
    Family family = kUpcE;
    family.aim = kNonStandardIdentifier;
    // Without this tag the leading 1 is always sent, and it is what marks the number as system 1.
    family.sendNumberSystem.reset();
    WriteDigits(ctx, family, digits, Emulation::None);
  }
  if (!Conclude(ctx, kUpcE, measures)) return false;
  // Without an add-on the 51 modules are raised to 60; with two digits 51 + 27 = 78 stands.
  ctx.linear.modules = std::max(ctx.linear.modules, kFewestModules);
  // Has to follow Conclude, which may have asked for a composite part.
  if (!standard) ctx.result.append = CvxAppend::None;
  return true;
}

bool CvxUpcFinishEan8(CorvexaContext& ctx, ByteView digits, CvxUpcMeasures measures) {
  WriteDigits(ctx, kEan8, digits, EmulationOf(ctx));
  return Conclude(ctx, kEan8, measures).has_value();
}

}  // namespace kestro
