/*
 * Turns the bar and space widths of a segment into an EAN-13, UPC-A, EAN-8 or UPC-E symbol, or
 * into nothing. ReadUpcEan picks a reader by element count and settings, and ReadEitherWay offers
 * it the segment in either direction, with a new SymbolReader for the direction at hand. The
 * reader tests the guards, reads the digits of a half at a time and proves the check digit. Begin
 * then starts the text, which the coupon, add-on, composite and ISBN steps change.
 */
#include "decoders/symbology/linear/upc_ean.h"

#include "decoders/fastlinear/line/widths.h"
#include "decoders/fastlinear/symbols/readers.h"
#include "decoders/fastlinear/symbols/upc_add_on.h"

namespace kestro::fld {
namespace {

using enum FldProperty;
using upc::kCentreGuardElements;
using upc::kDigitElements;
using upc::kEan13Elements;
using upc::kEan8Elements;
using upc::kUpcEElements;
constexpr int kHalfDigits = 6;
constexpr int kEan8HalfDigits = 4;
constexpr int kUpcEPrintedDigits = 6;
constexpr uint8_t kCouponNumberSystem = '5';

// Widths in modules for the corners: of the symbol, of the symbol with the gap and the guard of an add-on, and of each
// add-on digit with its separator.
constexpr int kTwelveDigitModules = 95;
// This already counts the gap and the guard, so a two-digit add-on gives 104 + 2 * 9 = 122 modules
// and a five-digit one 149.
constexpr int kTwelveDigitWithAddOnModules = 104;
constexpr int kEan8Modules = 67;
constexpr int kUpcEModules = 60;
constexpr int kAddOnDigitModules = 9;

constexpr AddOnProperties kEan13AddOn{Ean13AddOn2, Ean13AddOn5, Ean13AddOnRequired, Ean13AddOnSeparator};
constexpr AddOnProperties kEan8AddOn{Ean8AddOn2, Ean8AddOn5, Ean8AddOnRequired, Ean8AddOnSeparator};
constexpr AddOnProperties kUpcAAddOn{UpcAAddOn2, UpcAAddOn5, UpcAAddOnRequired, UpcAAddOnSeparator};
constexpr AddOnProperties kUpcEAddOn{UpcEAddOn2, UpcEAddOn5, UpcEAddOnRequired, UpcEAddOnSeparator};

// mainLength: how much of the text is the EAN-13 number.
void ConvertToIsbn(Symbol& symbol, size_t mainLength, size_t addOnDigits) {
  constexpr size_t kPrefixDigits = 3;
  constexpr size_t kNumberDigits = 9;
  Text& text = symbol.text;
  if (!upc::KeepBookPrice(std::span(text).last(addOnDigits))) text.Resize(mainLength);
  // The check digit goes before the prefix because both offsets count from the start of the EAN-13
  // number. 9780306406157 becomes 978030640615, then 030640615, and gains the check character 2.
  // If the check digit was withheld, mainLength is 12 and nothing is erased here.
  text.Erase(kPrefixDigits + kNumberDigits, mainLength - kPrefixDigits - kNumberDigits);
  text.Erase(0, kPrefixDigits);
  text.Insert(kNumberDigits, std::array{upc::IsbnCheckCharacter(std::span(text).first<kNumberDigits>())});
  symbol.aimCode = 'X';
  symbol.aimModifier = '0';
}

// Reads a segment in the direction it is given.
class SymbolReader {
 public:
  SymbolReader(const Segment& segment, const Settings& settings)
      : segment_(segment),
        settings_(settings),
        halfDigits_(segment.count == kEan8Elements ? kEan8HalfDigits : kHalfDigits),
        digitReader_(segment.elements, halfDigits_, settings) {}

  std::optional<Symbol> ReadEan13() const {
    if (!HasGuards()) return std::nullopt;
    const auto left = ReadHalf(upc::kGuardElements);
    // The left half prints six digits; the leading one is carried only by which of them use odd
    // and which even patterns. A parity that stands for no digit ends the reading.
    const auto leading = left ? upc::Ean13LeadingDigit(left->parity) : std::nullopt;
    if (!leading) return std::nullopt;
    Digits digits;
    digits.Push(*leading);
    digits.Append(left->digits);
    if (!AppendRightHalf(digits)) return std::nullopt;
    // An EAN-13 number that begins with 0 is a UPC-A number, so it loses the 0 and goes out as
    // twelve digits, whatever Ean13Enable says.
    if (*leading == '0' && !settings_.IsOn(UpcAAsEan13)) return ReportUpcA(std::span(digits).subspan(1));
    return settings_.IsOn(Ean13Enable) ? ReportEan13(digits) : std::nullopt;
  }

