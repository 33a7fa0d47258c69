/*
 * Decodes the data codewords with ASCII as the home mode: Run gives ReadAscii one codeword at a
 * time, and a latch calls a reader that consumes its own stretch and then falls back to ASCII. The
 * readers share position_, which moves past each codeword as it is taken, and characters_, which
 * decides what still counts as the start of the data. Label turns the flags gathered on the way
 * into the symbology identifier, so it has to come after Run.
 */
#include "decoders/corvexa/matrix/datamatrix/message.h"

#include <algorithm>
#include <utility>

#include "decoders/symbology/datamatrix/encodation.h"

namespace kestro {
namespace {

using namespace datamatrix;

// Each reading function answers false for a malformed stream.
class MessageDecoder {
 public:
  MessageDecoder(std::span<const int> words, MxResult& result, bool escapesBackslash)
      : words_(words), result_(result), message_(result.message), escapesBackslash_(escapesBackslash) {}

  bool Run() {
    result_.Reset();
    while (Remaining() > 0) {
      if (!ReadAscii(Next())) return false;
    }
    if (inMacro_) message_.Put(kMacroTrailer);
    return true;
  }

  bool MetEci() const { return metEci_; }

  void Label() const {
    constexpr int kEciOffset = 3;
    constexpr int kProgrammingBit = 8;
    // FNC1 in second position together with an ECI gives '1' + 2 + 3 = '6'. The digits '1' to '6'
    // do not have the bit of value 8 set, so the OR adds it without disturbing them.
    const int modifier = ('1' + fnc1Position_ + (metEci_ ? kEciOffset : 0)) | (programming_ ? kProgrammingBit : 0);
    result_.MarkRead(CvxLetter::DataMatrix, {'d', static_cast<uint8_t>(modifier)}, append_);
    result_.menuFlag = programming_;
  }

 private:
  int Remaining() const { return static_cast<int>(words_.size()) - position_; }
  int Next() { return words_[position_++]; }
  uint8_t NextBase256() {
    const int codeword = Next();
    // Next has already moved on, so position_ is here the codeword's place counted from 1, on
    // which the unrandomising depends.
    return Unrandomise255(codeword, position_);
  }

  void PutCharacter(int character) {
    // The exchange clears the upper shift as it is used, so it raises a single character by 128.
    CvxPutData(message_, character + std::exchange(upperShift_, 0), escapesBackslash_);
    ++characters_;
  }

  bool PutFrom(std::string_view set, int value) {
    if (value >= std::ssize(set)) return false;
    PutCharacter(set[value]);
    return true;
  }

  // FNC1 second follows a single character or a single pair of digits.
  bool PutFnc1() {
    constexpr uint8_t kGroupSeparator = 29;
    const bool first = characters_ == 0;
    const bool second = characters_ == 1 || (characters_ == 2 && openedWithDigitPair_);
    // Only the first FNC1 in one of these places is a designator. Once fnc1Position_ is set, a
    // further one is a separator, even if no data has come in between.
    if (fnc1Position_ == 0 && (first || second)) {
      fnc1Position_ = first ? 1 : 2;
    } else {
      message_.Put(kGroupSeparator);
    }
    return true;
  }

  bool ShiftUp() {
    upperShift_ = 128;
    return true;
  }

  bool ReadAscii(int codeword) {
    switch (codeword) {
      case kPad:
        return ReadPad();
      case kLatchC40:
        return ReadShifted(kC40);
      case kLatchText:
        return ReadShifted(kText);
      case kLatchX12:
        return ReadTriplets([this](int value) { return PutFrom(kX12, value); });
      case kLatchEdifact:
        return ReadEdifact();
      case kLatchBase256:
        return ReadBase256();
      case kFnc1:
        return PutFnc1();
      case kStructuredAppend:
        return ReadAppendHeader();
      case kReaderProgramming:
        programming_ = true;
        // Reader programming is valid only ahead of the data; later it makes the whole stream
        // malformed.
        return characters_ == 0;
      case kUpperShift:
        return ShiftUp();
      case kMacro05:
        return OpenMacro(kMacro05Header);
      case kMacro06:
        return OpenMacro(kMacro06Header);
      case kEci:
        return ReadEci();
      case kUnlatch:
        // ReadTriplets leaves a single last codeword to ASCII, and that codeword may be the
        // unlatch itself.
        return true;
      default:
        return PutAsciiData(codeword);
    }
  }

  // Below kPad a codeword is the character plus one, so 66 is the letter A (65); above it comes a
  // pair of digits, so kFirstDigitPair + 42 is 42. Zero and whatever ReadAscii has no case for
  // from kLatchC40 upwards are malformed.
  bool PutAsciiData(int codeword) {
    if (codeword <= 0 || codeword >= kLatchC40) return false;
    if (codeword < kPad) {
      PutCharacter(codeword - 1);
    } else {
      // Must be set before characters_ grows, as it asks whether this pair opens the data.
      openedWithDigitPair_ = characters_ == 0;
      message_.PutNumber(codeword - kFirstDigitPair, 2);
      characters_ += 2;
    }
    return true;
  }

  // A leading pad is skipped, unless the symbol is marked as empty.
  bool ReadPad() {
    constexpr std::array kEmptySymbol{int{kPad}, 21, 70};
    const bool markedEmpty = words_.size() >= 3 && std::ranges::equal(words_.first(3), kEmptySymbol);
    // position_ already counts this pad, so a leading one has position 1. Any other moves to the
    // end of the words, which ends the loop in Run without looking at what follows.
    if (position_ > 1 || markedEmpty) position_ += Remaining();
    return true;
  }

