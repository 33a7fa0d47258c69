/*
 * Turns the span between two quiet zones into a Telepen message. CvxDecodeTelepen has ReadValues
 * try the span forwards and then reversed; each try walks a CharacterReader over start, data,
 * check and stop, leaves the data in ctx.codewords.values and answers the format the start
 * announced. WriteMessage then writes the values as that format demands and picks the AIM
 * modifier. The reader carries its position and width threshold from one character to the next, so
 * characters must be taken in order.
 */
#include "decoders/corvexa/linear/telepen/telepen.h"

#include <bit>
#include <numeric>

#include "decoders/corvexa/core/context.h"
#include "decoders/corvexa/linear/checks.h"
#include "decoders/corvexa/linear/elements.h"

namespace kestro {
namespace {

constexpr int kCharacterBits = 8;
constexpr int kCharacterModules = 16;
constexpr int kStopElements = 11;  // the quiet zone swallows its last space, and so its last bit
constexpr int kOddParity = 0x80;
constexpr int kCheckModulus = 127;
constexpr int kModeSwitch = 0x10;  // DLE

// What a start and stop character announce.
struct Format {
  int start;
  int stop;
  bool numericFirst;
  uint8_t modifier;
  std::optional<uint8_t> modifierOnceSwitched;  // none: DLE is data
};

constexpr Format kAscii{0x5F, 0xF4, false, '0', {}};
// Shares start and stop with kAscii, so the bars cannot tell the two apart. It stays out of
// kFormats, and ReadValues answers it when the menu asks for numeric.
constexpr Format kOriginalNumeric{kAscii.start, kAscii.stop, true, '1', '2'};
constexpr Format kFormats[] = {kAscii, {0x8F, 0x70, true, '1', '2'}, {0xA7, 0x68, false, '0', '4'}};

class CharacterReader {
 public:
  // Every start character has twelve modules in its elements 1 to 10.
  CharacterReader(CvxElements symbol, int elements)
      : next_(symbol), elementsLeft_(elements), threshold_(symbol.Width(1, 10) / 6) {}

  int ElementsLeft() const { return elementsLeft_; }

  // The bits fill a byte from its top, lowest first; then the highest is replaced by their parity.
  std::optional<int> CvxTelepenChar(int bitCount) {
    const CvxElements first = next_;
    int elements = 0;
    unsigned bits = 0;
    int count = 0;
    for (bool zeroOpen = false; count < bitCount; elements += 2) {
      if (elements + 2 > elementsLeft_) return std::nullopt;
      const Bits pair = BitsOfPair(first.From(elements), zeroOpen);
      bits |= pair.value << count;
      count += pair.count;
    }
    // The last pair can overshoot: seven bits followed by 010 make ten. The reader has not moved
    // yet, so a refused character leaves its state as it was.
    if (count > bitCount) return std::nullopt;
    next_ = first.From(elements);
    elementsLeft_ -= elements;
    // A character is 16 modules, so an eighth of it is two, halfway between a narrow element of
    // one and a wide one of three. Each character sets the limit for the next, which follows a
    // gradual change of scale.
    threshold_ = first.Width(0, elements) / 8;
    // Parity is reported, not refused, because some starts and stops are listed with the top bit
    // set. A stop read as 0,1,0,1,1,1,1 gives bits 0x7A; shifted by one and cut to seven bits that
    // is 0x74, and its five ones set the top bit: 0xF4.
    return (bits << (kCharacterBits - bitCount) & ~kOddParity) | (std::popcount(bits) % 2 != 0 ? kOddParity : 0);
  }

 private:
  struct Bits {
    unsigned value;  // the first bit lowest
    int count;
  };

  // Zeros come in pairs: side by side, around a single 1, or opening and closing a run of ones.
  Bits BitsOfPair(CvxElements pair, bool& zeroOpen) const {
    const bool wideBar = CvxElementWide(pair, 0, threshold_);
    const bool wideSpace = CvxElementWide(pair, 1, threshold_);
    if (wideBar) return wideSpace ? Bits{0b010, 3} : Bits{0b00, 2};
    if (!wideSpace) return {0b1, 1};
    zeroOpen = !zeroOpen;
    return {zeroOpen ? 0b10U : 0b01U, 2};
  }

