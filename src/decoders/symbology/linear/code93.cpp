/*
 * Checks the values of a Code 93 symbol, undoes the layout of its error-correcting form and turns
 * data values into text. ArrangeAsBlock puts the values in block order and DataOfBlock takes the
 * data out of that order again, both in place on the caller's values. DecodeData feeds the data
 * one value at a time to a DataDecoder, whose mode decides how each is read. Incomplete groups and
 * pending shifts stay in the decoder between calls, so Finish must follow the last Take.
 */
#include "decoders/symbology/linear/code93.h"

#include <algorithm>

#include "decoders/symbology/linear/check_digit.h"
#include "decoders/symbology/linear/code39.h"
#include "decoders/symbology/linear/full_ascii.h"

namespace kestro::code93 {
namespace {

// The values that only the extended forms have.
constexpr int kEciEscape = 47;
constexpr int kNumericLatch = 48;
constexpr int kByteLatch = 49;
constexpr int kBracketLatch = 50;
constexpr int kFnc1 = 51;
constexpr int kMarker = 52;

constexpr bool IsLetter(int value) { return value >= 10 && value <= 35; }
constexpr bool IsShift(int value) { return value >= kFirstShift && value < kStandardValues; }
constexpr bool IsLatch(int value) { return value >= kNumericLatch && value <= kBracketLatch; }
// For values up to 42, which Code 39 and Code 93 share; shifts and extended values are sorted out
// before.
constexpr uint8_t CharacterOf(int value) { return code39::kAlphabet[value]; }

class DataDecoder {
 public:
  explicit DataDecoder(TextWriter& text) : text_(text) {}

  void Take(int value) {
    // runLeft_ starts one above the length of the run, so the shift ends before the first value
    // after the run is read. Shifts and latches inside the run count too.
    if (runLeft_ == 1) runShift_ = kNoShift;
    if (runLeft_ > 0) --runLeft_;
    if (IsLatch(value)) return Latch(value);
    if (value == kFnc1) return Fnc1();
    // Numeric groups are in base 48 and use 47 as a digit, so this must come before the test for
    // kEciEscape.
    if (mode_ == Mode::Numeric) return TakeNumeric(value);
    if (value == kEciEscape) return;
    mode_ == Mode::Text ? TakeText(value) : TakeByte(value);
  }

  // Returns the increase of the AIM modifier.
  int Finish() {
    // A lone value at the end of the data gets the high bit; one before a latch does not.
    LeaveMode(kHighBit);
    return modifierIncrease_;
  }

 private:
  enum class Mode { Text, Numeric, Byte, Bracketed };

  static constexpr uint8_t kNoShift = 0;
  static constexpr uint8_t kHighBit = 0x80;
  static constexpr int kGroupValues = 3;

  // The latch to the current mode leads back to text.
  void Latch(int latch) {
    const Mode target = latch == kNumericLatch ? Mode::Numeric : latch == kByteLatch ? Mode::Byte : Mode::Bracketed;
    // Pending values belong to the old mode and must be written before mode_ changes.
    LeaveMode(0);
    mode_ = target == mode_ ? Mode::Text : target;
    if (mode_ == Mode::Text) shift_ = kNoShift;
    if (mode_ == Mode::Bracketed) text_.Put('[');
  }

  void LeaveMode(uint8_t loneValueBit) {
    if (mode_ == Mode::Numeric) return FlushNumeric();
    if (mode_ == Mode::Bracketed) text_.Put(']');
    // Leftover values are split again and written as characters: 10 and 11 were gathered as 481
    // and give AB.
    if (groupCount_ == 2) text_.Put(CharacterOf(group_ / kFirstShift));
    if (groupCount_ > 0) text_.Put(CharacterOf(group_ % kFirstShift) | (groupCount_ == 1 ? loneValueBit : 0));
    group_ = groupCount_ = 0;
  }

  void Fnc1() {
    // The tests below look at the text so far, so pending digits have to be in it.
    if (mode_ == Mode::Numeric) FlushNumeric();
    const ByteView text = text_.Written();
    const bool afterLetter = text.size() == 1 && (IsUpper(text[0]) || IsLower(text[0]));
    const bool afterTwoDigits = text.size() == 2 && IsDigit(text[0]) && IsDigit(text[1]);
    if (text.empty()) {
      modifierIncrease_ += 16;
    } else if (afterLetter || afterTwoDigits) {
      modifierIncrease_ += 8;
    } else {
      text_.Put(')');
    }
  }

  // A shift before anything but a letter starts a run of shifted letters; a shift inside its own run lifts it once.
  void TakeText(int value) {
    if (IsShift(value) && shift_ == kNoShift) {
      shift_ = full_ascii::kShifts[value - kFirstShift];
      return;
    }
    if (IsShift(value) || (!IsLetter(value) && shift_ != kNoShift && runShift_ == kNoShift)) {
      runShift_ = shift_;
      // One more than the values covered, 3 to 12 for a digit and 13 to 23 for 36 to 46. (+) 0 A B
      // C D gives abcD: the count starts at 4, and D finds 1 left.
      runLeft_ = value < 10 ? value + 4 : value - 22;
    } else if (IsLetter(value) && shift_ != runShift_) {
      text_.Put(full_ascii::Shifted(shift_ != kNoShift ? shift_ : runShift_, CharacterOf(value)));
    } else {
      text_.Put(CharacterOf(value));
    }
    shift_ = kNoShift;
  }

