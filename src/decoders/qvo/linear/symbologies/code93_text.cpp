// The text of Code 93 values: the characters and Full ASCII pairs of the standard symbol, and the escapes, numeric
// and byte compaction, FNC1, structure header and shift runs of the extended form.
#include <algorithm>

#include "decoders/qvo/linear/symbologies/code93.h"
#include "decoders/symbology/linear/code39.h"
#include "decoders/symbology/linear/full_ascii.h"

namespace kestro::qvo {

namespace {

// Values up to this one index the Code 39 alphabet directly; 43 and above are functions, never
// characters.
constexpr uint8_t kLastCharacter = 42;  // '%'
// The order matters: a shift's distance from 43 picks its entry in full_ascii::kShifts.
constexpr uint8_t kFirstShift = 43, kLastShift = 46;
constexpr uint8_t kEscape = 47, kNumeric = 48, kByte = 49, kDoubleByteRun = 50, kFnc1 = 51, kHeader = 52;
constexpr uint8_t kGroupSeparator = 29;
constexpr uint8_t kBackslash = '\\';
constexpr uint8_t kHighBit = 128;

constexpr bool IsLetter(uint8_t v) { return v >= 10 && v <= 35; }
constexpr bool IsDigitValue(uint8_t v) { return v <= 9; }
constexpr bool IsShift(uint8_t v) { return v >= kFirstShift && v <= kLastShift; }
// The lookup is unchecked, so callers first make sure that v is at most kLastCharacter.
uint8_t CharacterOf(uint8_t v) { return uint8_t(code39::kAlphabet[v]); }
uint8_t Shifted(uint8_t shift, uint8_t letter) {
  return full_ascii::Shifted(uint8_t(full_ascii::kShifts[size_t(shift - kFirstShift)]), CharacterOf(letter));
}

// Walks the values with one cursor, at_. Handlers move it past what they consumed and append to
// the caller's state; a false return rejects the symbol, but text already written stays in the
// state.
class Interpreter {
 public:
  Interpreter(QvoCode93State& state, std::span<const uint8_t> data, bool extended)
      : s_(state), data_(data), extended_(extended) {}

  bool Run() {
    // With exactly three values the header is not parsed: Next() then skips the leading 52 and
    // reads the other two as ordinary values.
    if (extended_ && !data_.empty() && data_[0] == kHeader && data_.size() != 3 && !Header()) return false;
    while (at_ < data_.size())
      if (!Next()) return false;
    return true;
  }

 private:
  size_t Left() const { return data_.size() - at_; }

  bool Next() {
    const uint8_t v = data_[at_];
    if (v <= kLastCharacter) {
      QvoCode93PutChar(s_, CharacterOf(v));
      ++at_;
      return true;
    }
    if (IsShift(v)) return Shift(v);
    // Above the shifts, the standard symbol has no valid values, so 47 and up fail here unless the
    // form is extended.
    if (!extended_) return false;
    switch (v) {
      case kEscape:
        return Escape();
      case kNumeric:
        return Numeric(data_.size());
      case kByte:
      case kDoubleByteRun:
        return ByteRun(v);
      case kFnc1:
        ++at_;
        Fnc1();
        return true;
      case kHeader:
        ++at_;  // a split character left in the data
        return true;
      default:
        return false;
    }
  }

