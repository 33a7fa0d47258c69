#include "decoders/qvo/linear/symbologies/gs1_fields.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/bit_reader.h"
#include "decoders/qvo/linear/core/element_reader.h"
#include "decoders/symbology/gs1/field.h"
#include "decoders/symbology/linear/check_digit.h"

namespace kestro::qvo {

namespace {

constexpr uint8_t kGs = 29;  // stands for FNC1 between element strings
constexpr uint8_t kSeparatorMark = '^';

// The codes of the general-purpose field (ISO/IEC 24724): their values and lengths in bits.
constexpr int kLatchBits = 3;         // 000: to numeric
constexpr int kShortCodeBits = 5;     // a digit, FNC1, or 00100: the latch between the two character states
constexpr int kAlphanumericBits = 6;  // a letter or punctuation of the alphanumeric state
constexpr int kLetterBits = 7;        // a letter of the ISO/IEC 646 state
constexpr int kIso646Bits = 8;        // punctuation of the ISO/IEC 646 state
constexpr int kPairBits = 7;
constexpr int kLastDigitBits = 4;
constexpr uint32_t kShortLatch = 4;  // 00100
constexpr uint32_t kShortFnc1 = 15;
constexpr uint32_t kFirstShortDigit = 5;
constexpr uint32_t kLongCodes = 16;  // short codes begin with a 0
constexpr uint32_t kPairBias = 8;
constexpr uint32_t kPerPairDigit = 11;  // ten digits and FNC1
constexpr uint32_t kPairFnc1 = 10;

constexpr std::string_view kAlphanumericFrom32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ*,-./";
constexpr uint32_t kAlphanumericSeparator = 63;
constexpr uint32_t kUpperLettersFrom = 64, kLowerLettersFrom = 90, kLettersEnd = 116;
constexpr uint32_t kIso646PunctuationFrom = 232;
constexpr std::string_view kIso646Punctuation = "!\"%&'()*+,-./:;<=>?_ ";
constexpr uint32_t kIso646Separator = 253;

uint32_t Left(uint32_t endBit, uint32_t pos) { return pos < endBit ? endBit - pos : 0; }

uint32_t Read(std::span<const uint16_t> bits, uint32_t pos, int count) {
  return QvoReadBits(bits, int32_t(pos), count);
}

uint8_t PairCharacter(uint32_t value) { return value == kPairFnc1 ? kGs : uint8_t('0' + value); }

// The bits of a needless latch to numeric that some label printers write behind an FNC1 ending letters, at pos. The
// rule reads bytes; the words hold the same bits in the same order, high byte first.
uint32_t NeedlessLatchBits(std::span<const uint16_t> words, uint32_t pos, uint32_t endBit) {
  std::array<uint8_t, 2 * kQvoBitFieldWords> bytes{};
  const size_t count = std::min(words.size(), size_t(kQvoBitFieldWords));
  for (size_t i = 0; i < count; ++i) {
    bytes[2 * i] = uint8_t(words[i] >> 8);
    bytes[2 * i + 1] = uint8_t(words[i]);
  }
  BitReader reader(bytes, int(std::min<uint32_t>(endBit, uint32_t(count * 16))));
  reader.Skip(int(pos));
  gs1::SkipNeedlessNumericLatch(reader);
  return uint32_t(reader.Position()) - pos;
}

// The codes that open with a 0 are shared by both character states: the latch to numeric, the latch to the other
// state, the digits and FNC1. Nothing when even the shortest does not fit.
std::optional<QvoGpState> ShortCode(std::span<const uint16_t> bits, uint32_t endBit, uint32_t& pos, TextWriter& out,
                                    QvoGpState state, QvoGpState other) {
  const uint32_t r = Left(endBit, pos);
  if (r >= kLatchBits && Read(bits, pos, kLatchBits) == 0) {
    pos += kLatchBits;
    return QvoGpState::Numeric;
  }
  if (r < kShortCodeBits) return QvoGpState::End;
  const uint32_t v = Read(bits, pos, kShortCodeBits);
  if (v >= kLongCodes) return std::nullopt;
  pos += kShortCodeBits;
  if (v == kShortLatch) return other;
  if (v == kShortFnc1) {
    out.Put(kGs);
    pos += NeedlessLatchBits(bits, pos, endBit);
    return QvoGpState::Numeric;
  }
  out.Put(uint8_t('0' + v - kFirstShortDigit));
  return state;
}

}  // namespace

bool QvoPutBitField(std::span<uint16_t> words, uint32_t bitPos, int nBits, uint32_t value) {
  constexpr int kMostBits = 16;
  if (bitPos > kQvoLastBitField || nBits > kMostBits || nBits < 0) return false;
  if ((bitPos + uint32_t(nBits) + 15) / 16 > words.size()) return false;
  for (int i = 0; i < nBits; ++i) {
    const uint32_t bit = bitPos + uint32_t(i);
    const uint16_t mask = uint16_t(0x8000u >> (bit % 16));
    uint16_t& word = words[bit / 16];
    word = (value >> (nBits - 1 - i)) & 1 ? uint16_t(word | mask) : uint16_t(word & ~mask);
  }
  return true;
}

QvoGpState QvoGpNumericStep(std::span<const uint16_t> bits, uint32_t endBit, uint32_t& pos, TextWriter& out) {
  const uint32_t r = Left(endBit, pos);
  if (r < kLastDigitBits) return QvoGpState::End;
  if (r < kPairBits) {
    // A last digit alone: 1 to 10 are the digits (11 and above keep the character that follows them in ASCII).
    const uint32_t v = Read(bits, pos, kLastDigitBits);
    if (v != 0) out.Put(uint8_t('0' - 1 + v));
    return QvoGpState::End;
  }
  const uint32_t v = Read(bits, pos, kPairBits);
  if (v < kPairBias) {
    pos += kLastDigitBits;
    return QvoGpState::Alphanumeric;
  }
  const uint32_t first = (v - kPairBias) / kPerPairDigit, second = (v - kPairBias) % kPerPairDigit;
  if (first > kPairFnc1) return QvoGpState::Error;
  out.Put(PairCharacter(first));
  out.Put(PairCharacter(second));
  pos += kPairBits;
  return QvoGpState::Numeric;
}

QvoGpState QvoGpAlphanumericStep(std::span<const uint16_t> bits, uint32_t endBit, uint32_t& pos, TextWriter& out) {
  if (auto next = ShortCode(bits, endBit, pos, out, QvoGpState::Alphanumeric, QvoGpState::Iso646)) return *next;
  if (Left(endBit, pos) < kAlphanumericBits) return QvoGpState::End;
  const uint32_t v = Read(bits, pos, kAlphanumericBits);
  pos += kAlphanumericBits;
  if (v == kAlphanumericSeparator) {
    out.Put(kSeparatorMark);
    return QvoGpState::Numeric;
  }
  out.Put(uint8_t(kAlphanumericFrom32[v - 32]));
  return QvoGpState::Alphanumeric;
}

QvoGpState QvoGpIso646Step(std::span<const uint16_t> bits, uint32_t endBit, uint32_t& pos, TextWriter& out) {
  if (auto next = ShortCode(bits, endBit, pos, out, QvoGpState::Iso646, QvoGpState::Alphanumeric)) return *next;
  const uint32_t r = Left(endBit, pos);
  if (r < kLetterBits) return QvoGpState::End;
  const uint32_t letter = Read(bits, pos, kLetterBits);
  if (letter < kLettersEnd) {
    pos += kLetterBits;
    out.Put(uint8_t(letter < kLowerLettersFrom ? 'A' + letter - kUpperLettersFrom : 'a' + letter - kLowerLettersFrom));
    return QvoGpState::Iso646;
  }
  if (r < kIso646Bits) return QvoGpState::End;
  const uint32_t v = Read(bits, pos, kIso646Bits);
  pos += kIso646Bits;
  if (v == kIso646Separator) {
    out.Put(kSeparatorMark);
    return QvoGpState::Numeric;
  }
  if (v - kIso646PunctuationFrom >= kIso646Punctuation.size()) return QvoGpState::Error;
  out.Put(uint8_t(kIso646Punctuation[v - kIso646PunctuationFrom]));
  return QvoGpState::Iso646;
}

bool QvoGpDecode(std::span<const uint16_t> bits, uint32_t startBit, uint32_t endBit, TextWriter& out,
                 QvoGpState state) {
  uint32_t pos = startBit;
  const size_t start = out.Size();
  while (state != QvoGpState::End) {
    switch (state) {
      case QvoGpState::Numeric:
        state = QvoGpNumericStep(bits, endBit, pos, out);
        break;
      case QvoGpState::Alphanumeric:
        state = QvoGpAlphanumericStep(bits, endBit, pos, out);
        break;
      case QvoGpState::Iso646:
        state = QvoGpIso646Step(bits, endBit, pos, out);
        break;
      default:
        return false;
    }
  }
  if (out.Size() > start && out.Written().back() == kGs) out.Truncate(out.Size() - 1);
  return !out.Overflowed();
}

bool QvoReadGtinDigits(std::span<const uint16_t> bits, uint32_t bitPos, TextWriter& out) {
  constexpr int kGroups = 4, kGroupBits = 10;
  constexpr uint32_t kGroupLimit = 1000;
  constexpr int kGtinDigits = 13;
  for (int g = 0; g < kGroups; ++g)
    if (Read(bits, bitPos + uint32_t(g * kGroupBits), kGroupBits) >= kGroupLimit) return false;
  for (int g = 0; g < kGroups; ++g) out.PutNumber(Read(bits, bitPos + uint32_t(g * kGroupBits), kGroupBits), 3);
  if (out.Overflowed() || out.Size() < size_t(kGtinDigits)) return false;
  out.Put(Mod10CheckDigit(out.Written().last(kGtinDigits)));
  return !out.Overflowed();
}

void QvoGtinAppendCheck(std::span<uint8_t> text) {
  constexpr size_t kDigits = 13;
  if (text.size() <= kDigits) return;
  text[kDigits] = Mod10CheckDigit(text.first(kDigits));
}

uint8_t QvoGtinCheckDigit(std::span<const uint8_t, 13> digits) {
  uint32_t sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) sum += digits[i] * (i % 2 == 0 ? 3u : 1u);
  return uint8_t((10 - sum % 10) % 10);
}

