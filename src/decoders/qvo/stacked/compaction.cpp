/*
 * Turns codewords into bytes with a mode machine: a run of data codewords is read in the current
 * mode, then the function codeword that ended it changes the mode, sets a flag or writes an
 * escape. All output passes through one bounded writer that remembers an overflow, so fullness is
 * tested at the end and not after each byte. Whether backslashes are doubled must be known before
 * the first byte is written, hence a separate pass over the codewords beforehand. A failure
 * returns an empty interpretation, although part of the output buffer may already be overwritten.
 */
#include "decoders/qvo/stacked/compaction.h"

#include <algorithm>
#include <array>
#include <optional>

#include "decoders/symbology/pdf417/compaction.h"

namespace kestro::qvo {

namespace {

using namespace pdf417;

constexpr uint8_t kBackslash = '\\';
constexpr int kDecimalLimb = 1000000000;  // nine digits per limb of the numeric groups
constexpr int kNumericLimbs = 6;          // 900^15 has 45 digits
constexpr int kEciDigits = 6;
constexpr int kCodewordDigits = 3;

// Bounded output; a text that does not fit fails as a whole.
class Writer {
 public:
  Writer(std::span<uint8_t> out, bool escape) : out_(out), escape_(escape) {}
  void Raw(uint8_t byte) {
    // Once the buffer is full the length stands still, so later bytes are dropped too and the flag
    // stays set.
    if (length_ >= out_.size()) {
      full_ = true;
      return;
    }
    out_[length_++] = byte;
  }
  // With escaping on, a data backslash comes out twice, so that a reader can tell it from one that
  // starts an escape. Escapes and the prefix therefore go through Raw.
  void Data(uint8_t byte) {
    Raw(byte);
    if (escape_ && byte == kBackslash) Raw(byte);
  }
  // Fills from the last digit back and keeps leading zeros: 26 at width 6 gives 000026. The width
  // may not exceed the 12 places of the array.
  void Digits(uint32_t value, int width) {
    std::array<uint8_t, 12> digits{};
    for (int i = width; i-- > 0; value /= 10) digits[size_t(i)] = uint8_t('0' + value % 10);
    for (int i = 0; i < width; ++i) Raw(digits[size_t(i)]);
  }
  void Escape(uint32_t value, int width) {
    Raw(kBackslash);
    Digits(value, width);
  }
  bool Full() const { return full_; }
  uint32_t Length() const { return uint32_t(length_); }

 private:
  std::span<uint8_t> out_;
  size_t length_ = 0;
  bool escape_;
  bool full_ = false;
};

bool IsFunction(int codeword) { return codeword >= kDataValues; }

class Interpreter {
 public:
  Interpreter(std::span<const uint16_t> data, Writer& out) : data_(data), out_(out) {}

  // False where the codewords break the rules or use a mode this engine does not read.
  bool Run(QvoInterpretation& seen) {
    Mode mode = Mode::Text;
    while (at_ < data_.size()) {
      const int codeword = data_[at_];
      // The codeword is not consumed here; the mode's reader takes it with the rest of its run,
      // which is what moves the loop on.
      if (!IsFunction(codeword)) {
        if (!RunMode(mode)) return false;
        continue;
      }
      ++at_;
      switch (codeword) {
        case kLatchText:
          mode = Mode::Text;
          // The latch starts again at alpha even when text mode was already on. A byte shift or an
          // ECI between two text runs leaves the submode as it was.
          submode_ = Submode::Alpha;
          shifted_.reset();
          break;
        case kLatchBytes:
        case kLatchSixBytes:
          mode = codeword == kLatchBytes ? Mode::Bytes : Mode::SixBytes;
          break;
        case kLatchNumeric:
          mode = Mode::Numeric;
          break;
        case kShiftByte:
          // The shift covers exactly one data codeword and leaves the mode alone; without one
          // behind it the symbol fails.
          if (at_ >= data_.size() || IsFunction(data_[at_])) return false;
          out_.Data(uint8_t(data_[at_++]));
          break;
        case kReaderProgramming:
          seen.readerInitialise = true;
          break;
        case kLinkComposite:
          seen.linkage = true;
          break;
        case kLinkTlc39:
          seen.tlc39 = true;
          break;
        case kEciCharacterSet:
          if (!Eci(1, [](int a, int) { return a; })) return false;
          break;
        case kEciGeneral:
          // One word covers 0..899, so two words carry on from 900: (0, 0) gives 900 and (1, 5)
          // gives 1805.
          if (!Eci(2, [](int a, int b) { return (a + 1) * kDataValues + b; })) return false;
          break;
        case kEciUser:
          if (!Eci(1, [](int a, int) { return kFirstUserEci + a; })) return false;
          break;
        case kMacroBlock:
          seen.macro = true;
          if (!MacroBlock()) return false;
          return !out_.Full();  // the control block ends the symbol
        case kFormat05:
        case kFormat06:
          break;
        default:
          return false;  // Code 128 emulation and reserved codewords
      }
    }
    return !out_.Full();
  }

 private:
  enum class Mode { Text, Bytes, SixBytes, Numeric };
  enum class Submode { Alpha, Lower, Mixed, Punctuation };