  std::optional<Symbol> ReadEan8() const {
    if (!HasGuards()) return std::nullopt;
    const auto left = ReadHalf(upc::kGuardElements);
    constexpr unsigned kAllOdd = 0b1111;
    // The left digits of EAN-8 are printed in odd patterns. Held backwards, the symbol shows its
    // right half first, whose mirrored patterns are even ones, so this also turns down the wrong
    // direction.
    if (!left || left->parity != kAllOdd) return std::nullopt;
    Digits digits;
    digits.Append(left->digits);
    if (!AppendRightHalf(digits)) return std::nullopt;

    Symbol symbol = Begin(FldCodeLetter::Ean8, digits, Ean8SendCheckDigit);
    // Set before AttachAddOn, which replaces it with '3' when it finds an add-on.
    symbol.aimModifier = '4';
    const auto addOnDigits = AttachAddOn(symbol, kEan8AddOn);
    if (!addOnDigits) return std::nullopt;
    symbol.moduleCount = kEan8Modules + kAddOnDigitModules * *addOnDigits;
    WithholdIfComposite(symbol);
    return symbol;
  }

  std::optional<Symbol> ReadUpcE() const {
    const auto half = HasUpcEEndGuard() ? ReadHalf(upc::kGuardElements) : std::nullopt;
    const auto digits =
        half ? upc::CompleteUpcE(std::span(half->digits).first<kUpcEPrintedDigits>(), half->parity) : std::nullopt;
    if (!digits) return std::nullopt;
    const bool systemZero = digits->front() == '0';
    if (!settings_.IsOn(systemZero ? UpcE0Enable : UpcE1Enable)) return std::nullopt;

    // Both forms end in the check digit, so Begin can drop it from either. 04252614 expands to
    // 042100005264, or to 4210000526 without number system and check digit.
    const upc::UpcADigits expanded = upc::ExpandUpcE(*digits);
    const bool expands = systemZero && settings_.IsOn(UpcEExpand);
    Symbol symbol = Begin(FldCodeLetter::UpcE, expands ? ByteView(expanded) : ByteView(*digits), UpcESendCheckDigit);
    // Number system 1 keeps its first digit whatever this setting says, and goes out unexpanded
    // with 'X'.
    if (systemZero && !settings_.IsOn(UpcESendNumberSystem)) symbol.text.Erase(0);
    if (!systemZero) symbol.aimCode = 'X';
    const auto addOnDigits = AttachAddOn(symbol, kUpcEAddOn);
    if (!addOnDigits) return std::nullopt;
    symbol.moduleCount = kUpcEModules + kAddOnDigitModules * *addOnDigits;
    if (systemZero) WithholdIfComposite(symbol);
    return symbol;
  }

 private:
  using Digits = StaticVector<uint8_t, kHalfDigits * 2 + 1>;  // with the leading digit of EAN-13

  // The first element after the left half: 3 + 6 * 4 = 27, or 19 for EAN-8. UPC-E has no right
  // half, so its end guard begins there.
  int CentreGuard() const { return upc::kGuardElements + halfDigits_ * kDigitElements; }

  int LastDigitWidth() const {
    const int end = segment_.count == kUpcEElements ? CentreGuard() : segment_.count - upc::kGuardElements;
    return segment_.elements.Span(end - kDigitElements, kDigitElements);
  }

  // The outer guards' pairs measure two modules, one either way for blur at the quiet zones, and the centre guard is
  // narrower than a digit. Without them, stripes whose widths read as digits with a valid check digit would pass.
  bool HasGuards() const {
    constexpr int kFewestPairModules = 1, kMostPairModules = 3;
    const Elements& elements = segment_.elements;
    const auto pairFits = [&](int first, int digitWidth) {
      const int modules = elements.PairModules(first, digitWidth, upc::kDigitModules);
      return modules >= kFewestPairModules && modules <= kMostPairModules;
    };
    // An outer guard is scaled by the digit next to it, so a module width that changes along the
    // line does not spoil the test.
    const int firstDigitWidth = elements.Span(upc::kGuardElements, kDigitElements);
    const int endGuard = segment_.count - upc::kGuardElements;
    const int beforeCentre = elements.Span(CentreGuard() - kDigitElements, kDigitElements);
    return pairFits(0, firstDigitWidth) && pairFits(1, firstDigitWidth) && pairFits(endGuard, LastDigitWidth()) &&
           pairFits(endGuard + 1, LastDigitWidth()) &&
           elements.Span(CentreGuard(), kCentreGuardElements) < beforeCentre;
  }

  // Its six elements are all one module wide, so each of its three pairs measures two.
  bool HasUpcEEndGuard() const {
    constexpr int kPairModules = 2;
    return std::ranges::all_of(std::array{0, 2, 4}, [&](int pair) {
      return segment_.elements.PairModules(CentreGuard() + pair, LastDigitWidth(), upc::kDigitModules) == kPairModules;
    });
  }

  std::optional<DigitRun> ReadHalf(int firstElement) const {
    const Elements half = segment_.elements.From(firstElement);
    if (!CharacterWidthsAgree(half, halfDigits_, kDigitElements)) return std::nullopt;
    return digitReader_.ReadRun(half, halfDigits_, kDigitElements);
  }