namespace {

// What the compressed header of an Expanded method writes; the general-purpose data follow from `dataFrom`.
class ExpandedHeader {
 public:
  ExpandedHeader(std::span<const uint16_t> bits, TextWriter& out) : bits_(bits), out_(out) {}

  // "01" and a GTIN with the indicator digit 9 from the twelve digits at bit 0.
  bool VariableMeasureGtin() {
    out_.Put("019");
    return QvoReadGtinDigits(bits_, 0, out_);
  }

  bool AnyGtin() {
    constexpr int kIndicatorBits = 4;
    constexpr uint32_t kIndicatorLimit = 10;
    const uint32_t indicator = Read(bits_, 0, kIndicatorBits);
    if (indicator >= kIndicatorLimit) return false;
    out_.Put("01");
    out_.PutNumber(indicator, 1);
    return QvoReadGtinDigits(bits_, kIndicatorBits, out_);
  }

  void Weight(uint32_t ai, uint32_t value) {
    out_.PutNumber(ai, 4);
    out_.PutNumber(value, 6);
  }

  bool Kilograms() {
    if (!VariableMeasureGtin()) return false;
    Weight(3103, Read(bits_, kMeasureAt, kShortWeightBits));
    return true;
  }

  bool Pounds() {
    constexpr uint32_t kHundredths = 10000;  // below: 3202, in hundredths of a pound; above: 3203, in thousandths
    if (!VariableMeasureGtin()) return false;
    const uint32_t w = Read(bits_, kMeasureAt, kShortWeightBits);
    if (w < kHundredths)
      Weight(3202, w);
    else
      Weight(3203, w - kHundredths);
    return true;
  }