  // Only a numeric run can be malformed in itself; text and byte runs take whatever data codewords
  // they meet.
  bool RunMode(Mode mode) {
    switch (mode) {
      case Mode::Text:
        Text();
        return true;
      case Mode::Bytes:
        Bytes(false);
        return true;
      case Mode::SixBytes:
        Bytes(true);
        return true;
      case Mode::Numeric:
        return Numeric(out_);
    }
    return false;
  }

  // Data codewords up to the next function codeword.
  size_t RunEnd() const {
    size_t end = at_;
    while (end < data_.size() && !IsFunction(data_[end])) ++end;
    return end;
  }

  void Text() {
    const size_t end = RunEnd();
    for (; at_ < end; ++at_) {
      // A codeword packs two values in base 30, the higher first: 63 is 2 and 3, "CD" in alpha.
      TextValue(data_[at_] / kTextValues);
      TextValue(data_[at_] % kTextValues);
    }
    shifted_.reset();  // a shift left in the last codeword pads the run
  }

  // Starting in alpha, the values 27, 0, 27, 1, 2 give "aBc": a latch to lower, a letter, a shift
  // to alpha for one letter, then lower again.
  void TextValue(int value) {
    const Submode current = shifted_.value_or(submode_);
    // Cleared before the value is handled, since the value may itself set the next shift.
    shifted_.reset();
    // A value's meaning hangs on the submode: 28 leads from alpha or lower to mixed but from mixed
    // to alpha, and 29 shifts to punctuation except in punctuation itself, where it latches alpha.
    constexpr int kSpace = 26, kLatchLower = 27, kLatchMixed = 28, kShiftPunctuation = 29;
    constexpr int kLatchPunctuation = 25, kLatchAlpha = 28, kPunctuationToAlpha = 29;  // 27 in lower: shift to alpha
    switch (current) {
      case Submode::Alpha:
      case Submode::Lower:
        if (value < kSpace) {
          out_.Data(uint8_t((current == Submode::Alpha ? kAlphaCharacters : kLowerCharacters)[size_t(value)]));
        } else if (value == kSpace) {
          out_.Data(' ');
        } else if (value == kLatchLower) {
          if (current == Submode::Lower)
            shifted_ = Submode::Alpha;
          else
            submode_ = Submode::Lower;
        } else if (value == kLatchMixed) {
          submode_ = Submode::Mixed;
        } else if (value == kShiftPunctuation) {
          shifted_ = Submode::Punctuation;
        }
        break;
      case Submode::Mixed:
        // Must come before the character test, which would otherwise take 25 as an index into the
        // mixed table.
        if (value == kLatchPunctuation) {
          submode_ = Submode::Punctuation;
        } else if (value <= kSpace) {
          out_.Data(uint8_t(kMixedCharacters[size_t(value)]));
        } else if (value == kLatchLower) {
          submode_ = Submode::Lower;
        } else if (value == kLatchAlpha) {
          submode_ = Submode::Alpha;
        } else if (value == kShiftPunctuation) {
          shifted_ = Submode::Punctuation;
        }
        break;
      case Submode::Punctuation:
        // Also reached through a one-value shift; 29 then latches alpha whichever submode the
        // shift came from.
        if (value == kPunctuationToAlpha)
          submode_ = Submode::Alpha;
        else
          out_.Data(uint8_t(kPunctuationCharacters[size_t(value)]));
        break;
    }
  }

  // Five codewords hold six bytes in base 900. After 901 the last five codewords or fewer hold one byte each;
  // after 924 every group is full.
  void Bytes(bool sixes) {
    const size_t end = RunEnd();
    const size_t group = kByteGroupCodewords;
    while (at_ < end) {
      const size_t left = end - at_;
      // Ten codewords after 901 give one group and five single bytes, 11 in all; after 924 they
      // give two groups, 12 bytes.
      if (sixes ? left >= group : left > group) {
        uint64_t value = 0;
        for (size_t i = 0; i < group; ++i) value = value * kDataValues + data_[at_++];
        for (int i = kByteGroupBytes; i-- > 0;) out_.Data(uint8_t(value >> (8 * i)));
      } else {
        out_.Data(uint8_t(data_[at_++]));
      }
    }
  }

