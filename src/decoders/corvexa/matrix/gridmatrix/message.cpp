/*
 * The codeword bits are read as a state machine that writes the message. Run starts in Start and
 * repeats Read, whose functions consume one value or run and answer the next mode, until End or
 * Error is reached or the bits run out. Leaving codes are looked up in one table per mode. On the
 * way the decoder collects the symbology modifier, the append state and the programming flag,
 * which Label hands to the result.
 */
#include "decoders/corvexa/matrix/gridmatrix/message.h"

#include "base/bit_reader.h"
#include "decoders/symbology/gridmatrix/layout.h"

namespace kestro {
namespace {

enum class Mode { Start, Chinese, Numeric, Lower, Upper, Mixed, Byte, Punctuation, End, Error };
using enum Mode;

// Every mode has its own codes for leaving it. Encoders open a byte run from the start with 6; 7 opens one there too,
// as it opens the next run after a byte run.
constexpr std::array kFromStart{End, Chinese, Numeric, Lower, Upper, Mixed, Byte, Byte};
constexpr std::array kFromByte{End, Chinese, Numeric, Lower, Upper, Mixed, Error, Byte};
// The index is the code, counted from the mode's first exit: 8162 in Chinese mode is code 2,
// Lower.
constexpr std::array kFromChinese{End, Numeric, Lower, Upper, Mixed, Byte};
constexpr std::array kFromNumeric{End, Chinese, Lower, Upper, Mixed, Byte};
constexpr std::array kFromLettersEscape{Mixed, Punctuation, Byte};
// Error fills the place of the mode itself, so that the codes after it keep their positions.
constexpr std::array kFromMixed{End, Chinese, Numeric, Lower, Upper, Error, Punctuation, Byte};

// Codes beyond the table are errors as well, so callers need not check the range.
Mode Choose(std::span<const Mode> modes, uint32_t code) { return code < modes.size() ? modes[code] : Error; }

// Bits of the AIM modifier.
constexpr uint8_t kHasEci = 1;
constexpr uint8_t kFnc1First = 2;
constexpr uint8_t kFnc1Second = 4;

// Each reading function takes one value, or one run, and answers the mode that follows it.
class MessageDecoder {
 public:
  MessageDecoder(BitReader bits, MxResult& result, bool escapesBackslash)
      : bits_(bits), result_(result), message_(result.message), escapesBackslash_(escapesBackslash) {}

  bool Run() {
    result_.Reset();
    Mode mode = Start;
    while (mode != End && mode != Error && !bits_.Overrun()) {
      const Mode next = Read(mode);
      if (next == Punctuation) {
        // The mark is written here, and the Lower, Upper or Mixed run that asked for it goes on.
        PutPunctuation(bits_.Read(6));  // a shift: the mode stays
      } else {
        mode = next;
      }
    }
    // An End that was read beyond the last bit does not count.
    return mode == End && !bits_.Overrun();
  }

  bool MetEci() const { return (modifierBits_ & kHasEci) != 0; }

  void Label() const {
    // The low bits of '0' are clear, so OR adds the flags: ECI with FNC1 in first place gives 3.
    result_.MarkRead(CvxLetter::GridMatrix, {'g', static_cast<uint8_t>('0' | modifierBits_)}, append_);
    result_.menuFlag = programming_;
  }

 private:
  Mode Read(Mode mode) {
    switch (mode) {
      case Start:
        return ReadIndicator();
      case Chinese:
        return ReadChinese();
      case Numeric:
        return ReadNumericRun();
      case Lower:
        return ReadLetter(Lower, 'a', Upper);
      case Upper:
        return ReadLetter(Upper, 'A', Lower);
      case Mixed:
        return ReadMixed();
      case Byte:
        return ReadByteRun();
      default:
        return Error;
    }
  }

  // Text and bytes pass through here for escaping; digits and line ends go to the message
  // directly.
  void Put(uint32_t byte) { CvxPutData(message_, static_cast<uint8_t>(byte), escapesBackslash_); }

  Mode ReadIndicator() {
    enum Function { kGs1 = 8, kStructuredAppend, kReaderProgramming, kAimApplication, kEci };
    // 0 to 7 choose a mode, 8 to 12 set something up and stay in Start for another indicator, and
    // 13 to 15 are errors.
    switch (const uint32_t indicator = bits_.Read(4)) {
      case kGs1:
        modifierBits_ |= kFnc1First;
        break;
      case kStructuredAppend:
        ReadAppendHeader();
        break;
      case kReaderProgramming:
        programming_ = true;
        break;
      case kAimApplication:
        modifierBits_ |= kFnc1Second;
        break;
      case kEci:
        ReadEci();
        break;
      default:
        return Choose(kFromStart, indicator);
    }
    return Start;
  }

  // The set's identifier, then its size and the position in it as letters.
  void ReadAppendHeader() {
    const auto next = [this](int width, int offset) { return static_cast<uint8_t>(bits_.Read(width) + offset); };
    // Inserted at the front, as an ECI may have been written before. The braces guarantee that the
    // three reads happen from left to right.
    message_.Insert(0, std::array{next(8, 0), next(4, 'A'), next(4, 'A')});
    append_ = CvxAppend::Structured;
  }

  void ReadEci() {
    // The prefix gives the width: 0 means 10 bits, 10 means 15 and 11 means 20.
    const int width = !bits_.ReadBit() ? 10 : !bits_.ReadBit() ? 15 : 20;
    CvxPutEci(message_, bits_.Read(width));
    modifierBits_ |= kHasEci;
  }

