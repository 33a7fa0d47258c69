/*
 * Turns corrected codewords into the text and the label of a result. DataBits first joins the
 * words into one bit string without the stuffed bits; Parser then walks that string code by code,
 * writing text as it goes and noting what the label needs. The parsing happens in Parser's
 * constructor, so its queries answer for the whole stream at once. A second pass is made only when
 * the first has met an ECI, and the label comes from the first pass either way.
 */
#include "decoders/corvexa/matrix/aztec/message.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/bit_reader.h"
#include "decoders/symbology/aztec/code_sets.h"
#include "decoders/symbology/aztec/layout.h"

namespace kestro {
namespace {

using aztec::Code;
using aztec::Mode;

// The data bits. A codeword whose other bits are all alike ends in a stuffed one, which is left out.
class DataBits {
 public:
  DataBits(std::span<const int> words, int wordBits) {
    const int allOnes = (1 << (wordBits - 1)) - 1;
    // For six-bit words allOnes is 31, so 000001 and 111110 give five bits each, while 000010
    // gives all six. The cap on the number of words keeps count_ within bytes_.
    for (const int word : words.first(std::min<size_t>(words.size(), aztec::kMaxCodewords))) {
      const int stuffed = word >> 1 == 0 || word >> 1 == allOnes;
      for (int bit = wordBits - 1; bit >= stuffed; --bit, ++count_)
        bytes_[count_ / 8] |= (word >> bit & 1) << (7 - count_ % 8);
    }
  }

  BitReader Reader() const { return {bytes_, count_}; }

 private:
  std::array<uint8_t, aztec::kMaxCodewords * aztec::kLargestShape.WordBits() / 8> bytes_{};
  int count_ = 0;
};

class Parser {
 public:
  // With `escapes`, backslashes in the data are doubled.
  Parser(BitReader bits, TextWriter& message, bool escapes) : bits_(bits), message_(message), escapes_(escapes) {
    // A second parser on the same writer starts over the text of the first.
    message_.Clear();
    while (bits_.Remaining() > 0) ReadCode(mode_);
  }

  bool HasEci() const { return hasEci_; }
  bool IsStructured() const { return structured_; }

  uint8_t Modifier() const {
    if (fnc1First_ && fnc1Second_) return '0';
    // FNC1 in first place together with an ECI gives 1 + 3, so '4'; with a structured append as
    // well it is 10, so 'A'.
    return "0123456789AB"[fnc1First_ + 2 * fnc1Second_ + 3 * hasEci_ + 6 * structured_];
  }

 private:
  // Nothing comes back once the stream has run out, so a code that is cut off is dropped and not
  // guessed from its first bits.
  std::optional<unsigned> Read(int count) {
    const unsigned value = bits_.Read(count);
    return bits_.Overrun() ? std::nullopt : std::optional(value);
  }

  std::optional<Code> NextCode(Mode mode) {
    const auto value = Read(CodeBits(mode));
    return value ? std::optional(CodeOf(mode, *value)) : std::nullopt;
  }

  void ReadCode(Mode mode) {
    auto code = NextCode(mode);
    if (code && code->kind == Code::kShift) {
      mode = code->target;
      code = NextCode(mode);
      // A shift changes only the local mode, so mode_ still holds for the code after the next. A
      // latch reached through a shift into Upper is dropped and leaves mode_ as it was.
      if (code && code->kind == Code::kLatch && mode == Mode::Upper) return;
    }
    if (!code) return;
    switch (code->kind) {
      case Code::kText:
        for (const uint8_t byte : code->text) CvxPutData(message_, byte, escapes_);
        break;
      case Code::kLatch:
        // Into Mixed and straight back, before any data, announces a structured append.
        structured_ |= mode == Mode::Mixed && code->target == Mode::Upper && message_.Empty();
        mode_ = code->target;
        break;
      case Code::kBinaryShift:
        ReadBytes();
        mode_ = mode;
        // If a shift led here, mode is the shifted one and becomes lasting: the text after the
        // bytes goes on in it.
        break;
      case Code::kFlag:
        ReadFlag();
        break;
      case Code::kShift:
        break;
    }
  }