  // Groups of up to fifteen codewords in base 900 give the digits behind a leading 1.
  bool Numeric(Writer& out) {
    const size_t end = RunEnd();
    while (at_ < end) {
      // Each group is a number of its own with its own leading 1: 17 codewords split into 15 and
      // 2.
      const size_t group = std::min(end - at_, size_t(kNumericGroupCodewords));
      std::array<uint32_t, kNumericLimbs> limbs{};  // the lowest first
      for (size_t i = 0; i < group; ++i) {
        // The codeword enters as the first carry, so one pass over the limbs computes number * 900
        // + codeword.
        uint64_t carry = data_[at_++];
        for (uint32_t& limb : limbs) {
          const uint64_t product = uint64_t(limb) * kDataValues + carry;
          limb = uint32_t(product % kDecimalLimb);
          carry = product / kDecimalLimb;
        }
      }
      // Units stand last. Each limb writes all nine digits, because zeros inside the number count;
      // only those in front of the first other digit are skipped.
      std::array<uint8_t, kNumericLimbs * 9> digits{};
      for (int l = 0; l < kNumericLimbs; ++l) {
        uint32_t limb = limbs[size_t(l)];
        for (int d = 0; d < 9; ++d, limb /= 10)
          digits[digits.size() - 1 - size_t(l * 9 + d)] = uint8_t('0' + limb % 10);
      }
      size_t first = 0;
      while (first < digits.size() && digits[first] == '0') ++first;
      // The leading 1 keeps zeros at the front of the text: codewords 1 and 134 make 1034, which
      // gives "034". Any other first digit, or a number of zero, fails.
      if (first >= digits.size() || digits[first] != '1') return false;
      for (size_t i = first + 1; i < digits.size(); ++i) out.Data(digits[i]);
    }
    return true;
  }

  template <typename Number>
  bool Eci(size_t words, Number number) {
    if (at_ + words > data_.size()) return false;
    // With a single word b stays 0, which passes as a data codeword below.
    const int a = data_[at_], b = words > 1 ? data_[at_ + 1] : 0;
    if (IsFunction(a) || IsFunction(b)) return false;
    at_ += words;
    out_.Escape(uint32_t(number(a, b)), kEciDigits);
    return true;
  }

  // 928, the segment index, the file identifier and the optional fields, each written behind its codeword.
  bool MacroBlock() {
    constexpr int kSegmentIndexWords = 2;
    out_.Escape(kMacroBlock, kCodewordDigits);
    if (at_ + kSegmentIndexWords > data_.size()) return false;
    // A reader confined to these two words: the file identifier behind them is data codewords too,
    // and a numeric run over the whole span would swallow it.
    Interpreter index(data_.subspan(at_, kSegmentIndexWords), out_);
    if (!index.Numeric(out_)) return false;
    // The inner reader moved only its own position.
    at_ += kSegmentIndexWords;
    constexpr int kOptionalField = 923, kLastSegment = 922;
    // Indexed by field number: true fields hold numeric compaction, the others text, which starts
    // in alpha because each field gets a fresh interpreter.
    constexpr std::array<bool, 7> kNumericField = {false, true, true, false, false, true, true};
    while (at_ < data_.size() && data_[at_] < kDataValues) out_.Escape(data_[at_++], kCodewordDigits);
    while (at_ < data_.size()) {
      const int codeword = data_[at_++];
      if (codeword == kLastSegment) {
        out_.Escape(kLastSegment, kCodewordDigits);
        continue;
      }
      // The field number is checked against the table's size before it is used as an index.
      if (codeword != kOptionalField || at_ >= data_.size() || data_[at_] >= kNumericField.size()) return false;
      const int field = data_[at_++];
      out_.Escape(kOptionalField, kCodewordDigits);
      out_.Escape(uint32_t(field), kCodewordDigits);
      size_t end = at_;
      while (end < data_.size() && data_[end] != kOptionalField && data_[end] != kLastSegment) ++end;
      Interpreter fieldText(data_.subspan(at_, end - at_), out_);
      // Reading text cannot fail, so the comma expression runs it and yields false.
      if (kNumericField[size_t(field)] ? !fieldText.Numeric(out_) : (fieldText.Text(), false)) return false;
      at_ = end;
    }
    return true;
  }

  std::span<const uint16_t> data_;
  // Shared with the inner interpreters of the macro block, so that their output lands in order and
  // counts towards the same limit.
  Writer& out_;
  size_t at_ = 0;
  Submode submode_ = Submode::Alpha;
  std::optional<Submode> shifted_;
};

// Looks at each codeword wherever it stands. 924 is left out of the range because it is the
// six-byte latch, which writes no escape.
bool NeedsEscape(std::span<const uint16_t> data) {
  return std::ranges::any_of(data,
                             [](uint16_t c) { return c == 922 || c == 923 || (c >= kEciUser && c <= kMacroBlock); });
}

}  // namespace

QvoInterpretation QvoInterpretCodewords(std::span<const uint16_t> data, std::span<uint8_t> out,
                                        QvoInterpretOptions options) {
  QvoInterpretation seen;
  seen.escapeMode = NeedsEscape(data);
  Writer writer(out, seen.escapeMode);
  // Suppressing the prefix changes nothing else: backslashes are still doubled and escapeMode is
  // still reported.
  if (seen.escapeMode && !options.suppressPrefix) {
    for (uint8_t c : {']', 'L', '1'}) writer.Raw(c);
    seen.prefixed = true;
  }
  Interpreter interpreter(data, writer);
  // The flags gathered so far are dropped along with the text.
  if (!interpreter.Run(seen) || writer.Full()) return {};
  seen.length = writer.Length();
  // A text of nothing but the three prefix bytes counts as empty. Linkage is let through with no
  // text, so that the caller still learns of the composite part.
  if (seen.length == (seen.prefixed ? 3u : 0u) && !seen.linkage) return {};
  return seen;
}

}  // namespace kestro::qvo
