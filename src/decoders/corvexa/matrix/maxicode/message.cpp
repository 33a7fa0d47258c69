/*
 * Turns corrected MaxiCode codewords into text and labels the result. CvxMaxiDecodeMessage writes
 * the carrier's fields first, if the mode has them, then the remaining data through one of two
 * paths: CvxMaxiReverseData for old symbols, DecodeText for the others. Both append to the same
 * writer, so the length after the carrier's fields is kept to let CvxMaxiMoveHeader find the seam.
 * TextDecoder does its whole work in its constructor; afterwards it can only be asked about an
 * ECI.
 */
#include "decoders/corvexa/matrix/maxicode/message.h"

#include <algorithm>
#include <bit>

#include "base/static_vector.h"
#include "decoders/symbology/maxicode/code_sets.h"

namespace kestro {
namespace {

using namespace maxicode;

// Runs the data codewords through the code sets.
class TextDecoder {
 public:
  // With `escapes`, backslashes in the data are doubled.
  TextDecoder(std::span<const int> words, TextWriter& message, bool escapes)
      : words_(words), message_(message), escapes_(escapes) {
    // A pad at the very front comes with one more codeword that is not text, so both are dropped.
    if (!words_.empty() && words_.front() == kPadInSetA) Take(2);
    while (const auto word = Take(1)) CvxMaxiDecodeChar(*word);
  }

  bool HasEci() const { return hasEci_; }

 private:
  // So many codewords as one number.
  std::optional<uint32_t> Take(size_t count) {
    // When too few codewords are left, they are used up all the same. The caller gets nothing, and
    // the decoding loop ends.
    const std::span<const int> taken = words_.first(std::min(count, words_.size()));
    words_ = words_.subspan(taken.size());
    if (taken.size() < count) return std::nullopt;
    uint32_t value = 0;
    for (const int word : taken) value = value << kWordBits | (word & kWordMask);
    return value;
  }

  void CvxMaxiDecodeChar(uint32_t word) {
    // The set is chosen before the count goes down, so that the last shifted character still uses
    // the shifted set.
    const CodeSet set = shiftsLeft_ > 0 ? shifted_ : latched_;
    shiftsLeft_ = std::max(shiftsLeft_ - 1, 0);
    const int entry = kCodeSets[set][word];
    if (entry < kShiftA) return CvxPutData(message_, static_cast<uint8_t>(entry), escapes_);
    // This relies on the shift entries having the same order as the code sets.
    if (entry <= kShiftE) return Shift(static_cast<CodeSet>(entry - kShiftA), 1);
    switch (entry) {
      case kTwoShiftA:
        return Shift(kSetA, 2);
      case kThreeShiftA:
        return Shift(kSetA, 3);
      case kLatchA:
        return Latch(kSetA);
      case kLatchB:
        return Latch(kSetB);
      case kLockIn:
        // Makes the set that this codeword was read in permanent, which may be a shifted one.
        return Latch(set);
      case kEci:
        return CvxMaxiEmitEci();
      case kNumericShift:
        // Five codewords are 30 bits, which fit the 32 that Take returns.
        if (const auto number = Take(5)) message_.PutNumber(*number, 9);
        return;
      default:
        return;
    }
  }

  void Shift(CodeSet set, int characters) {
    shifted_ = set;
    shiftsLeft_ = characters;
  }

  void Latch(CodeSet set) {
    latched_ = set;
    shiftsLeft_ = 0;
  }

  // The leading ones of the first codeword say how many more follow; each codeword adds five bits.
  void CvxMaxiEmitEci() {
    const auto first = Take(1);
    // Moving the six bits to the top of a byte lets the leading ones be counted. 34 is 100010 in
    // binary, so one more codeword follows.
    const int more = std::min(std::countl_one(static_cast<uint8_t>(first.value_or(0) << 2)), 3);
    const auto rest = Take(more);
    // An ECI ends a pending shift, even when it is cut short, but leaves the latched set alone.
    shiftsLeft_ = 0;
    if (!first || !rest) return;
    // The mask removes the leading ones. With 34 followed by 5, 34 * 64 + 5 = 2181, and its low
    // ten bits are 133.
    CvxPutEci(message_, (*first << kWordBits * more | *rest) & ((1U << 5 * (more + 1)) - 1));
    hasEci_ = true;
  }