  bool Price(bool withCurrency) {
    constexpr int kDecimalsBits = 2, kCurrencyBits = 10;
    constexpr uint32_t kCurrencyLimit = 1000;
    if (!VariableMeasureGtin()) return false;
    out_.PutNumber((withCurrency ? 3930 : 3920) + Read(bits_, kMeasureAt, kDecimalsBits), 4);
    if (!withCurrency) return true;
    const uint32_t currency = Read(bits_, kMeasureAt + kDecimalsBits, kCurrencyBits);
    if (currency >= kCurrencyLimit) return false;  // an ISO 4217 number has three digits
    out_.PutNumber(currency, 3);
    return true;
  }

  bool WeightAndDate(uint32_t method) {
    constexpr int kHighBits = 4, kLowBits = 16, kDateBits = 16;
    constexpr uint32_t kDecimalsFactor = 100000;  // the decimal-point digit of the identifier, then five digits
    constexpr uint32_t kDecimalsLimit = 10;
    constexpr uint32_t kNoDate = 38400;
    constexpr uint32_t kFirstMethod = 56;
    constexpr uint32_t kDateAis[] = {11, 13, 15, 17};  // production, packaging, best before, expiry
    if (!VariableMeasureGtin()) return false;
    const uint32_t w = Read(bits_, kMeasureAt, kHighBits) << kLowBits | Read(bits_, kMeasureAt + kHighBits, kLowBits);
    if (w / kDecimalsFactor >= kDecimalsLimit) return false;
    Weight((method % 2 == 0 ? 3100 : 3200) + w / kDecimalsFactor, w % kDecimalsFactor);
    const uint32_t date = Read(bits_, kMeasureAt + kHighBits + kLowBits, kDateBits);
    if (date < kNoDate) {
      out_.PutNumber(kDateAis[(method - kFirstMethod) / 2], 2);
      PutDate(date);
    }
    return true;
  }