  // The ones that pad the last codeword look like a run that has no byte.
  void ReadBytes() {
    constexpr unsigned kLongestShortRun = 31;
    // Five bits hold 1 to 31; zero announces eleven more, so 00000 and then 5 stand for 36 bytes.
    unsigned count = bits_.Read(5);
    if (count == 0) count = bits_.Read(11) + kLongestShortRun;
    for (; count > 0; --count) {
      if (const auto byte = Read(8)) CvxPutData(message_, *byte, escapes_);
    }
  }

  void ReadFlag() {
    constexpr unsigned kReserved = 7;
    constexpr unsigned kCodeOfZero = 2;
    const unsigned digits = Read(3).value_or(kReserved);
    if (digits == kReserved) return;
    if (digits == 0) return PutFnc1();
    unsigned designator = 0;
    // The digits are coded from 2 upwards: codes 4 and 8 give 2 and then 26. A code outside 2 to
    // 11 is clamped, and so counts as 0 or 9.
    for (unsigned i = 0; i < digits; ++i)
      designator = designator * 10 + std::clamp(bits_.Read(4), kCodeOfZero, 11U) - kCodeOfZero;
    hasEci_ = true;
    CvxPutEci(message_, designator);
  }

  // What an FNC1 means depends on the data before it, not counting a structured-append header:
  // with none it is in first place, after one letter or two digits in second place, and elsewhere
  // it is a separator. Once one has stood in first place, "42" before the next no longer makes a
  // second place.
  void PutFnc1() {
    std::string_view data = message_.Text();
    if (structured_) data.remove_prefix(CvxAztecHeaderLength(data));
    const bool isLetter = data.size() == 1 && (IsUpper(data[0]) || IsLower(data[0]));
    const bool isNumber = data.size() == 2 && IsDigit(data[0]) && IsDigit(data[1]);
    if (data.empty()) {
      fnc1First_ = true;
    } else if ((isLetter || isNumber) && !fnc1First_) {
      fnc1Second_ = true;  // after an application indicator
    } else {
      message_.Put(ascii::kGs);
    }
  }

  BitReader bits_;
  TextWriter& message_;
  bool escapes_;
  Mode mode_ = Mode::Upper;
  bool fnc1First_ = false;
  bool fnc1Second_ = false;
  bool hasEci_ = false;
  bool structured_ = false;
};

}  // namespace

size_t CvxAztecHeaderLength(std::string_view message) {
  constexpr size_t kPositionAndCount = 2;
  // An identifier stands between two spaces: in " X7 BDtext" the second space is at 3, so the
  // header is the six characters " X7 BD". While the second space has not come, the whole message
  // counts as header.
  const size_t identifier = message.starts_with(' ') ? std::min(message.find(' ', 1), message.size()) + 1 : 0;
  return std::min(identifier + kPositionAndCount, message.size());
}

void CvxAztecDecodeData(std::span<const int> dataWords, int wordBits, MxResult& result) {
  const DataBits bits(dataWords, wordBits);
  result.Reset();
  // An ECI anywhere puts the whole message into escape form, also what came before it.
  const Parser plain(bits.Reader(), result.message, false);
  if (plain.HasEci()) Parser(bits.Reader(), result.message, true);
  result.MarkRead(CvxLetter::Aztec, {'z', plain.Modifier()},
                  plain.IsStructured() ? CvxAppend::Structured : CvxAppend::None);
}

void CvxAztecDecodeRune(int value, MxResult& result) {
  result.Reset();
  result.message.PutNumber(value, 3);
  result.MarkRead(CvxLetter::Aztec, {'z', 'C'});
}

}  // namespace kestro