  bool Shift(uint8_t shift) {
    // Recorded before the character is put, because QvoCode93PutChar() doubles a backslash unless
    // the last function was an escape.
    s_.lastFunction = shift;
    // A shift and a letter are one Full ASCII character in both forms. Without a letter the
    // standard form fails, and a shift as the last value fails in either form.
    if (Left() >= 2 && IsLetter(data_[at_ + 1])) {
      QvoCode93PutChar(s_, Shifted(shift, data_[at_ + 1]));
      at_ += 2;
      return true;
    }
    if (!extended_ || Left() < 2) return false;
    // A shift run: the value after the shift counts the values it covers.
    const uint8_t count = data_[at_ + 1];
    // Letters (10 to 35) were taken as pairs above, so the count skips them: 0 to 9 cover 3 to 12
    // values and 36 to 46 cover 13 to 23. A count of 5 covers 8 values, a count of 36 covers 13.
    size_t covered = 0;
    if (IsDigitValue(count))
      covered = count + 3u;
    else if (count >= 36 && count <= kLastShift)
      covered = count - 23u;
    else {
      ++at_;  // the shift is dropped; interpretation goes on at the value
      return true;
    }
    at_ += 2;
    // A count that reaches past the data is cut to it and is no error. The count is of values, not
    // characters, so a two-value pair inside the run uses up two.
    const size_t end = std::min(data_.size(), at_ + covered);
    while (at_ < end) {
      const uint8_t v = data_[at_];
      if (IsLetter(v)) {
        QvoCode93PutChar(s_, Shifted(shift, v));
        ++at_;
      } else if (v <= kLastCharacter) {
        QvoCode93PutChar(s_, CharacterOf(v));
        ++at_;
      } else if (v == shift) {
        if (at_ + 1 >= data_.size()) return false;
        const uint8_t plain = data_[at_ + 1];
        if (plain > kLastCharacter) return false;
        QvoCode93PutChar(s_, CharacterOf(plain));
        at_ += 2;
      } else if (IsShift(v)) {
        if (at_ + 1 >= data_.size() || !IsLetter(data_[at_ + 1])) return false;
        QvoCode93PutChar(s_, Shifted(v, data_[at_ + 1]));
        at_ += 2;
      } else if (v == kNumeric) {
        if (!Numeric(end)) return false;
      } else if (v == kFnc1) {
        ++at_;
        Fnc1();
      } else {
        return false;
      }
    }
    return true;
  }

  // FNC1 first, in the second position (after one letter, or one or two digits), or a group separator.
  void Fnc1() {
    s_.lastFunction = kFnc1;
    const auto isDigit = [&](uint32_t i) { return s_.out[i] >= '0' && s_.out[i] <= '9'; };
    if (s_.outCount == 0) {
      s_.flags |= code93_flag::kFnc1First;
    } else if (s_.outCount == 1 && isDigit(0)) {
      // One leading digit is widened to two, so "7" becomes "07". The limit is tested because the
      // digit moves to out[1]; if there is no room the flag is still set.
      if (s_.outLimit >= 2) {
        s_.out[1] = s_.out[0];
        s_.out[0] = '0';
        s_.outCount = 2;
      }
      s_.flags |= code93_flag::kFnc1Second;
    } else if ((s_.outCount == 1 && s_.out[0] >= 'A' && s_.out[0] <= 'Z') ||
               (s_.outCount == 2 && isDigit(0) && isDigit(1))) {
      s_.flags |= code93_flag::kFnc1Second;
    } else {
      QvoCode93PutByte(s_, kGroupSeparator);
    }
  }

  // A backslash and six digits built from one to four values.
  bool Escape() {
    s_.lastFunction = kEscape;
    ++at_;
    const auto take = [&](uint32_t& v) {
      if (at_ >= data_.size()) return false;
      v = data_[at_++];
      return true;
    };
    uint32_t a = 0, b = 0, c = 0, d = 0, number = 0;
    // The first value chooses the length of the escape: up to 43 it is the number itself, 44 adds
    // one value, 45 two, and 46 to 51 three.
    if (!take(a) || a > kFnc1) return false;
    if (a < 44) {
      number = a;
    } else if (a == 44) {
      if (!take(b)) return false;
      number = b + 44;
    } else if (a == 45) {
      if (!take(b) || !take(c)) return false;
      // The constants are powers of 52, and the offsets 44, 96 and 2800 make the ranges follow on
      // from one another. Values 45, 1, 2 give 52 + 2 + 96 = 150, written as "\000150".
      number = 52 * b + c + 96;
    } else {
      if (!take(b) || !take(c) || !take(d)) return false;
      number = 140608 * (a - 46) + 2704 * b + 52 * c + d + 2800;
    }
    // PutByte, not PutChar: this backslash introduces the escape and must not be doubled.
    QvoCode93PutByte(s_, kBackslash);
    QvoCode93PutDigits(s_, number, 6);
    return true;
  }