  Mode ReadChinese() {
    constexpr uint32_t kLineEnd = 7776;
    constexpr uint32_t kFirstByte = 7777;
    constexpr uint32_t kFirstDigitPair = kFirstByte + 256;
    constexpr uint32_t kFirstExit = 8160;
    // The ranges follow one another: characters to 7775, the line end, single bytes from 7777 to
    // 8032, digit pairs from 8033 to 8132, nothing to 8159, then the exits. 8040 is the pair 07.
    const uint32_t value = bits_.Read(13);
    if (value < kLineEnd) {
      PutGb2312(value);
    } else if (value == kLineEnd) {
      message_.Put("\r\n");
    } else if (value < kFirstDigitPair) {
      Put(value - kFirstByte);
    } else if (value < kFirstDigitPair + 100) {
      message_.PutNumber(value - kFirstDigitPair, 2);
    } else {
      return value < kFirstExit ? Error : Choose(kFromChinese, value - kFirstExit);
    }
    return Chinese;
  }

  // The rows between the symbols and the ideographs are unassigned, and left out.
  void PutGb2312(uint32_t value) {
    constexpr uint32_t kRowLength = 96;
    constexpr uint32_t kSymbolRows = 9;
    // 2000 is row 20 and column 80, so the bytes are 0xB0 + 20 - 9 = 0xBB and 0xA0 + 80 = 0xF0.
    const uint32_t row = value / kRowLength;
    Put(row < kSymbolRows ? 0xA1 + row : 0xB0 + row - kSymbolRows);
    Put(0xA0 + value % kRowLength);
  }

  // Groups of three digits, each with at most one other character. The last is filled up with digits.
  Mode ReadNumericRun() {
    constexpr uint32_t kGroups = 1000;
    constexpr std::array<std::string_view, 6> kSpecials = {" ", "+", "-", ".", ",", "\r\n"};
    constexpr uint32_t kFirstExit = kGroups + 3 * kSpecials.size();

    // The number of fillers comes before the groups but can be applied only after the last of
    // them.
    const size_t fillers = bits_.Read(2);
    const size_t start = message_.Size();
    uint32_t value = bits_.Read(10);
    for (; value < kFirstExit && !bits_.Overrun(); value = bits_.Read(10)) {
      // From 1000 to 1017 the value names a character and its place, and the digits follow in
      // another 10 bits.
      const uint32_t digits = value < kGroups ? value : bits_.Read(10);
      if (digits >= kGroups) return Error;
      const size_t group = message_.Size();
      message_.PutNumber(digits, 3);
      // The remainder is the digit it goes in front of, the quotient the character: 1010 is 3 * 3
      // + 1, a point before the second digit, so 123 becomes 1.23.
      if (value >= kGroups) message_.Insert(group + (value - kGroups) % 3, kSpecials[(value - kGroups) / 3]);
    }
    // Only what this run has written may be cut off, not the text before it.
    if (fillers > 2 || fillers > message_.Size() - start) return Error;
    message_.Truncate(message_.Size() - fillers);
    // If the bits ran out in the loop, the difference can wrap round to a huge unsigned number,
    // which Choose answers with Error.
    return Choose(kFromNumeric, value - kFirstExit);
  }

  Mode ReadLetter(Mode own, char firstLetter, Mode otherCase) {
    constexpr uint32_t kSpace = 26;
    constexpr uint32_t kEscape = 31;
    const uint32_t value = bits_.Read(5);
    if (value == kEscape) return Choose(kFromLettersEscape, bits_.Read(2));
    // 27 to 30 are the exits End, Chinese, Numeric and the other case, in that order.
    if (value > kSpace) return Choose(std::array{End, Chinese, Numeric, otherCase}, value - kSpace - 1);
    Put(value == kSpace ? ' ' : firstLetter + value);
    return own;
  }

  Mode ReadMixed() {
    constexpr std::string_view kCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz ";
    const uint32_t value = bits_.Read(6);
    // There are 63 characters, so only 63 itself is the escape, with the new mode in four more
    // bits.
    if (value >= kCharacters.size()) return Choose(kFromMixed, bits_.Read(4));
    Put(kCharacters[value]);
    return Mixed;
  }

  Mode ReadByteRun() {
    // The count is stored less one, for runs of 1 to 512 bytes. If Byte follows again, the next
    // run has its own count.
    for (uint32_t left = bits_.Read(9) + 1; left > 0; --left) Put(bits_.Read(8));
    return Choose(kFromByte, bits_.Read(4));
  }

  void PutPunctuation(uint32_t value) {
    constexpr uint32_t kControls = 32;
    constexpr std::string_view kMarks = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    static_assert(kControls + kMarks.size() == 64);
    // The first half are the control characters with their own codes, the second the marks: 33 is
    // the quotation mark.
    Put(value < kControls ? value : kMarks[value - kControls]);
  }

  BitReader bits_;
  MxResult& result_;
  TextWriter& message_;
  bool escapesBackslash_;

  uint8_t modifierBits_ = 0;
  bool programming_ = false;
  CvxAppend append_ = CvxAppend::None;
};

}  // namespace

bool CvxGmDecodeData(std::span<const int> dataWords, MxResult& result) {
  using namespace gridmatrix;
  // The buffer is made for the largest symbol, so longer input must be turned away before it is
  // packed.
  if (dataWords.size() > kMaxCodewords) return false;
  std::array<uint8_t, (kMaxCodewords * kCodewordBits + 7) / 8> packed;
  return CvxDecodeMessage<MessageDecoder>(PackWords(dataWords, kCodewordBits, packed), result);
}

}  // namespace kestro