  void TakeNumeric(int value) {
    group_ = group_ * kNumericLatch + value;
    if (++groupCount_ == kGroupValues) FlushNumeric();
  }

  void FlushNumeric() {
    if (groupCount_ == 1) text_.PutNumber(group_ % 10);
    if (groupCount_ == 2) text_.PutNumber(group_ % 1000, 3);
    // Three values count up to 110591. 5, 17, 9 make 12345, written whole; from 100000 on only the
    // last four digits are kept, so 100042 gives 0042.
    if (groupCount_ == 3) group_ < 100000 ? text_.PutNumber(group_, 5) : text_.PutNumber(group_ % 10000, 4);
    group_ = groupCount_ = 0;
  }

  void TakeByte(int value) {
    if (IsShift(value)) {
      shift_ = full_ascii::kShifts[value - kFirstShift];
    } else if (shift_ != kNoShift) {
      TakeShiftedByte(value);
    } else {
      group_ = group_ * kFirstShift + value;
      if (++groupCount_ == kGroupValues) WriteByteGroup();
    }
  }

  // A shifted digit is written as itself and the mode stays. A shifted letter gets the high bit
  // and returns to text without a latch.
  void TakeShiftedByte(int value) {
    shift_ = kNoShift;
    if (value < 10) text_.Put(CharacterOf(value));
    if (!IsLetter(value)) return;
    if (mode_ == Mode::Bracketed) text_.Put(']');
    if (mode_ == Mode::Byte) runShift_ = kNoShift;
    text_.Put(CharacterOf(value) | kHighBit);
    mode_ = Mode::Text;
    group_ = groupCount_ = 0;
  }

  // What three values can count beyond two bytes stands for four, three or two digits.
  void WriteByteGroup() {
    const int beyond = group_ - 0x10000;
    if (beyond < 0) {
      // High byte first: 8, 18, 19 make 18537, which is 0x4869 and gives Hi.
      text_.Put(static_cast<uint8_t>(group_ >> 8));
      text_.Put(static_cast<uint8_t>(group_));
    } else if (beyond < 10000) {
      text_.PutNumber(beyond, 4);
    } else if (beyond < 11000) {
      // A group of 75578 is 10042 beyond and gives 042.
      text_.PutNumber(beyond % 1000, 3);
    } else {
      text_.PutNumber(beyond % 100, 2);
    }
    group_ = groupCount_ = 0;
  }

  TextWriter& text_;
  Mode mode_ = Mode::Text;
  uint8_t shift_ = kNoShift;
  uint8_t runShift_ = kNoShift;
  int runLeft_ = 0;
  int group_ = 0;
  int groupCount_ = 0;
  int modifierIncrease_ = 0;
};

constexpr size_t kEndValues = kCorrectionValues / 2;
constexpr size_t kMiddleValues = 2;

constexpr size_t MarkerIndex(size_t count) { return (count - 1) / 2; }

}  // namespace

bool EndsWithChecks(std::span<const int> values, Form form) {
  const int modulus = form == Form::Standard ? kStandardValues : kExtendedValues;
  // The range test comes first, so kNoValue, or an extended value in the standard form, never
  // reaches the weighted sums.
  return values.size() >= 2 && std::ranges::all_of(values, [&](int value) { return value >= 0 && value < modulus; }) &&
         EndsWithWeightedCheck(values.first(values.size() - 1), 20, modulus) &&
         EndsWithWeightedCheck(values, 15, modulus, form == Form::ExtendedAppended ? 1 : 0);
}

bool ShiftsPrecedeLetters(std::span<const int> data) {
  for (size_t i = 0; i < data.size(); ++i) {
    // A shift at the very end or before another shift fails too; empty data passes.
    if (IsShift(data[i]) && (i + 1 == data.size() || !IsLetter(data[i + 1]))) return false;
  }
  return true;
}

bool ArrangeAsBlock(std::span<int> values) {
  if (values.size() < kCorrectionValues + kMiddleValues) return false;
  const size_t marker = MarkerIndex(values.size());
  const int dataCount = static_cast<int>(values.size() - kCorrectionValues - kMiddleValues);
  // Nothing has been moved yet when this fails.
  if (values[marker] != kMarker || values[marker + 1] != dataCount) return false;
  std::ranges::reverse(values);
  // The reversal brought the last three check values to the front. This moves them behind the
  // data, next to the other three, so that all six end the block.
  std::rotate(values.begin(), values.begin() + kEndValues, values.end() - kEndValues);
  return true;
}

std::span<int> DataOfBlock(std::span<int> block) {
  const std::span<int> data = block.first(block.size() - kCorrectionValues);
  std::ranges::reverse(data);
  // Of twelve values the marker is at 5, or at 2 without the three leading check values. Closing
  // the gap drops it and the length behind it.
  std::shift_left(data.begin() + (MarkerIndex(block.size()) - kEndValues), data.end(), kMiddleValues);
  return data.first(data.size() - kMiddleValues);
}

std::optional<int> DecodeData(std::span<const int> data, TextWriter& text) {
  DataDecoder decoder(text);
  for (const int value : data) {
    // Earlier values have been decoded by now, so text may already hold part of the output.
    if (value < 0 || value >= kMarker) return std::nullopt;
    decoder.Take(value);
  }
  return decoder.Finish();
}

}  // namespace kestro::code93