  // Groups of three values as five digits (four above 99999), the rest as one or two shorter numbers.
  bool Numeric(size_t limit) {
    // Looks ahead for the end of the section, counting values without FNC1, before the cursor
    // moves.
    size_t end = at_ + 1;
    size_t counted = 0;
    while (end < limit && (data_[end] < kNumeric || data_[end] == kFnc1)) {
      if (data_[end] != kFnc1) ++counted;
      ++end;
    }
    ++at_;
    if (counted < 3) return true;  // nothing to compact: the values are read one by one
    std::array<uint32_t, 3> group{};
    size_t n = 0;
    for (; at_ < end; ++at_) {
      const uint8_t v = data_[at_];
      if (v == kFnc1) {
        // FNC1 may stand between groups but not split one.
        if (n != 0) return false;
        Fnc1();
        continue;
      }
      group[n++] = v;
      if (n == 3) {
        // Base 48: values 1, 2, 3 give 2304 + 96 + 3 = 2403, written "02403". Values 43, 20, 16
        // give 100048, written as the four digits "0048".
        const uint32_t number = 2304 * group[0] + 48 * group[1] + group[2];
        if (number > 99999)
          QvoCode93PutDigits(s_, number - 100000, 4);
        else
          QvoCode93PutDigits(s_, number, 5);
        n = 0;
      }
    }
    // Leftovers keep no leading zero beyond their form: 7 gives "7", 12 gives "12"; the pair 2, 30
    // gives 126 and so three digits.
    if (n == 1) QvoCode93PutDigits(s_, group[0], group[0] > 9 ? 2 : 1);
    if (n == 2) {
      const uint32_t number = 48 * group[0] + group[1];
      QvoCode93PutDigits(s_, number, number > 99 ? 3 : 2);
    }
    // A second numeric value closes the section and is consumed; lastFunction goes back to the
    // byte run closed last. Any other value stays for the caller.
    if (at_ < data_.size() && data_[at_] == kNumeric) {
      ++at_;
      s_.lastFunction = s_.latchedByte;
    }
    return true;
  }

  bool ByteRun(uint8_t start) {
    s_.lastFunction = start;
    ++at_;
    size_t end = at_;
    while (end < data_.size() && data_[end] != kNumeric && data_[end] != kByte && data_[end] != kDoubleByteRun) ++end;
    bool closed = false;
    while (at_ < end) {
      const size_t left = end - at_;
      const uint8_t c1 = data_[at_];
      // Value 43 escapes a single digit here: 43, 5 writes '5'. It is tested before the base 43
      // groups, where it would be out of range.
      if (c1 == kFirstShift && left >= 2) {
        QvoCode93PutByte(s_, uint32_t('0' + data_[at_ + 1]));
        at_ += 2;
      } else if (c1 == kFnc1) {
        QvoCode93PutByte(s_, kGroupSeparator);
        ++at_;
      } else if (left >= 3) {
        // Base 43: below 65536 the number is passed on as a value, above it stands for four, three
        // or two digits. Values 35, 19, 4 give exactly 65536 and so "0000". A first value of 44 or
        // more always lands beyond kEnd and fails.
        const uint32_t v = 1849 * c1 + 43 * data_[at_ + 1] + data_[at_ + 2];
        constexpr uint32_t kFour = 65536, kThree = 75536, kTwo = 76536, kEnd = 76636;
        if (v < kFour)
          QvoCode93PutByte(s_, v);
        else if (v < kThree)
          QvoCode93PutDigits(s_, v - kFour, 4);
        else if (v < kTwo)
          QvoCode93PutDigits(s_, v - kThree, 3);
        else if (v < kEnd)
          QvoCode93PutDigits(s_, v - kTwo, 2);
        else
          return false;
        at_ += 3;
      } else if (left == 1) {
        if (c1 > kLastCharacter) return false;
        // A lone last value carries a high byte: 10 is 'A' (65), written as 193.
        QvoCode93PutByte(s_, uint32_t(CharacterOf(c1) + kHighBit));
        ++at_;
      } else {
        if (IsShift(c1)) return false;
        // Two values left: they are read one by one, and the run counts as closed.
        closed = true;
        break;
      }
    }
    // The start value repeated closes the run and is consumed. Another function value that ended
    // the run stays for Next() to act on.
    if (!closed && at_ < data_.size() && data_[at_] == start) {
      ++at_;
      closed = true;
    }
    if (closed) {
      s_.latchedByte = start;
      s_.lastFunction = 0;
    }
    return true;
  }

