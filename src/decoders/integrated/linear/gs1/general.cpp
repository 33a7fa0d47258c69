// The general-purpose field: a numeric set of digit pairs, an alphanumeric and an ISO/IEC 646 set, and the upper-case
// set that composite method "11" opens its AI 90 with (ISO/IEC 24724, ISO/IEC 24723).
#include <array>
#include <optional>
#include <string_view>

#include "decoders/integrated/linear/gs1/decompress.h"

namespace kestro {
namespace {

using State = IntgGs1State;

constexpr uint8_t kFnc1 = ascii::kGs;  // an FNC1 in the data ends a field of variable length

constexpr int kNumericLatchBits = 3;  // 000 in the alphanumeric and ISO/IEC 646 sets
constexpr int kShortCodeBits = 5;
constexpr uint32_t kShortLatch = 4;  // 00100: to the other of the two letter sets
constexpr uint32_t kShortFirstDigit = 5;
constexpr uint32_t kShortLastDigit = 14;
constexpr uint32_t kShortFnc1 = 15;

bool IsShortDigit(uint32_t code) { return code >= kShortFirstDigit && code <= kShortLastDigit; }
uint8_t ShortDigit(uint32_t code) { return static_cast<uint8_t>('0' + code - kShortFirstDigit); }

// The codes that the alphanumeric and the ISO/IEC 646 set share; nothing when the code is none of them.
std::optional<State> ShortCode(const IntgBitString& bits, int32_t& pos, TextWriter& out, State self, State other) {
  if (bits.Get(pos, kNumericLatchBits) == 0) {
    pos += kNumericLatchBits;
    return State::Numeric;
  }
  const uint32_t code = bits.Get(pos, kShortCodeBits);
  if (code == kShortLatch) {
    pos += kShortCodeBits;
    return other;
  }
  if (IsShortDigit(code)) {
    pos += kShortCodeBits;
    out.Put(ShortDigit(code));
    return self;
  }
  if (code == kShortFnc1) {
    pos += kShortCodeBits;
    out.Put(kFnc1);
    return State::Numeric;
  }
  return std::nullopt;
}

// A last digit in the few bits that remain; whatever else they hold is padding.
State LastShortDigit(const IntgBitString& bits, int32_t& pos, TextWriter& out) {
  const uint32_t code = bits.Get(pos, kShortCodeBits);
  pos += kShortCodeBits;
  if (IsShortDigit(code)) out.Put(ShortDigit(code));
  return State::End;
}

// The caret closes the letters and goes back to digits.
constexpr uint8_t kCaret = '^';
State PutLetter(TextWriter& out, uint8_t letter, State self) {
  out.Put(letter);
  return letter == kCaret ? State::Numeric : self;
}

using Step = State (*)(const IntgBitString&, int32_t&, TextWriter&);

Step StepOf(State state) {
  switch (state) {
    case State::Numeric:
      return IntgGs1Numeric;
    case State::Alphanumeric:
      return IntgGs1Alphanumeric;
    case State::Iso646:
      return IntgGs1Iso646;
    case State::UpperCase:
      return IntgGs1UpperCase;
    default:
      return nullptr;
  }
}

}  // namespace

IntgGs1State IntgGs1Numeric(const IntgBitString& bits, int32_t& pos, TextWriter& out) {
  constexpr int kPairBits = 7;
  constexpr int kDigitBits = 4;  // a last single digit, or 0000: the latch to alphanumeric
  constexpr uint32_t kPairOffset = 8;
  constexpr uint32_t kPairBase = 11;  // each of the two is a digit or 10, FNC1
  constexpr uint32_t kLastDigitLimit = 10;
  const int32_t remaining = bits.Remaining(pos);
  if (remaining < kDigitBits) return State::End;
  if (remaining < kPairBits) {
    const uint32_t digit = bits.Get(pos, kDigitBits);
    pos += kDigitBits;
    if (digit == 0) return State::End;
    if (digit > kLastDigitLimit) return State::Error;
    out.Put(static_cast<uint8_t>('0' + digit - 1));
    return State::End;
  }
  if (bits.Get(pos, kDigitBits) == 0) {
    pos += kDigitBits;
    return State::Alphanumeric;
  }
  const uint32_t pair = bits.Get(pos, kPairBits) - kPairOffset;
  pos += kPairBits;
  for (const uint32_t digit : {pair / kPairBase, pair % kPairBase}) {
    out.Put(digit == kPairBase - 1 ? kFnc1 : static_cast<uint8_t>('0' + digit));
  }
  return State::Numeric;
}

IntgGs1State IntgGs1Alphanumeric(const IntgBitString& bits, int32_t& pos, TextWriter& out) {
  constexpr int kLongBits = 6;
  constexpr uint32_t kFirstLetter = 32;
  constexpr std::string_view kFromFirstLetter = "ABCDEFGHIJKLMNOPQRSTUVWXYZ*,-./^";
  const int32_t remaining = bits.Remaining(pos);
  if (remaining < kShortCodeBits) return State::End;
  if (remaining == kShortCodeBits) return LastShortDigit(bits, pos, out);
  if (auto next = ShortCode(bits, pos, out, State::Alphanumeric, State::Iso646)) return *next;
  const uint32_t code = bits.Get(pos, kLongBits);
  pos += kLongBits;
  return PutLetter(out, kFromFirstLetter[code - kFirstLetter], State::Alphanumeric);
}

IntgGs1State IntgGs1Iso646(const IntgBitString& bits, int32_t& pos, TextWriter& out) {
  constexpr int kLetterBits = 7;
  constexpr int kOtherBits = 8;
  constexpr uint32_t kFirstLetter = 64;
  constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  constexpr uint32_t kFirstOther = 232;
  constexpr std::string_view kOthers = "!\"%&'()*+,-./:;<=>?_ ^";  // the caret, 253, closes the letters
  const int32_t remaining = bits.Remaining(pos);
  if (remaining < kShortCodeBits) return State::End;
  if (remaining < kLetterBits) return LastShortDigit(bits, pos, out);
  if (remaining == kLetterBits) {
    const uint32_t code = bits.Get(pos, kLetterBits);
    if (code < kFirstLetter) return LastShortDigit(bits, pos, out);
    pos += kLetterBits;
    if (code - kFirstLetter < kLetters.size()) out.Put(kLetters[code - kFirstLetter]);
    return State::End;
  }
  if (auto next = ShortCode(bits, pos, out, State::Iso646, State::Alphanumeric)) return *next;
  if (const uint32_t letter = bits.Get(pos, kLetterBits) - kFirstLetter; letter < kLetters.size()) {
    pos += kLetterBits;
    out.Put(kLetters[letter]);
    return State::Iso646;
  }
  const uint32_t other = bits.Get(pos, kOtherBits) - kFirstOther;
  pos += kOtherBits;
  if (other >= kOthers.size()) return State::Error;  // 254 and 255 are not assigned
  return PutLetter(out, kOthers[other], State::Iso646);
}

IntgGs1State IntgGs1UpperCase(const IntgBitString& bits, int32_t& pos, TextWriter& out) {
  constexpr int kCodeBits = 6;
  constexpr int kLetterBits = 5;
  constexpr uint32_t kFirstDigit = 52;
  constexpr uint32_t kFirstFnc1 = 62;
  if (bits.Remaining(pos) < kLetterBits) return State::End;
  const uint32_t code = bits.Get(pos, kCodeBits);
  if (code < kFirstDigit) {
    pos += kLetterBits;
    out.Put(static_cast<uint8_t>('A' + (code >> 1)));
    return State::UpperCase;
  }
  if (code < kFirstFnc1) {
    pos += kCodeBits;
    out.Put(static_cast<uint8_t>('0' + code - kFirstDigit));
    return State::UpperCase;
  }
  pos += kLetterBits;
  out.Put(kFnc1);
  return State::Numeric;
}

bool IntgGs1DecodeGeneral(const IntgBitString& bits, int32_t from, TextWriter& out, IntgGs1State state) {
  int32_t pos = from;
  while (const Step step = StepOf(state)) state = step(bits, pos, out);
  if (state == State::Error || out.Overflowed()) return false;
  // The data is made up to whole symbol characters with FNC1 or padding; a closing FNC1 is no data.
  if (!out.Empty() && out.Written().back() == kFnc1) out.Truncate(out.Size() - 1);
  return true;
}

}  // namespace kestro
