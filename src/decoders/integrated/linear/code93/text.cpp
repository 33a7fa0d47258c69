#include "decoders/integrated/linear/code93/text.h"

#include <optional>
#include <utility>

#include "decoders/integrated/linear/code93/gf53.h"

#include "decoders/integrated/linear/template/pass.h"
#include "decoders/symbology/linear/code39.h"
#include "decoders/symbology/linear/code93.h"
#include "decoders/symbology/linear/full_ascii.h"

namespace kestro {
namespace {

constexpr int kLastCharacter = 42;
constexpr int kFirstLetter = 10, kLastLetter = 35;
constexpr int kChecks = 2;

bool IsLetter(int v) { return v >= kFirstLetter && v <= kLastLetter; }
bool IsShift(int v) { return v >= code93::kFirstShift && v < code93::kStandardValues; }

}  // namespace

int IntgCode93CharText(int value) {
  if (value < 0 || value > kLastCharacter) return -1;
  return code39::kAlphabet[static_cast<size_t>(value)];
}

int IntgCode93FullAscii(int shift, int value) {
  if (!IsShift(shift) || !IsLetter(value)) return -1;
  return full_ascii::Shifted(
      static_cast<uint8_t>(full_ascii::kShifts[static_cast<size_t>(shift - code93::kFirstShift)]),
      static_cast<uint8_t>('A' + value - kFirstLetter));
}

bool IntgCode93Output::PutDigits(uint32_t value, int n) {
  std::array<uint8_t, 10> digits{};
  for (int i = n - 1; i >= 0; --i, value /= 10) digits[static_cast<size_t>(i)] = static_cast<uint8_t>('0' + value % 10);
  if (value != 0) return false;
  for (int i = 0; i < n; ++i) {
    if (!Put(digits[static_cast<size_t>(i)])) return false;
  }
  return true;
}

bool IntgCode93Output::Finish(bool wide) {
  state_.textLength = 0;
  for (int i = 0; i < length_; ++i) {
    const uint16_t c = chars_[static_cast<size_t>(i)];
    if (wide && !state_.Put(static_cast<uint8_t>(c >> 8))) return false;
    if (!state_.Put(static_cast<uint8_t>(c & 0xFF))) return false;
  }
  return true;
}

bool IntgCode93TextStandard(std::span<const int32_t> symbol, IntgCode93Output& out) {
  if (symbol.size() < 2 + kChecks) return false;
  const auto data = symbol.subspan(1, symbol.size() - 2 - kChecks);
  int held = -1;
  for (const int32_t v : data) {
    if (held >= 0) {
      const int c = IntgCode93FullAscii(held, v);
      if (c < 0 || !out.Put(static_cast<uint32_t>(c))) return false;
      held = -1;
    } else if (v <= kLastCharacter) {
      if (!out.Put(static_cast<uint32_t>(IntgCode93CharText(v)))) return false;
    } else {
      held = v;
    }
  }
  return held < 0;
}

namespace {

constexpr int kEciEscape = 47;
constexpr int kNumericLatch = 48;
constexpr int kLatchB = 49;
constexpr int kLatchA = 50;
constexpr int kFnc1 = 51;
constexpr int kAppendMarker = 52;
constexpr uint32_t kGroupSeparator = 29;
constexpr uint32_t kBackslash = 92;
constexpr uint32_t kHighHalf = 128;

bool IsDigit(int v) { return v >= 0 && v <= 9; }
bool IsLatch(int v) { return v >= kNumericLatch && v <= kLatchA; }

enum class Mode { Text, Numeric, A, B };

// The extended forms' data: latches between text, numeric and two compacted modes, shift runs, escapes and headers.
class ExtendedReader {
 public:
  ExtendedReader(std::span<const int32_t> data, IntgCode93Flags& flags, IntgCode93Output& out)
      : data_(data), flags_(flags), out_(out) {}

  bool Read() {
    while (i_ < Size()) {
      const bool ok = mode_ == Mode::Text ? TextValue() : mode_ == Mode::Numeric ? NumericRun() : CompactRun();
      if (!ok) return false;
    }
    return held_ < 0 && runLeft_ == 0;
  }