  bool ReadAppendHeader() {
    constexpr int kHeaderWords = 3;
    if (!message_.Empty() || Remaining() < kHeaderWords) return false;
    // Written past PutCharacter, so characters_ stays 0 and an FNC1 right after the header still
    // counts as first.
    for (int word = 0; word < kHeaderWords; ++word) message_.Put(static_cast<uint8_t>(Next()));
    append_ = CvxAppend::Structured;
    return true;
  }

  bool OpenMacro(std::string_view header) {
    // A macro codeword after data is skipped rather than refused. The header itself counts as
    // data, so a second macro codeword is skipped as well.
    if (characters_ > 0) return true;
    for (const char character : header) PutCharacter(character);
    inMacro_ = true;
    return true;
  }

  // The first codeword tells how many follow, each a digit in base 254.
  bool ReadEci() {
    struct Form {
      int firstCodeword;
      int moreCodewords;
      int firstNumber;
    };
    // The search takes the first form that fits, so the forms must run from the highest first
    // codeword down; a codeword of 0 fits none. The ranges join up: 127 alone is 126, and 128
    // followed by 1 is 0 * 254 + 1 - 1 + 127 = 127.
    constexpr std::array<Form, 3> kForms = {{{192, 2, 16383}, {128, 1, 127}, {1, 0, 0}}};
    constexpr int kLargestEci = 999999;

    const int first = Remaining() > 0 ? Next() : 0;
    const auto* const form = std::ranges::find_if(kForms, [first](const Form& f) { return first >= f.firstCodeword; });
    if (form == kForms.end() || Remaining() < form->moreCodewords) return false;
    int number = first - form->firstCodeword;
    for (int word = 0; word < form->moreCodewords; ++word) number = number * 254 + Next() - 1;
    number += form->firstNumber;
    if (number > kLargestEci) return false;
    CvxPutEci(message_, number);
    metEci_ = true;
    return true;
  }

  // A single codeword at the end of the data is ASCII without an unlatch.
  template <typename Take>
  bool ReadTriplets(Take take) {
    while (Remaining() >= 2) {
      const int high = Next();
      if (high == kUnlatch) break;
      // Two codewords hold three values in base 40, plus one: 89 and 191 give 22974, which is 14,
      // 14, 14. Only two zero codewords make this negative.
      const int packed = high * 256 + Next() - 1;
      if (packed < 0 || !take(packed / (kTripletBase * kTripletBase)) || !take(packed / kTripletBase % kTripletBase) ||
          !take(packed % kTripletBase)) {
        return false;
      }
    }
    return true;
  }

  bool ReadShifted(const ShiftedSets& sets) {
    enum class Set { Control, Punctuation, Third, Basic };
    // Kept outside the lambda, so that a shift in the last value of one triplet still applies to
    // the first value of the next. The exchange makes each shift last for one value. The order of
    // Set must match the shift values, since they are cast to it.
    Set set = Set::Basic;
    return ReadTriplets([&](int value) {
      switch (std::exchange(set, Set::Basic)) {
        case Set::Control:
          if (value < kControlCharacters) PutCharacter(value);
          return value < kControlCharacters;
        case Set::Punctuation:
          if (value == kPunctuationFnc1) return PutFnc1();
          return value == kPunctuationUpperShift ? ShiftUp() : PutFrom(kPunctuation, value);
        case Set::Third:
          return PutFrom(sets.third, value);
        case Set::Basic:
          break;
      }
      if (value >= kShiftValues) return PutFrom(sets.basic, value - kShiftValues);
      set = static_cast<Set>(value);
      return true;
    });
  }

  // Four values of six bits to three codewords. ASCII resumes at the first codeword that is still untouched.
  bool ReadEdifact() {
    while (Remaining() >= 3) {
      int group = 0;
      for (int word = 0; word < 3; ++word) group = group << 8 | Next();
      for (int bitsLeft = 18; bitsLeft >= 0; bitsLeft -= 6) {
        const int value = group >> bitsLeft & 63;
        if (value == kEdifactUnlatch) {
          // Gives back the codewords that lie wholly behind the unlatch: two if it is the first of
          // the four values (18 / 8), one if it is the second (12 / 8), none after that.
          position_ -= bitsLeft / 8;
          return true;
        }
        PutCharacter(EdifactCharacter(value));
      }
    }
    return true;
  }

  bool ReadBase256() {
    constexpr int kLongForm = 250;
    if (Remaining() == 0) return true;
    int length = NextBase256();
    // A long length takes a second codeword: 250 followed by 5 is 1 * 250 + 5 = 255.
    if (length >= kLongForm && Remaining() > 0) length = (length - kLongForm + 1) * kLongForm + NextBase256();
    // Zero stands for the rest of the symbol, and a length that runs past the end is cut to it.
    if (length == 0 || length > Remaining()) length = Remaining();
    // These bytes bypass PutCharacter, so neither an upper shift nor backslash escaping touches
    // them, and they are counted separately below.
    for (int byte = 0; byte < length; ++byte) message_.Put(NextBase256());
    characters_ += length;
    return true;
  }

  std::span<const int> words_;
  MxResult& result_;
  TextWriter& message_;
  bool escapesBackslash_;

  int position_ = 0;
  int characters_ = 0;  // of data: neither designators nor the append header count
  int upperShift_ = 0;
  int fnc1Position_ = 0;  // 1 or 2 when FNC1 came there
  bool metEci_ = false;
  bool openedWithDigitPair_ = false;
  bool inMacro_ = false;
  bool programming_ = false;
  CvxAppend append_ = CvxAppend::None;
};

}  // namespace

bool CvxDmDecodeData(std::span<const int> dataWords, MxResult& result) {
  return CvxDecodeMessage<MessageDecoder>(dataWords, result);
}

}  // namespace kestro