  // Position, total and file identifier of a structured symbol.
  bool Header() {
    constexpr std::array<std::pair<int, int>, 7> kStarts{
        {{9, 10}, {7, 14}, {3, 17}, {8, 20}, {22, 23}, {19, 25}, {20, 27}}};
    if (data_.size() < 2) return false;
    const uint8_t a = data_[1];
    at_ = 2;
    int t = 0, k = 1, value = a, p = 0;
    // Position and total are numbered as a triangle: 0 is 1 of 1, then 1 and 2 are 1 and 2 of 2,
    // then 3 to 5 the three of 3. From 45 on, the value picks a later starting row and the next
    // value counts from there: 45, 12 gives 3 of 11.
    if (a >= 45 && a <= 51) {
      if (data_.size() < 3) return false;
      std::tie(t, k) = kStarts[size_t(a - 45)];
      value = data_[2];
      at_ = 3;
    }
    // A second header value means no position: both position and total become 0.
    if (a == kHeader) {
      p = k = 0;
    } else {
      int previous = -1;
      while (value > t) {
        ++k;
        previous = t;
        t += k;
      }
      p = value - previous;
    }
    // The file identifier is required. The state is written after this test, so a failed header
    // leaves it unchanged.
    if (at_ >= data_.size()) return false;
    s_.position = uint8_t(p);
    s_.total = uint8_t(k);
    s_.fileIdentifier = data_[at_++];
    s_.structure = true;
    s_.flags |= code93_flag::kStructure;
    return true;
  }

  QvoCode93State& s_;
  std::span<const uint8_t> data_;
  bool extended_;
  size_t at_ = 0;
};

}  // namespace

void QvoCode93PutByte(QvoCode93State& state, uint32_t value) {
  const auto put = [&](uint8_t b) {
    // A full buffer marks overflow and drops the byte without failing, so interpretation can still
    // return true; callers have to look at the form flag.
    if (state.outCount >= state.outLimit) {
      state.form |= code93_form::kOverflow;
      return;
    }
    state.out[state.outCount++] = b;
  };
  // In double-byte output each value takes two bytes, high one first: 'A' becomes 0, 65.
  if (state.flags & code93_flag::kDoubleByte) put(uint8_t(value >> 8));
  put(uint8_t(value));
}

void QvoCode93PutChar(QvoCode93State& state, uint32_t value) {
  QvoCode93PutByte(state, value);
  if (value == kBackslash && state.lastFunction != kEscape && (state.flags & code93_flag::kEscape))
    QvoCode93PutByte(state, value);
}

void QvoCode93PutDigits(QvoCode93State& state, uint32_t value, uint32_t digits) {
  // Nine digits keep the divisor within 32 bits. Leading zeros are written and digits above the
  // requested count are dropped.
  constexpr uint32_t kMostDigits = 9;
  digits = std::min(digits, kMostDigits);
  uint32_t divisor = 1;
  for (uint32_t i = 1; i < digits; ++i) divisor *= 10;
  for (; divisor != 0; divisor /= 10) QvoCode93PutByte(state, '0' + value / divisor % 10);
}

bool QvoCode93Interpret(QvoCode93State& state, std::span<const uint8_t> data, bool extended) {
  // The flags are set before any output, since a late escape or double-byte run also changes how
  // the text before it is written.
  if (extended) {
    if (std::find(data.begin(), data.end(), kEscape) != data.end()) state.flags |= code93_flag::kEscape;
    if (std::find(data.begin(), data.end(), kDoubleByteRun) != data.end()) state.flags |= code93_flag::kDoubleByte;
  }
  return Interpreter(state, data, extended).Run();
}

}  // namespace kestro::qvo