  // True when it ends with the right check digit.
  bool AppendRightHalf(Digits& digits) const {
    const auto right = ReadHalf(CentreGuard() + kCentreGuardElements);
    // The check covers the leading digit too; for UPC-A that is 0 and adds nothing to the sum.
    // After a false answer digits may already hold the right half and must be dropped.
    return right && right->parity == 0 && digits.Append(right->digits) && EndsWithMod10Check(digits);
  }

  Symbol Begin(FldCodeLetter letter, ByteView digits, FldProperty sendCheckDigit) const {
    Symbol symbol{.letter = letter, .aimCode = 'E', .extent = ExtentOf(segment_), .requiredReads = 1};
    symbol.text.Assign(digits);
    if (!settings_.IsOn(sendCheckDigit)) symbol.text.Pop();
    return symbol;
  }

  std::optional<Symbol> ReportUpcA(ByteView digits) const {
    Symbol symbol = Begin(FldCodeLetter::UpcA, digits, UpcASendCheckDigit);
    if (!settings_.IsOn(UpcASendNumberSystem)) symbol.text.Erase(0);
    // The coupon test looks at digits, since the text may just have lost its number system.
    if (!FinishTwelveDigits(symbol, digits[0] == kCouponNumberSystem, kUpcAAddOn)) return std::nullopt;
    return symbol;
  }

  std::optional<Symbol> ReportEan13(ByteView digits) const {
    const std::string_view number = AsText(digits);
    Symbol symbol = Begin(FldCodeLetter::Ean13, digits, Ean13SendCheckDigit);
    const size_t mainLength = symbol.text.size();
    const bool coupon = upc::IsCouponNumber(number);
    const auto addOnDigits = FinishTwelveDigits(symbol, coupon, kEan13AddOn);
    if (!addOnDigits) return std::nullopt;
    if (settings_.IsOn(Ean13ToIsbn) && upc::IsBooklandNumber(number)) {
      ConvertToIsbn(symbol, mainLength, *addOnDigits);
    }
    return symbol;
  }

  // What UPC-A and EAN-13 share. Answers like AttachAddOn.
  std::optional<int> FinishTwelveDigits(Symbol& symbol, bool coupon, const AddOnProperties& properties) const {
    if (coupon && settings_.IsOn(CouponEnable)) symbol.withheld = Withheld::Coupon;
    // A coupon skips the add-on search and counts 0 digits, so it is kept even where an add-on is
    // required.
    const auto addOnDigits = symbol.withheld == Withheld::No ? AttachAddOn(symbol, properties) : 0;
    // An empty optional compares less than 0, so a refused symbol takes the plain width and is not
    // dereferenced.
    symbol.moduleCount =
        addOnDigits > 0 ? kTwelveDigitWithAddOnModules + kAddOnDigitModules * *addOnDigits : kTwelveDigitModules;
    WithholdIfComposite(symbol);
    return addOnDigits;
  }

  // The number of digits it added, or nothing when the symbol must not be reported.
  std::optional<int> AttachAddOn(Symbol& symbol, const AddOnProperties& properties) const {
    const auto addOn = FindAddOn(segment_.Beyond(), LastDigitWidth(), digitReader_, properties, settings_);
    if (!addOn) return std::nullopt;
    if (addOn->digits.empty()) return 0;
    if (settings_.IsOn(properties.separator)) symbol.text.Push(' ');
    symbol.text.Append(addOn->digits);
    symbol.aimModifier = '3';
    symbol.extent.last = segment_.Beyond().LineEdge(addOn->elements);
    // Two digits have a weak check, and may be the beginning of five.
    constexpr int kTwoDigitReads = 3;
    // Together with the 1 from Begin this asks for four reads; five digits leave it at one.
    if (addOn->digits.size() == 2) symbol.requiredReads += kTwoDigitReads;
    return addOn->digits.Count();
  }

  void WithholdIfComposite(Symbol& symbol) const {
    // Composite replaces Coupon when both apply.
    if (settings_.IsOn(CompositeEnable) && settings_.IsOn(UpcEanComposite)) symbol.withheld = Withheld::Composite;
  }

  Segment segment_;
  const Settings& settings_;
  // Must stay declared before digitReader_, whose initialiser reads it, as members are initialised
  // in order of declaration.
  int halfDigits_;
  UpcDigitReader digitReader_;
};

}  // namespace

std::optional<Symbol> ReadUpcEan(const Segment& segment, const Settings& settings) {
  const auto readWith = [&](auto read) {
    return ReadEitherWay(segment, [&](const Segment& oriented) { return (SymbolReader(oriented, settings).*read)(); });
  };
  // EAN-13 too is read only while UPC-A is enabled.
  if (segment.count == kEan13Elements && settings.IsOn(UpcAEnable)) return readWith(&SymbolReader::ReadEan13);
  if (segment.count == kEan8Elements && settings.IsOn(Ean8Enable)) return readWith(&SymbolReader::ReadEan8);
  // No setting is tested here: UPC-E has one for each number system, and that is known only once
  // the digits are read.
  if (segment.count == kUpcEElements) return readWith(&SymbolReader::ReadUpcE);
  return std::nullopt;
}

}  // namespace kestro::fld