 private:
  int Size() const { return static_cast<int>(data_.size()); }
  int At(int i) const { return i < Size() ? data_[static_cast<size_t>(i)] : -1; }
  bool Put(int c) { return c >= 0 && out_.Put(static_cast<uint32_t>(c)); }

  bool SetMode(int latch) {
    mode_ = latch == kNumericLatch ? Mode::Numeric : latch == kLatchA ? Mode::A : Mode::B;
    return true;
  }

  // Counts one value against a shift run.
  void Spend() {
    if (runLeft_ > 0) --runLeft_;
    if (runLeft_ == 0) runShift_ = -1;
  }

  bool TextValue() {
    const int v = At(i_);
    const int at = i_++;
    if (runLeft_ > 0) return RunValue(v);
    if (held_ >= 0) return HeldValue(v);
    if (v <= kLastCharacter) return Put(IntgCode93CharText(v));
    if (IsShift(v)) {
      held_ = v;
      return true;
    }
    if (v == kFnc1) {
      if (at == 0) {
        flags_.fnc1First = true;
      } else if (at <= 2) {
        flags_.fnc1Second = true;
      } else {
        return Put(kGroupSeparator);
      }
      return true;
    }
    if (IsLatch(v)) return SetMode(v);
    if (v == kEciEscape) return Escape();
    if (v == kAppendMarker && at == 0) return AppendHeader();
    return true;  // the marker elsewhere, and end characters, carry nothing
  }

  bool HeldValue(int v) {
    const int shift = held_;
    held_ = -1;
    if (IsLetter(v)) {
      const int c = IntgCode93FullAscii(shift, v);
      if (c == static_cast<int>(kBackslash) && !Put(c)) return false;
      return Put(c);
    }
    if (IsDigit(v)) return StartRun(shift, v + 3);
    if (v >= 36 && v <= 46) return StartRun(shift, v - 23);
    return false;
  }

  bool StartRun(int shift, int length) {
    runShift_ = shift;
    runLeft_ = length;
    return true;
  }

  bool RunValue(int v) {
    const int once = oneTimeShift_;
    const bool plain = plainNext_;
    oneTimeShift_ = -1;
    plainNext_ = false;
    const int shift = runShift_;
    if (v == kNumericLatch) {
      Spend();
      inRunNumeric_ = true;
      return SetMode(v);
    }
    Spend();
    if (IsLetter(v)) {
      if (plain) return Put('A' + v - kFirstLetter);
      return Put(IntgCode93FullAscii(once >= 0 ? once : shift, v));
    }
    if (plain || once >= 0) return false;
    if (IsDigit(v) || (v >= 36 && v <= kLastCharacter)) return Put(IntgCode93CharText(v));
    if (v == shift) {
      plainNext_ = true;
      return true;
    }
    if (IsShift(v)) {
      oneTimeShift_ = v;
      return true;
    }
    if (v == kFnc1) return Put(kGroupSeparator);
    return false;
  }

  // The escape's number takes one to four values.
  bool Escape() {
    const int e1 = At(i_);
    if (e1 < 0 || e1 > kFnc1) return false;
    int used = 1;
    uint32_t number = 0;
    if (e1 <= 43) {
      number = static_cast<uint32_t>(e1);
    } else {
      const int needed = e1 == 44 ? 2 : e1 == 45 ? 3 : 4;
      for (int k = 1; k < needed; ++k) {
        if (At(i_ + k) < 0 || At(i_ + k) > kFnc1) return false;
      }
      const auto e = [&](int k) { return static_cast<uint32_t>(At(i_ + k)); };
      if (e1 == 44) number = 44 + e(1);
      if (e1 == 45) number = 96 + 52 * e(1) + e(2);
      if (e1 >= 46) number = 2800 + 140608 * (static_cast<uint32_t>(e1) - 46) + 2704 * e(1) + 52 * e(2) + e(3);
      used = needed;
    }
    i_ += used;
    if (used == 1) return true;
    flags_.eci = true;
    return Put(static_cast<int>(kBackslash)) && out_.PutDigits(number, 6);
  }

