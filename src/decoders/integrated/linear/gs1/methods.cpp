// The compressed encodation methods: those of DataBar Expanded (ISO/IEC 24724), chosen by the Expanded decoder from
// its first data character, and those of composite components (ISO/IEC 24723), chosen here by the first bits.
#include <string_view>

#include "decoders/integrated/linear/gs1/decompress.h"
#include "decoders/integrated/linear/gs1/gtin.h"
#include "decoders/symbology/gs1/field.h"

namespace kestro {
namespace {

using State = IntgGs1State;

// Reads the fixed fields of a method one after the other, and remembers whether any of them passed the end of the
// bits.
class FixedFields {
 public:
  FixedFields(const IntgBitString& bits, int32_t pos) : bits_(bits), pos_(pos) {}

  uint32_t Take(int32_t nBits) {
    if (!bits_.Fits(pos_, nBits)) fits_ = false;
    const uint32_t value = bits_.Get(pos_, nBits);
    pos_ += nBits;
    return value;
  }
  uint32_t Peek(int32_t nBits) const { return bits_.Get(pos_, nBits); }
  void Skip(int32_t nBits) { pos_ += nBits; }

  int32_t Position() const { return pos_; }
  int32_t Remaining() const { return bits_.Remaining(pos_); }
  bool Fit() const { return fits_; }