  void PutDate(uint32_t date) {
    out_.PutNumber(date / kPerYear, 2);
    out_.PutNumber(date % kPerYear / kPerMonth + 1, 2);
    out_.PutNumber(date % kPerMonth, 2);
  }

  static constexpr uint32_t kMeasureAt = 40;  // behind the twelve GTIN digits
  static constexpr int kShortWeightBits = 15;
  static constexpr uint32_t kPerMonth = 32, kPerYear = 12 * kPerMonth;

 private:
  std::span<const uint16_t> bits_;
  TextWriter& out_;
};

struct ExpandedMethod {
  uint32_t first, last;  // the methods' values
  uint32_t dataFrom;
};
namespace method {
constexpr uint32_t kGeneral = 0, kAnyGtin = 1, kKilograms = 4, kPounds = 5, kPrice = 12, kPriceWithCurrency = 13;
constexpr uint32_t kWeightAndDateFirst = 56, kWeightAndDateLast = 63;
}  // namespace method

}  // namespace

bool QvoDataBarExpandedFields(std::span<const uint16_t> bits, uint32_t nBits, uint32_t methodValue, TextWriter& out) {
  ExpandedHeader header(bits, out);
  bool ok = true;
  uint32_t dataFrom = 0;
  switch (methodValue) {
    case method::kGeneral:  // the general-purpose data follow at once
      break;
    case method::kAnyGtin:
      ok = header.AnyGtin();
      dataFrom = 44;
      break;
    case method::kKilograms:
      ok = header.Kilograms();
      dataFrom = 55;
      break;
    case method::kPounds:
      ok = header.Pounds();
      dataFrom = 55;
      break;
    case method::kPrice:
      ok = header.Price(false);
      dataFrom = 42;
      break;
    case method::kPriceWithCurrency:
      ok = header.Price(true);
      dataFrom = 52;
      break;
    default:
      if (methodValue >= method::kWeightAndDateFirst && methodValue <= method::kWeightAndDateLast) {
        ok = header.WeightAndDate(methodValue);
        dataFrom = 76;
      }
      break;
  }
  if (!ok || out.Overflowed()) return false;
  return QvoGpDecode(bits, dataFrom, nBits, out, QvoGpState::Numeric);
}

// The composite component.

uint32_t QvoCompositeGetBits(std::span<const uint8_t> bytes, uint32_t bitPos, int nBits) {
  uint32_t value = 0;
  for (int i = 0; i < nBits; ++i) {
    const uint32_t bit = bitPos + uint32_t(i);
    const uint32_t b = bit / 8 < bytes.size() ? (bytes[bit / 8] >> (7 - bit % 8)) & 1 : 0;
    value = value << 1 | b;
  }
  return value;
}

uint32_t QvoCompositeLastDigit(std::span<const uint8_t> bytes, uint32_t bitPos, int remaining, bool& ok) {
  ok = false;
  if (remaining < kLastDigitBits) return 0;
  const uint32_t v = QvoCompositeGetBits(bytes, bitPos, kLastDigitBits);
  if (v == 0) return 0;
  ok = true;
  return v - 1;
}