  bool AppendHeader() {
    if (Size() < 3) return false;
    const int n = At(1);
    int length = 2;
    if (n > 44) {
      const int next = At(2);
      if (n > kFnc1 || next < 0 || next > (n == kFnc1 ? 48 : kFnc1) || At(3) < 0) return false;
      length = 3;
    }
    int position = 1, total = 1;
    const auto stepOnce = [&] {
      if (position == total) {
        ++total;
        position = 1;
      } else {
        ++position;
      }
    };
    int file = 0;
    if (n <= 44) {
      for (int k = 0; k < n; ++k) stepOnce();
      file = At(2);
    } else {
      position = 1, total = 10;
      const int steps = (n - 45) * 52 + At(2);
      for (int k = 0; k < steps; ++k) stepOnce();
      file = At(3);
    }
    i_ = 1 + length;
    flags_.appended = true;
    return out_.PutDigits(static_cast<uint32_t>(position), 2) && out_.PutDigits(static_cast<uint32_t>(total), 2) &&
           out_.PutDigits(static_cast<uint32_t>(file), 2);
  }

  // From i_ up to the next latch (or the end): the run's length, and the latch (-1 at the end).
  std::pair<int, int> RunToLatch() const {
    int k = i_;
    while (k < Size() && !IsLatch(At(k))) ++k;
    return {k - i_, k < Size() ? At(k) : -1};
  }

  bool NumericRun() {
    const auto [length, latch] = RunToLatch();
    if (length < 3) return false;
    const int end = i_ + length;
    while (i_ < end) {
      const int left = end - i_;
      const int a = At(i_);
      if (a == kFnc1) {
        ++i_;
        if (!Put(kGroupSeparator)) return false;
      } else if (left == 1) {
        if (!IsDigit(a) || !Put('0' + a)) return false;
        ++i_;
      } else if (left == 2) {
        if (!out_.PutDigits(static_cast<uint32_t>(48 * a + At(i_ + 1)), 3)) return false;
        i_ += 2;
      } else {
        const uint32_t n = static_cast<uint32_t>(2304 * a + 48 * At(i_ + 1) + At(i_ + 2));
        if (!(n < 100000 ? out_.PutDigits(n, 5) : out_.PutDigits(n - 100000, 4))) return false;
        i_ += 3;
      }
    }
    if (inRunNumeric_) {
      // The numeric stretch inside a shift run, its latch included, counts against the run.
      runLeft_ -= length + 1;
      if (runLeft_ < 0 || latch != kNumericLatch) return false;
      if (runLeft_ == 0) runShift_ = -1;
      inRunNumeric_ = false;
    }
    if (latch < 0) return true;
    ++i_;
    if (latch == kNumericLatch) {
      mode_ = Mode::Text;
      return true;
    }
    return SetMode(latch);
  }

  // From i_: up to a latch, the end, or just after a shift and its letter.
  struct Run {
    int length;
    int latch;  // -1 when none ends it
  };
  std::optional<Run> CompactExtent() const {
    for (int k = i_; k < Size(); ++k) {
      const int v = At(k);
      if (IsLatch(v)) return Run{k - i_, v};
      if (v == kEciEscape || v > kFnc1) return std::nullopt;
      if (IsShift(v)) {
        const int next = At(k + 1);
        if (v == code93::kFirstShift && IsDigit(next)) {
          ++k;
          continue;
        }
        if (!IsLetter(next)) return std::nullopt;
        return Run{k + 2 - i_, -1};
      }
    }
    return Run{Size() - i_, -1};
  }

  bool CompactRun() {
    const auto run = CompactExtent();
    if (!run) return false;
    const int start = i_, end = i_ + run->length;
    if (mode_ == Mode::B && start == Size() - 1 && At(start) >= code93::kFirstShift && At(start) <= kFnc1) {
      flags_.bothSecond = true;
    }
    while (i_ < end) {
      const int left = end - i_;
      const int a = At(i_);
      if (a == kFnc1) {
        ++i_;
        if (!Put(kGroupSeparator)) return false;
      } else if (a == code93::kFirstShift && left >= 2 && IsDigit(At(i_ + 1))) {
        if (!Put('0' + At(i_ + 1))) return false;
        i_ += 2;
      } else if (left == 1) {
        const int c = IntgCode93CharText(a);
        if (c < 0 || !out_.Put(static_cast<uint32_t>(c) + kHighHalf)) return false;
        ++i_;
      } else if (left == 2) {
        const int b = At(i_ + 1);
        if (end < Size()) {
          const int c = IntgCode93FullAscii(a, b);
          if (c < 0 || !out_.Put(static_cast<uint32_t>(c) + kHighHalf)) return false;
        } else if (!Put(IntgCode93CharText(a)) || !Put(IntgCode93CharText(b))) {
          return false;
        }
        i_ += 2;
      } else if (!Triple(a, At(i_ + 1), At(i_ + 2))) {
        return false;
      } else {
        i_ += 3;
      }
    }
    const int latch = end < Size() ? At(end) : -1;
    if (!IsLatch(latch)) return true;
    ++i_;
    if (latch == kNumericLatch) return SetMode(latch);
    const bool toText = (mode_ == Mode::A && latch == kLatchA) || (mode_ == Mode::B && latch == kLatchB);
    mode_ = toText ? Mode::Text : latch == kLatchA ? Mode::A : Mode::B;
    return true;
  }