 private:
  const IntgBitString& bits_;
  int32_t pos_;
  bool fits_ = true;
};

constexpr int kGtinBits = 40;
constexpr int kDateBits = 16;

bool PutDigits(TextWriter& out, uint32_t value, int digits) {
  uint32_t limit = 1;
  for (int i = 0; i < digits; ++i) limit *= 10;
  if (value >= limit) return false;
  out.PutNumber(value, digits);
  return true;
}

// A compressed date, YYMMDD, after its identifier. A value from kNoDate up stands for no date; false when it would
// be a year of three digits.
bool PutDate(TextWriter& out, std::string_view ai, uint32_t date) {
  if (date >= gs1::kNoDate) return false;
  out.Put(ai);
  gs1::AppendDate(out, date);
  return true;
}

// "01", the indicator digit 9 of a variable measure item, its twelve digits and the check digit.
bool PutVariableMeasureItem(const IntgBitString& bits, TextWriter& out) {
  out.Put("019");
  return IntgGs1Gtin12(bits, 0, out);
}

bool GeneralFrom(const IntgBitString& bits, int32_t from, TextWriter& out, State state = State::Numeric) {
  return IntgGs1DecodeGeneral(bits, from, out, state);
}

bool AnyItem(const IntgBitString& bits, TextWriter& out) {
  FixedFields fields(bits, 0);
  const uint32_t indicator = fields.Take(4);
  if (!fields.Fit() || !bits.Fits(fields.Position(), kGtinBits)) return false;
  out.Put("01");
  if (!PutDigits(out, indicator, 1) || !IntgGs1Gtin12(bits, fields.Position(), out)) return false;
  return GeneralFrom(bits, fields.Position() + kGtinBits, out);
}

bool WeightInKilogramsOrPounds(const IntgBitString& bits, int32_t method, TextWriter& out) {
  constexpr uint32_t kThreeDecimals = 10000;  // pounds from this value on have three decimals, below it two
  if (!PutVariableMeasureItem(bits, out)) return false;
  FixedFields fields(bits, kGtinBits);
  uint32_t weight = fields.Take(15);
  if (!fields.Fit()) return false;
  if (method == IntgExpandedMethod::kKilograms) {
    out.Put("3103");
  } else if (weight < kThreeDecimals) {
    out.Put("3202");
  } else {
    out.Put("3203");
    weight -= kThreeDecimals;
  }
  return PutDigits(out, weight, 6) && GeneralFrom(bits, fields.Position(), out);
}

bool Price(const IntgBitString& bits, int32_t method, TextWriter& out) {
  if (!PutVariableMeasureItem(bits, out)) return false;
  FixedFields fields(bits, kGtinBits);
  const uint32_t decimals = fields.Take(2);
  const bool withCurrency = method == IntgExpandedMethod::kPriceWithCurrency;
  const uint32_t currency = withCurrency ? fields.Take(10) : 0;
  if (!fields.Fit()) return false;
  out.Put(withCurrency ? "393" : "392");
  out.PutNumber(decimals, 1);
  if (withCurrency && !PutDigits(out, currency, 3)) return false;
  return GeneralFrom(bits, fields.Position(), out);
}

bool WeightAndDate(const IntgBitString& bits, int32_t method, TextWriter& out) {
  constexpr uint32_t kPerDecimalPlace = 100000;
  constexpr uint32_t kDateAiByMethod = 11;  // 11, 13, 15 or 17 by bits 1 and 2 of the method
  constexpr int32_t kDateAiBits = 6;
  if (!PutVariableMeasureItem(bits, out)) return false;
  FixedFields fields(bits, kGtinBits);
  const uint32_t weight = fields.Take(20);
  const uint32_t date = fields.Take(kDateBits);
  if (!fields.Fit() || weight / kPerDecimalPlace > 9) return false;
  out.Put(method % 2 == 0 ? "310" : "320");
  out.PutNumber(weight / kPerDecimalPlace, 1);
  out.PutNumber(weight % kPerDecimalPlace, 6);
  if (date < gs1::kNoDate) {
    out.PutNumber(kDateAiByMethod + static_cast<uint32_t>(method & kDateAiBits), 2);
    gs1::AppendDate(out, date);
  }
  return GeneralFrom(bits, fields.Position(), out);
}

// Composite method "10": AI 11 or 17 with a date, or no date, then AI 10 (a batch) unless the data opens with FNC1.
constexpr uint32_t kNoDateMarker = 0b11;

// The batch opens in letters: AI 10 is written unless its field is empty.
State OpenBatchInLetters(FixedFields& fields, TextWriter& out) {
  constexpr int kLatchBits = 4;  // 0000 in the numeric set
  constexpr int kShortBits = 5;
  constexpr uint32_t kShortFnc1 = 15;
  constexpr uint32_t kIsoLatch = 4;
  fields.Skip(kLatchBits);
  State state = State::Alphanumeric;
  if (fields.Peek(kShortBits) == kIsoLatch) {
    fields.Skip(kShortBits);
    state = State::Iso646;
  }
  if (fields.Peek(kShortBits) == kShortFnc1) {
    fields.Skip(kShortBits);
    return State::Numeric;
  }
  out.Put("10");
  return state;
}

bool BatchAndDate(const IntgBitString& bits, TextWriter& out) {
  constexpr int32_t kMethodBits = 2;
  constexpr int32_t kPairBits = 7;
  constexpr uint32_t kFirstFnc1Pair = 118;  // a pair whose first half is FNC1: the batch is empty
  constexpr uint32_t kFirstDigitPair = 8;   // below it the numeric set latches to alphanumeric
  if (bits.Size() < 2 * kMethodBits) return false;
  FixedFields fields(bits, kMethodBits);
  if (fields.Peek(2) == kNoDateMarker) {
    fields.Skip(2);
  } else {
    const uint32_t date = fields.Take(kDateBits);
    const bool expiry = fields.Take(1) != 0;
    if (!fields.Fit() || !PutDate(out, expiry ? "17" : "11", date)) return false;
  }
  State state = State::Numeric;
  if (fields.Remaining() >= kPairBits) {
    const uint32_t pair = fields.Peek(kPairBits);
    if (pair >= kFirstFnc1Pair) {
      out.PutNumber(pair - kFirstFnc1Pair, 1);
      fields.Skip(kPairBits);
    } else if (pair >= kFirstDigitPair) {
      out.Put("10");
    } else {
      state = OpenBatchInLetters(fields, out);
    }
  }
  return GeneralFrom(bits, fields.Position(), out, state);
}

// Composite method "11": AI 90 opening with a number and a letter, optionally followed by AI 21 or AI 8004, whose
// identifier the symbol leaves out.
constexpr std::string_view kNinetyLetters = "BDHIJKLNPQRSTVWZ";

bool NinetyFieldEnded(const TextWriter& out) {
  const ByteView text = out.Written();
  if (text.empty()) return false;
  return text.back() == ascii::kGs || text.back() == '^' || (text.size() >= 2 && text[text.size() - 2] == ascii::kGs);
}

bool Ninety(const IntgBitString& bits, TextWriter& out) {
  constexpr int32_t kMethodBits = 2;
  constexpr uint32_t kLongNumber = 31;
  constexpr uint32_t kLastNumber = 999;
  constexpr uint32_t kLetters = 26;
  FixedFields fields(bits, kMethodBits);
  State state = State::Alphanumeric;
  if (fields.Take(1) != 0) state = fields.Take(1) == 0 ? State::Numeric : State::UpperCase;
  std::string_view follower;
  if (fields.Take(1) != 0) follower = fields.Take(1) == 0 ? "21" : "8004";
  uint32_t number = fields.Take(5);
  uint8_t letter = 0;
  if (number < kLongNumber) {
    letter = kNinetyLetters[fields.Take(4)];
  } else {
    number = fields.Take(10);
    const uint32_t index = fields.Take(5);
    if (number > kLastNumber || index >= kLetters) return false;
    letter = static_cast<uint8_t>('A' + index);
  }
  if (!fields.Fit()) return false;
  out.Put("90");
  if (number > 0) out.PutNumber(number);
  out.Put(letter);

  int32_t pos = fields.Position();
  do {
    switch (state) {
      case State::Numeric:
        state = IntgGs1Numeric(bits, pos, out);
        break;
      case State::Alphanumeric:
        state = IntgGs1Alphanumeric(bits, pos, out);
        break;
      case State::Iso646:
        state = IntgGs1Iso646(bits, pos, out);
        break;
      default:
        state = IntgGs1UpperCase(bits, pos, out);
        break;
    }
    if (state == State::Error) return false;
  } while (state != State::End && !NinetyFieldEnded(out));

  // A numeric pair may hold the closing FNC1 and the first digit of the next field.
  uint8_t carried = 0;
  const ByteView text = out.Written();
  if (text.size() >= 2 && text[text.size() - 2] == ascii::kGs) {
    carried = text.back();
    out.Truncate(out.Size() - 1);
  }
  out.Put(follower);
  if (carried != 0) out.Put(carried);
  return GeneralFrom(bits, pos, out, state);
}

}  // namespace

bool IntgGs1Gtin12(const IntgBitString& bits, int32_t pos, TextWriter& out) {
  constexpr int32_t kGroupBits = 10;
  constexpr uint32_t kLastGroup = 999;
  if (out.Empty() || !bits.Fits(pos, kGtinBits)) return false;
  const size_t first = out.Size() - 1;
  for (int32_t at = pos; at < pos + kGtinBits; at += kGroupBits) {
    const uint32_t group = bits.Get(at, kGroupBits);
    if (group > kLastGroup) return false;
    out.PutNumber(group, 3);
  }
  if (out.Overflowed()) return false;
  out.Put(IntgGtinCheckDigit(out.Written().subspan(first, kIntgGtinDigits)));
  return true;
}

bool IntgDecodeGs1Bits(std::span<const uint16_t> words, int32_t nBits, int32_t method, TextWriter& out) {
  using namespace IntgExpandedMethod;
  const IntgBitString bits(words, nBits);
  switch (method) {
    case kGeneral:
      return GeneralFrom(bits, 0, out);
    case kAnyItem:
      return AnyItem(bits, out);
    case kKilograms:
    case kPounds:
      return WeightInKilogramsOrPounds(bits, method, out);
    case kPrice:
    case kPriceWithCurrency:
      return Price(bits, method, out);
    default:
      if (method >= kFirstWeightAndDate && method <= kLastWeightAndDate) return WeightAndDate(bits, method, out);
      return false;
  }
}

bool IntgDecodeCompositeBits(std::span<const uint16_t> words, int32_t nBits, TextWriter& out) {
  const IntgBitString bits(words, nBits);
  if (bits.Get(0, 1) == 0) return GeneralFrom(bits, 1, out);
  if (bits.Get(1, 1) == 0) return BatchAndDate(bits, out);
  return Ninety(bits, out);
}

}  // namespace kestro