  CvxElements next_;
  int elementsLeft_;
  int threshold_;
};

// Puts the data values into the codeword store.
std::optional<Format> ReadValues(CorvexaContext& ctx, bool reversed) {
  CharacterReader reader({ctx.line.edges, ctx.linear.span, reversed}, ctx.linear.span.Elements());
  const auto start = reader.CvxTelepenChar(kCharacterBits);
  const auto format = std::ranges::find(kFormats, start.value_or(0), &Format::start);
  if (format == std::end(kFormats)) return std::nullopt;

  auto& values = ctx.codewords.values;
  values.Clear();
  while (reader.ElementsLeft() > kStopElements) {
    const auto value = reader.CvxTelepenChar(kCharacterBits);
    // A value with the top bit set had odd parity. That also catches a zero opened and never
    // closed, since the other pairs hold zeros by twos or not at all.
    if (!value || *value >= kOddParity || !values.Push(*value)) return std::nullopt;
  }
  const int sum = std::accumulate(values.begin(), values.end(), 0);
  // The sum includes the check character: 65 needs a check of 62 to reach 127. A sum of zero would
  // pass the modulus, so it is refused separately.
  if (reader.ElementsLeft() != kStopElements || sum == 0 || sum % kCheckModulus != 0) return std::nullopt;
  if (reader.CvxTelepenChar(kCharacterBits - 1) != format->stop) return std::nullopt;
  values.Pop();
  ctx.linear.reversed = reversed;
  return format->start == kAscii.start && ctx.menu.On(MenuTag::TelepenNumeric) ? kOriginalNumeric : *format;
}

void CvxTelepenNumeric(TextWriter& message, int value) {
  constexpr int kFirstSingleDigit = 17;
  constexpr int kFirstPair = 27;
  // 27 to 126 stand for 00 to 99, and 17 to 26 for a digit with an X: 30 gives "03", 20 gives
  // "3X". Other values go out unchanged.
  if (value >= kFirstPair && value < kFirstPair + 100) {
    message.PutNumber(value - kFirstPair, 2);
  } else if (value >= kFirstSingleDigit && value < kFirstPair) {
    message.PutNumber(value - kFirstSingleDigit);
    message.Put('X');
  } else {
    message.Put(value);
  }
}

// Answers the AIM modifier.
uint8_t WriteMessage(TextWriter& message, std::span<const int> values, const Format& format) {
  bool switched = false;
  for (const int value : values) {
    // Only the first DLE switches and vanishes; a later one is written like other data.
    if (value == kModeSwitch && format.modifierOnceSwitched && !switched) {
      switched = true;
    } else if (format.numericFirst != switched) {
      CvxTelepenNumeric(message, value);
    } else {
      message.Put(value);
    }
  }
  return switched ? *format.modifierOnceSwitched : format.modifier;
}

}  // namespace

bool CvxDecodeTelepen(CorvexaContext& ctx) {
  constexpr int kStartCheckAndStop = 3;
  auto format = ReadValues(ctx, false);
  if (!format) format = ReadValues(ctx, true);
  if (!format) return false;

  MxResult& result = ctx.result;
  result.Reset();
  const uint8_t modifier = WriteMessage(result.message, ctx.codewords.values, *format);
  if (!ctx.menu.Allows(result.Length(), MenuTag::TelepenMin, MenuTag::TelepenMax)) return false;
  // The check was popped from the values, so it is counted here with start and stop. The last
  // space, one module, lies outside the span: five values give 16 * 8 - 1 = 127.
  ctx.linear.modules = kCharacterModules * (ctx.codewords.values.Count() + kStartCheckAndStop) - 1;
  CvxLabelRead(result, CvxLetter::Telepen, {'B', modifier}, 1);
  return true;
}

}  // namespace kestro
