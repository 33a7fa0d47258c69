/*
 * Decodes a Plessey span into hexadecimal digits. Start and stop fix the direction, then the
 * characters between them go into the codeword store, where the cyclic check covers data and check
 * characters together. The result is touched only once that check has passed, so a refused symbol
 * leaves it as it was.
 */
#include "decoders/corvexa/linear/plessey/plessey.h"

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/two_widths.h"
#include "decoders/symbology/linear/pattern.h"

namespace kestro {
namespace {

constexpr int kCharacterElements = 8;
constexpr int kCharacterBits = 4;
constexpr int kCheckCharacters = 2;
constexpr int kStart = 11;
constexpr int kStop = 3;  // printed backwards, behind a termination bar

// Plessey prints the lowest bit first, so the pulse bits 1101 become 1011, the start value 11.
int CvxPlesseyChar(CvxElements character) {
  return static_cast<int>(ReversedBits(CvxPulseWidthBits(character), kCharacterBits));
}

bool HasStartAndStop(CvxElements symbol, int elements) {
  return CvxPlesseyChar(symbol) == kStart && CvxPlesseyChar(symbol.Mirrored(elements)) == kStop;
}

// Each data bit, from the last one back, stands for the next power of x modulo the generator polynomial.
bool EndsWithCyclicCheck(std::span<const int> values) {
  // Bit 7 stands for x^0, so 0x97 is x^8 reduced, the power of the last data bit. A shift right
  // multiplies by x: 0x97 becomes 0x4B, and the bit shifted out folds back as 0x97, giving 0xDC. A
  // lone data value 8 thus needs the check values 7 and 9.
  constexpr unsigned kPolynomial = 0x97;
  const size_t dataCount = values.size() - kCheckCharacters;
  unsigned remainder = values[dataCount] | values[dataCount + 1] << kCharacterBits;
  unsigned power = kPolynomial;
  for (size_t index = dataCount; index-- > 0;) {
    // Bit 3 is printed last in its character, so it comes first on the way back.
    for (int bit = kCharacterBits - 1; bit >= 0; --bit) {
      if (values[index] >> bit & 1) remainder ^= power;
      power = power >> 1 ^ (power & 1 ? kPolynomial : 0);
    }
  }
  return remainder == 0;
}

}  // namespace

bool CvxDecodePlessey(CorvexaContext& ctx) {
  using enum MenuTag;
  const CvxSpan span = ctx.linear.span;
  const int characters = span.Elements() / kCharacterElements;
  const int dataCount = characters - 2 - kCheckCharacters;
  if (dataCount < 1 || !ctx.menu.Allows(dataCount, PlesseyMin, PlesseyMax)) return false;
  const bool reversed = !HasStartAndStop({ctx.line.edges, span.start}, span.Elements());
  const CvxElements symbol(ctx.line.edges, span, reversed);
  if (reversed && !HasStartAndStop(symbol, span.Elements())) return false;
  // Backwards, the eight stop elements and the termination bar stand before the last check
  // character.
  const int firstEntry = span.start + (reversed ? kCharacterElements + 1 : 0);
  if (!CvxCharWidthsAgree(ctx, firstEntry, kCharacterElements, characters - 1)) return false;

  auto& values = ctx.codewords.values;
  values.Clear();
  for (int index = 1; index < characters - 1; ++index) {
    if (!values.Push(CvxPlesseyChar(symbol.From(index * kCharacterElements)))) return false;
  }
  if (!EndsWithCyclicCheck(values)) return false;

  MxResult& result = ctx.result;
  result.Reset();
  // The four bits are a hexadecimal digit.
  for (const int value : values) result.message.Put("0123456789ABCDEF"[value]);
  if (!ctx.menu.On(PlesseySendCheck)) CvxDropLast(result.message, kCheckCharacters);
  ctx.linear.reversed = reversed;
  ctx.linear.modules = 12 * characters + 6;
  CvxLabelRead(result, CvxLetter::Plessey, {'P', '0'}, result.Length() > 7 ? 2 : 4);
  return true;
}

}  // namespace kestro