  bool Triple(int a, int b, int c) {
    if (a < 0 || b < 0 || c < 0 || a > kLastCharacter || b > kLastCharacter || c > kLastCharacter) return false;
    const uint32_t n = static_cast<uint32_t>(1849 * a + 43 * b + c);
    if (n < 65536) {
      if (mode_ == Mode::A) {
        flags_.wide = true;
        return out_.Put(n);
      }
      return out_.Put(n >> 8) && out_.Put(n & 0xFF);
    }
    if (n < 75536) return out_.PutDigits(n - 65536, 4);
    if (n < 76536) return out_.PutDigits(n - 75536, 3);
    if (n <= 76635) return out_.PutDigits(n - 76536, 2);
    return false;
  }

  std::span<const int32_t> data_;
  IntgCode93Flags& flags_;
  IntgCode93Output& out_;
  int i_ = 0;
  Mode mode_ = Mode::Text;
  int held_ = -1;
  int runLeft_ = 0;
  int runShift_ = -1;
  int oneTimeShift_ = -1;
  bool plainNext_ = false;
  bool inRunNumeric_ = false;
};

}  // namespace

bool IntgCode93TextExtended(std::span<const int32_t> symbol, IntgCode93Flags& flags, IntgCode93Output& out) {
  if (symbol.size() < 2 + kChecks) return false;
  ExtendedReader reader(symbol.subspan(1, symbol.size() - 2 - kChecks), flags, out);
  return reader.Read();
}

bool IntgCode93TextCorrected(std::span<const int32_t> symbol, IntgCode93Flags& flags, IntgCode93Output& out) {
  // n + 1 values between the end characters: three check values at either end, the data, a marker and the length.
  if (symbol.size() < 3) return false;
  const int n = static_cast<int>(symbol.size()) - 3;
  if (n < 7) return false;  // the check values, the marker and the length would overlap
  const auto c = symbol.subspan(1, static_cast<size_t>(n + 1));
  std::array<int32_t, 72> word{};
  if (n + 1 > static_cast<int>(word.size())) return false;
  // The block's order: the first three, the last three, then the rest.
  word[0] = c[0], word[1] = c[1], word[2] = c[2];
  word[3] = c[static_cast<size_t>(n - 2)], word[4] = c[static_cast<size_t>(n - 1)], word[5] = c[static_cast<size_t>(n)];
  for (int j = 3; j <= n - 3; ++j) word[static_cast<size_t>(j + 3)] = c[static_cast<size_t>(j)];
  const auto block = std::span(word).first(static_cast<size_t>(n + 1));
  if (IntgGf53RsDecode(block) < 0) return false;
  const int h = (n - 6) / 2, length = n - 7;
  const auto body = block.subspan(6);
  if (body[static_cast<size_t>(h)] != kAppendMarker || body[static_cast<size_t>(h + 1)] != length) return false;
  // The data, framed as the extended text expects: an end character, the data and two check places.
  std::array<int32_t, 72> framed{};
  size_t k = 0;
  framed[k++] = code93::kSecondStart;
  for (int j = 0; j < h; ++j) framed[k++] = body[static_cast<size_t>(j)];
  for (int j = h + 2; j < static_cast<int>(body.size()); ++j) framed[k++] = body[static_cast<size_t>(j)];
  framed[k++] = 0;
  framed[k++] = 0;
  framed[k++] = code93::kStart;
  return IntgCode93TextExtended(std::span(framed).first(k), flags, out);
}

}  // namespace kestro