  std::span<const int> words_;
  TextWriter& message_;
  bool escapes_;
  CodeSet latched_ = kSetA;
  CodeSet shifted_ = kSetA;
  int shiftsLeft_ = 0;
  bool hasEci_ = false;
};

// The primary message is one number, the first codeword lowest: mode, postal code, country and class of service.
void CvxMaxiCarrierPrimary(const CvxMaxiCodewords& words, CvxMaxiMode mode, TextWriter& message) {
  constexpr int kUnitedStates = 840;
  constexpr int kLongestZip = 9;
  uint64_t primary = 0;
  // Ten words of six bits make 60, so the number fits into 64.
  for (int i = kPrimaryDataWords - 1; i >= 0; --i) primary = primary << kWordBits | (words[i] & kWordMask);
  const auto field = [primary](PrimaryField field) { return static_cast<int>(field.Of(primary)); };
  const int country = field(kCountryField);

  if (mode.number == 2 || (mode.number == 0 && country == kUnitedStates)) {
    const int length = field(kPostalLengthField);
    // Mode 0 takes the full nine digits whatever the length field says. Otherwise a length of 0 or
    // above 9 also means nine.
    message.PutNumber(field(kPostalCodeField),
                      mode.number == 0 || length == 0 ? kLongestZip : std::min(length, kLongestZip));
  } else {
    const uint64_t letters = kPostalLettersField.Of(primary);
    for (int shift = kPostalLettersField.bits - kWordBits; shift >= 0; shift -= kWordBits) {
      if (const int entry = kCodeSets[kSetA][letters >> shift & kWordMask]; entry < kShiftA)
        message.Put(static_cast<uint8_t>(entry));
    }
    // Trims the padding of a short postal code. If it is all spaces, the search finds nothing, and
    // adding one to that result wraps to 0 and empties the text.
    message.Truncate(message.Text().find_last_not_of(' ') + 1);
  }
  message.Printf("\035%03d\035%03d\035", country, field(kServiceClassField));
}

// The header of an ISO/IEC 15434 transport message and its year belong before the carrier's fields.
void CvxMaxiMoveHeader(TextWriter& message, size_t primaryLength) {
  constexpr std::string_view kHeader =
      "[)>\036"
      "01\035";
  const size_t end = primaryLength + kHeader.size() + 2;
  if (message.Size() < end || !message.Text().substr(primaryLength).starts_with(kHeader)) return;
  const auto text = message.Written().begin();
  // The fields and the header change places, and the text after the year stays where it is.
  std::rotate(text, text + primaryLength, text + end);
}

void CvxMaxiReverseData(const CvxMaxiCodewords& words, CvxMaxiMode mode, TextWriter& message) {
  const auto putBackwards = [&](int first, int count) {
    for (int i = first + count - 1; i >= first; --i) message.Put(OldSetCharacter(words[i] & kWordMask));
  };
  if (!mode.HasCarrierMessage()) putBackwards(1, kPrimaryDataWords - 1);
  // The blocks too are taken from the last to the first, and the check words at the end of each
  // are left out.
  for (int block = kCodewords - kCvxMaxiOldBlockWords; block >= kPrimaryWords; block -= kCvxMaxiOldBlockWords) {
    putBackwards(block, kCvxMaxiOldBlockDataWords);
  }
}

// Answers whether there was an ECI. An ECI anywhere puts the whole text into escape form, also what came before it.
bool DecodeText(std::span<const int> words, CvxMaxiMode mode, TextWriter& message) {
  StaticVector<int, kCodewords> data;
  // Without a carrier message the primary words hold text as well, except for word 0 with the
  // mode.
  if (!mode.HasCarrierMessage()) data.Append(words.subspan(1, kPrimaryDataWords - 1));
  data.Append(words.subspan(kPrimaryWords, mode.SecondaryDataWords()));
  const size_t start = message.Size();
  if (!TextDecoder(data, message, false).HasEci()) return false;
  // Cuts back to `start`, not to nothing, so that the carrier's fields survive the second pass.
  message.Truncate(start);
  TextDecoder(data, message, true);
  return true;
}

}  // namespace

void CvxMaxiDecodeMessage(const CvxMaxiCodewords& words, CvxMaxiMode mode, MxResult& result) {
  result.Reset();
  TextWriter& message = result.message;
  if (mode.HasCarrierMessage()) CvxMaxiCarrierPrimary(words, mode, message);
  const size_t primaryLength = message.Size();
  if (mode.IsOld()) CvxMaxiReverseData(words, mode, message);
  const bool hasEci = !mode.IsOld() && DecodeText(words, mode, message);
  if (mode.HasCarrierMessage()) CvxMaxiMoveHeader(message, primaryLength);

  // A carrier message adds 1 and an ECI adds 2, so both together give '3'.
  const int modifier = mode.IsReaderProgramming() ? 'G' : '0' + mode.HasCarrierMessage() + 2 * hasEci;
  result.MarkRead(CvxLetter::MaxiCode, {'U', static_cast<uint8_t>(modifier)});
}

}  // namespace kestro