namespace {

// The element string of a 2D component, code by code. FNC1 and the symbol separator go through one place, which also
// drops an empty batch number and writes the identifier the symbol leaves out.
class CompositeReader {
 public:
  enum class Mode : uint8_t { Numeric, Alphanumeric, Iso646, Upper, End };

  CompositeReader(std::span<const uint8_t> bits, uint32_t nBits, std::span<uint8_t> out)
      : bits_(bits), nBits_(nBits), out_(out) {}

  uint32_t Decode() {
    Mode mode = Header();
    while (mode != Mode::End && pos_ < nBits_) mode = Step(mode);
    if (!out_.Empty() && out_.Written().back() == kGs) out_.Truncate(out_.Size() - 1);
    return uint32_t(out_.Size());
  }

 private:
  static constexpr int kDateBits = 16;
  static constexpr uint32_t kPerMonth = 32, kPerYear = 12 * kPerMonth;
  static constexpr int kNumberBits = 5, kLongNumberBits = 10, kIdLetterBits = 4, kLongIdLetterBits = 5;
  static constexpr uint32_t kLongNumber = 31;
  static constexpr std::string_view kDataIdentifierLetters = "BDHIJKLNPQRSTVWZ";

  uint32_t Left() const { return pos_ < nBits_ ? nBits_ - pos_ : 0; }
  uint32_t Get(int n) const { return QvoCompositeGetBits(bits_, pos_, n); }
  uint32_t Take(int n) {
    const uint32_t v = Get(n);
    pos_ += uint32_t(n);
    return v;
  }

  Mode Header() {
    constexpr int kMethodBits = 2;
    if (nBits_ == 0) return Mode::End;
    if (Get(1) == 0) {
      pos_ = 1;
      return Mode::Numeric;
    }
    const uint32_t method = Take(kMethodBits);
    return method == 0b10 ? BatchHeader() : DataIdentifierHeader();
  }

  // 10: a batch number, after a date or alone.
  Mode BatchHeader() {
    constexpr uint32_t kBatchOnly = 0b11;
    constexpr uint32_t kFirstDateBits = 17;  // a date needs more than the method and its 16 bits
    constexpr uint32_t kDateOnlyBits = 18;
    if (nBits_ > 3 && Get(2) == kBatchOnly) {
      pos_ += 2;
      OpenBatch();
      return Mode::Numeric;
    }
    if (nBits_ <= kFirstDateBits) return Mode::Numeric;
    if (nBits_ == kDateOnlyBits) return Mode::End;
    const uint32_t date = Take(kDateBits);
    out_.Put(Take(1) ? "17" : "11");
    out_.PutNumber(date / kPerYear, 2);
    out_.PutNumber(date % kPerYear / kPerMonth + 1, 2);
    out_.PutNumber(date % kPerMonth, 2);
    OpenBatch();
    return Mode::Numeric;
  }

  // 11: AI 90, whose data open with a number and a letter, in the state the two bits behind the method choose.
  Mode DataIdentifierHeader() {
    out_.Put("90");
    if (nBits_ < 4) return Mode::Numeric;
    const uint32_t select = Get(2);
    const Mode mode = select < 2 ? Mode::Alphanumeric : select == 2 ? Mode::Numeric : Mode::Upper;
    pos_ += select < 2 ? 1 : 2;
    if (Left() >= 2) {
      if (Take(1) != 0) pendingAi_ = Take(1) ? "8004" : "21";
    }
    if (Left() >= uint32_t(kNumberBits)) {
      const uint32_t n = Take(kNumberBits);
      if (n != kLongNumber) {
        if (n != 0) out_.PutNumber(n);
        if (Left() >= uint32_t(kIdLetterBits)) out_.Put(uint8_t(kDataIdentifierLetters[Take(kIdLetterBits)]));
      } else if (Left() >= uint32_t(kLongNumberBits)) {
        const uint32_t m = Take(kLongNumberBits);
        if (m != 0) out_.PutNumber(m);
        if (Left() >= uint32_t(kLongIdLetterBits)) out_.Put(uint8_t('A' + Take(kLongIdLetterBits)));
      }
    }
    return mode;
  }

