/*
 * Decodes a bit-packed GS1 field into text, and writes compressed GTINs and dates as digits.
 * DecodeField reads one Token at a time with the reader of the current mode; the token carries
 * both what to write and the mode of the next code, so one misread latch garbles what follows. The
 * mode and an identifier still due live in the caller's FieldState, which lets decoding resume
 * after a symbol separator. The Append functions do not touch that state.
 */
#include "decoders/symbology/gs1/field.h"

#include <algorithm>
#include <array>
#include <utility>

#include "decoders/symbology/linear/check_digit.h"

namespace kestro::gs1 {
namespace {

// What one code of the bit string stands for.
struct Token {
  std::array<uint8_t, 2> characters{};  // 0 where there is none
  FieldMode next;
  bool separatesSymbols = false;
};

constexpr Token Character(uint32_t character, FieldMode mode) { return {{static_cast<uint8_t>(character)}, mode}; }
constexpr Token LatchTo(FieldMode mode) { return {{}, mode}; }
constexpr Token kFnc1 = Character(ascii::kGs, FieldMode::Numeric);
constexpr Token kSymbolSeparator{{}, FieldMode::Numeric, true};

constexpr uint8_t NumericCharacter(uint32_t value) {
  // The literal is split because a hex escape takes in all hex digits after it, and A to D would
  // join \x1D. Index 10 is FNC1 as GS; 11 to 14 come only from the four-bit codes 12 to 15.
  return "0123456789\x1D"
         "ABCD"[value];
}

Token ReadNumeric(BitReader& bits) {
  constexpr int kPairBits = 7;
  if (bits.Peek(4) == 0 || bits.Remaining() < kPairBits) {
    const uint32_t code = bits.Read(4);
    return code == 0 ? LatchTo(FieldMode::Alphanumeric) : Character(NumericCharacter(code - 1), FieldMode::Numeric);
  }
  // The first four bits are not all 0, so the code is at least 8 and this cannot wrap. Code 34
  // gives 26 = 2 * 11 + 4, the digits 24.
  const uint32_t pair = bits.Read(kPairBits) - 8;
  return {{NumericCharacter(pair / 11), NumericCharacter(pair % 11)}, FieldMode::Numeric};
}

// The codes that begin with a 0 are the same in the alphanumeric and the ISO/IEC 646 mode.
Token ReadShortCode(BitReader& bits, FieldMode mode, FieldMode otherMode) {
  if (bits.Peek(3) == 0) {
    bits.Skip(3);
    return LatchTo(FieldMode::Numeric);
  }
  const uint32_t code = bits.Read(5);
  if (code == 4) return LatchTo(otherMode);
  return code == 15 ? kFnc1 : Character('0' + code - 5, mode);
}

Token ReadAlphanumeric(BitReader& bits) {
  constexpr FieldMode kMode = FieldMode::Alphanumeric;
  constexpr std::string_view kFrom32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ*,-./";
  if (bits.Peek(1) == 0) return ReadShortCode(bits, kMode, FieldMode::Iso646);
  const uint32_t index = bits.Read(6) - 32;
  return index < kFrom32.size() ? Character(kFrom32[index], kMode) : kSymbolSeparator;
}

Token ReadIso646(BitReader& bits) {
  constexpr FieldMode kMode = FieldMode::Iso646;
  constexpr std::string_view kFrom64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  constexpr std::string_view kFrom232 = "!\"%&'()*+,-./:;<=>?_ ";
  if (bits.Peek(1) == 0) return ReadShortCode(bits, kMode, FieldMode::Alphanumeric);
  if (bits.Peek(7) - 64 < kFrom64.size()) return Character(kFrom64[bits.Read(7) - 64], kMode);
  const uint32_t index = bits.Read(8) - 232;
  if (index < kFrom232.size()) return Character(kFrom232[index], kMode);
  // 253 separates symbols. 254 and 255 write GS but keep the mode, so EndsLetters does not take
  // them for an FNC1 that latches to numeric.
  return index == kFrom232.size() ? kSymbolSeparator : Character(ascii::kGs, kMode);
}

Token ReadLetterOrDigit(BitReader& bits) {
  constexpr FieldMode kMode = FieldMode::LettersAndDigits;
  const uint32_t code = bits.Read(5);
  if (code < 26) return Character('A' + code, kMode);
  // Digits take a sixth bit: 28 followed by 1 gives 2 * 2 + 1, the digit 5.
  return code == 31 ? kFnc1 : Character('0' + 2 * (code - 26) + bits.Read(1), kMode);
}

Token ReadToken(BitReader& bits, FieldMode mode) {
  // In the order of the FieldMode enumerators, whose values are the index.
  constexpr std::array kReaderByMode = {ReadNumeric, ReadAlphanumeric, ReadIso646, ReadLetterOrDigit};
  return kReaderByMode[static_cast<size_t>(mode)](bits);
}

// What fills the bits after the data once the field has latched to alphanumeric: 00100 over and over, cut off anywhere.
bool OnlyPaddingFollows(BitReader bits) {
  constexpr uint32_t kPad = 0b00100;
  constexpr int kPadBits = 5;
  while (bits.Remaining() > 0) {
    const int count = std::min(kPadBits, bits.Remaining());
    // With three bits left, the pad is shifted to 001.
    if (bits.Read(count) != kPad >> (kPadBits - count)) return false;
  }
  return true;
}

// Whether seven bits of numeric data could open an element string: every identifier that begins with 0 is 00, 01 or 02.
bool MayOpenElementString(uint32_t pairCode) {
  constexpr uint32_t kPairBias = 8;
  constexpr uint32_t kPerFirstDigit = 11;
  constexpr uint32_t kHighestSecondDigitAfterZero = 2;
  const uint32_t pair = pairCode - kPairBias;
  return pair / kPerFirstDigit != 0 || pair % kPerFirstDigit <= kHighestSecondDigitAfterZero;
}

bool EndsLetters(FieldMode mode, const Token& token) {
  const bool letters = mode == FieldMode::Alphanumeric || mode == FieldMode::Iso646;
  return letters && token.characters[0] == ascii::kGs && token.next == FieldMode::Numeric;
}

}  // namespace

void SkipNeedlessNumericLatch(BitReader& bits) {
  constexpr int kNumericLatchBits = 3;
  constexpr int kAlphanumericLatchBits = 4;
  constexpr int kPairBits = 7;
  if (bits.Remaining() < kAlphanumericLatchBits || bits.Peek(kNumericLatchBits) != 0) return;
  if (bits.Peek(kAlphanumericLatchBits) != 0) {
    // The pair is 00 to 07 here. A stray 000 before 80 (1100000) reads as 0001100, code 12, the
    // pair 04, and is skipped.
    if (bits.Remaining() >= kNumericLatchBits + kPairBits && !MayOpenElementString(bits.Peek(kPairBits))) {
      bits.Skip(kNumericLatchBits);
    }
    return;
  }
  BitReader afterLatch = bits;
  afterLatch.Skip(kAlphanumericLatchBits);
  if (!OnlyPaddingFollows(afterLatch)) bits.Skip(kNumericLatchBits);
}

void AppendDigits(TextWriter& text, uint64_t value, int count) {
  uint64_t limit = 1;
  // A count above 19 would overflow the limit.
  for (int i = 0; i < count; ++i) limit *= 10;
  text.PutNumber(value % limit, count);
}

void AppendGtin(TextWriter& text, uint64_t number) {
  text.Put("01");
  // The check digit covers the 13 digits alone, without the identifier just written.
  const size_t start = text.Size();
  AppendDigits(text, number, 13);
  text.Put(Mod10CheckDigit(text.Written().subspan(start)));
}

void AppendCompressedGtin(TextWriter& text, int firstDigit, BitReader& bits) {
  uint64_t number = firstDigit;
  // Ten bits reach 1023; the remainder keeps a group from carrying into the digits before it.
  for (int group = 0; group < 4; ++group) number = number * 1000 + bits.Read(10) % 1000;
  AppendGtin(text, number);
}

// Months are stored from 0: 9295 is 24 * 384 + 2 * 32 + 15 and gives 240315.
void AppendDate(TextWriter& text, uint32_t date) {
  constexpr uint32_t kPerMonth = 32;
  constexpr uint32_t kPerYear = 12 * kPerMonth;
  for (const uint32_t part : {date / kPerYear, date % kPerYear / kPerMonth + 1, date % kPerMonth}) {
    AppendDigits(text, part, 2);
  }
}

FieldEnd DecodeField(BitReader& bits, FieldState& state, TextWriter& text) {
  while (bits.Remaining() > 0) {
    const Token token = ReadToken(bits, state.mode);
    if (bits.Overrun()) break;  // padding is cut off wherever the symbol ends
    // Needs the mode that the token was read in, so it comes before the mode changes.
    if (EndsLetters(state.mode, token) && state.pendingAi.empty()) SkipNeedlessNumericLatch(bits);
    state.mode = token.next;
    if (token.separatesSymbols) return FieldEnd::SymbolSeparator;
    // One by one, since an identifier that is due belongs straight after its FNC1: the pair of
    // FNC1 and 7 with 21 due gives GS, 21, 7.
    for (const uint8_t character : token.characters) {
      if (character != 0) text.Put(character);
      if (character != ascii::kGs || state.pendingAi.empty()) continue;
      text.Put(std::exchange(state.pendingAi, {}));
      state.mode = FieldMode::Numeric;
    }
  }
  return FieldEnd::EndOfData;
}

void DropPaddingSeparator(TextWriter& text) {
  const ByteView written = text.Written();
  if (written.size() >= 2 && written.back() == ascii::kGs && IsDigit(written[written.size() - 2])) {
    text.Truncate(written.size() - 1);
  }
}

}  // namespace kestro::gs1