  void OpenBatch() {
    out_.Put("10");
    batchAt_ = out_.Size();
  }
  // An empty batch number is left out together with what closes it.
  bool CloseEmptyBatch() {
    if (batchAt_ == 0) return false;
    out_.Truncate(batchAt_ - 2);
    batchAt_ = 0;
    return true;
  }

  void Character(uint8_t c) {
    batchAt_ = 0;
    out_.Put(c);
  }
  // Answers whether an element string opens behind it, rather than the data of the identifier the symbol left out.
  bool Separator(std::string_view text) {
    if (CloseEmptyBatch()) return true;
    out_.Put(text);
    const bool identifierDue = !firstSeparatorSeen_ && !pendingAi_.empty();
    if (!firstSeparatorSeen_) out_.Put(pendingAi_);
    firstSeparatorSeen_ = true;
    return !identifierDue;
  }
  bool Fnc1() { return Separator(std::string_view("\x1D", 1)); }
  // Behind an FNC1 that ends letters, where some label printers add a latch to numeric.
  void SkipNeedlessNumericLatch() {
    BitReader reader(bits_, int(nBits_));
    reader.Skip(int(pos_));
    gs1::SkipNeedlessNumericLatch(reader);
    pos_ = uint32_t(reader.Position());
  }

  Mode Step(Mode mode) {
    switch (mode) {
      case Mode::Numeric:
        return Numeric();
      case Mode::Alphanumeric:
        return Alphanumeric();
      case Mode::Iso646:
        return Iso646();
      case Mode::Upper:
        return Upper();
      default:
        return Mode::End;
    }
  }

  Mode Numeric() {
    if (Left() < uint32_t(kLastDigitBits)) return Mode::End;
    if (Get(kLastDigitBits) == 0) {
      pos_ += kLastDigitBits;
      return Mode::Alphanumeric;
    }
    if (Left() < uint32_t(kPairBits)) {
      bool ok = false;
      const uint32_t digit = QvoCompositeLastDigit(bits_, pos_, int(Left()), ok);
      if (ok) Character(uint8_t('0' + digit));
      return Mode::End;
    }
    const uint32_t v = Take(kPairBits) - kPairBias;
    for (const uint32_t d : {v / kPerPairDigit, v % kPerPairDigit}) {
      if (d == kPairFnc1)
        Fnc1();
      else
        Character(uint8_t('0' + d));
    }
    return Mode::Numeric;
  }

  // Both character states open with the latch to numeric and share their 5-bit codes: the digits, FNC1, the latch
  // to the other state, and each has a separator code. The code's length by its first bits: 0 five bits, else
  // `longBits` (which `longer` may lengthen once more).
  Mode CharacterState(Mode self, Mode other, int longBits, uint32_t separator, int (*longer)(uint32_t),
                      uint8_t (*table)(uint32_t)) {
    if (Left() < uint32_t(kLatchBits)) return Mode::End;
    if (Get(kLatchBits) == 0) {
      pos_ += kLatchBits;
      return Mode::Numeric;
    }
    int n = Get(1) ? longBits : kShortCodeBits;
    if (n != kShortCodeBits && longer) n = longer(Get(n));
    if (Left() < uint32_t(n)) return Mode::End;
    const uint32_t v = Take(n);
    if (v == kShortFnc1) {
      if (Fnc1()) SkipNeedlessNumericLatch();
      return Mode::Numeric;
    }
    if (v == separator) {
      Separator("]e1");
      return Mode::Numeric;
    }
    if (v == kShortLatch) return other;
    if (v >= kFirstShortDigit && v < kFirstShortDigit + 10)
      Character(uint8_t('0' + v - kFirstShortDigit));
    else if (const uint8_t c = table(v); c != 0)
      Character(c);  // unassigned values are skipped
    return self;
  }

  Mode Alphanumeric() {
    const auto table = [](uint32_t v) -> uint8_t {
      return v >= 32 && v - 32 < kAlphanumericFrom32.size() ? uint8_t(kAlphanumericFrom32[v - 32]) : 0;
    };
    return CharacterState(Mode::Alphanumeric, Mode::Iso646, kAlphanumericBits, kAlphanumericSeparator, nullptr, table);
  }

  Mode Iso646() {
    // A letter has seven bits; from 116 on the code is punctuation of eight.
    const auto longer = [](uint32_t letter) { return letter >= kLettersEnd ? kIso646Bits : kLetterBits; };
    const auto table = [](uint32_t v) -> uint8_t {
      if (v >= kUpperLettersFrom && v < kLowerLettersFrom) return uint8_t('A' + v - kUpperLettersFrom);
      if (v >= kLowerLettersFrom && v < kLettersEnd) return uint8_t('a' + v - kLowerLettersFrom);
      if (v >= kIso646PunctuationFrom && v - kIso646PunctuationFrom < kIso646Punctuation.size())
        return uint8_t(kIso646Punctuation[v - kIso646PunctuationFrom]);
      return 0;
    };
    return CharacterState(Mode::Iso646, Mode::Alphanumeric, kLetterBits, kIso646Separator, longer, table);
  }

  // Letters and digits only, after the data-identifier header.
  Mode Upper() {
    constexpr uint32_t kLetters = 26, kFnc1 = 31, kFirstDigitCode = 52;
    constexpr int kCodeBits = 5;
    if (Left() < uint32_t(kCodeBits)) return Mode::End;
    const uint32_t v = Get(kCodeBits);
    if (v < kLetters || v == kFnc1) {
      pos_ += kCodeBits;
      if (v == kFnc1) {
        Fnc1();
        return Mode::Numeric;
      }
      Character(uint8_t('A' + v));
      return Mode::Upper;
    }
    if (Left() < uint32_t(kCodeBits + 1)) return Mode::End;
    Character(uint8_t('0' + Take(kCodeBits + 1) - kFirstDigitCode));
    return Mode::Upper;
  }

  std::span<const uint8_t> bits_;
  uint32_t nBits_;
  uint32_t pos_ = 0;
  TextWriter out_;
  std::string_view pendingAi_;
  bool firstSeparatorSeen_ = false;
  size_t batchAt_ = 0;  // where the data of a batch number just opened begin; 0 when none is open
};

}  // namespace

uint32_t QvoDecodeCompositeBits(std::span<const uint8_t> bits, uint32_t nBits, std::span<uint8_t> out) {
  nBits = std::min<uint32_t>(nBits, uint32_t(bits.size() * 8));
  return CompositeReader(bits, nBits, out).Decode();
}

// Decimal helpers.

int QvoDecimalDigits(uint32_t value, std::span<uint8_t, 10> digits) {
  std::fill(digits.begin(), digits.end(), 0);
  int count = 0;
  do {
    digits[size_t(9 - count)] = uint8_t(value % 10);
    value /= 10;
    ++count;
  } while (value != 0);
  return count;
}

namespace {

// Adds v at digit position p of the 14-digit number, carrying toward the front; nothing passes position 0.
void AddAt(QvoDecimal& digits, int p, uint32_t v) {
  while (v != 0 && p >= 0) {
    const uint32_t s = digits[size_t(p)] + v;
    digits[size_t(p)] = uint8_t(s % 10);
    v = s / 10;
    --p;
  }
}

constexpr int kLastDigit = kQvoProductDigits - 1;

}  // namespace

void QvoDecimalMultiply(uint32_t a, uint32_t b, QvoDecimal& digits) {
  std::array<uint8_t, 10> da{}, db{};
  const int na = QvoDecimalDigits(a, da), nb = QvoDecimalDigits(b, db);
  for (int i = 0; i < nb; ++i) {
    for (int j = 0; j < na; ++j) {
      const int p = kLastDigit - i - j;
      if (p < 0) return;
      AddAt(digits, p, uint32_t(db[size_t(9 - i)]) * da[size_t(9 - j)]);
    }
  }
}

void QvoDecimalAdd(uint32_t a, QvoDecimal& digits) {
  std::array<uint8_t, 10> da{};
  const int na = QvoDecimalDigits(a, da);
  for (int j = 0; j < na; ++j) AddAt(digits, kLastDigit - j, da[size_t(9 - j)]);
}

void QvoDecimalSubtract(std::span<const uint8_t, 13> sub, std::span<uint8_t, 13> digits) {
  int borrow = 0;
  for (int p = int(sub.size()) - 1; p >= 0; --p) {
    int d = int(digits[size_t(p)]) - sub[size_t(p)] - borrow;
    borrow = d < 0 ? 1 : 0;
    digits[size_t(p)] = uint8_t(d + 10 * borrow);
  }
}

}  // namespace kestro::qvo
