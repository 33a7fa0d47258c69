// The texts of Code 93's values: the standard form with its full ASCII shift pairs, and the extended forms with
// their latches, compaction, 16-bit characters, escapes and structured-append headers.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kestro {

struct IntgTemplateState;

// What the extended forms report in the AIM modifier.
struct IntgCode93Flags {
  bool bothSecond = false;  // the alternative start/stop character at both ends (or a closing run in mode B)
  bool fnc1First = false;
  bool fnc1Second = false;  // in the second or third data position
  bool wide = false;        // 16-bit characters
  bool eci = false;
  bool appended = false;  // a structured-append header

  int Value() const {
    return 32 * bothSecond + 16 * fnc1First + 8 * fnc1Second + 4 * wide + 2 * eci + (appended ? 1 : 0);
  }
};

// The text as 16-bit characters, written into the state's text as bytes at the end.
class IntgCode93Output {
 public:
  static constexpr int kCapacity = 512;

  explicit IntgCode93Output(IntgTemplateState& s) : state_(s) {}
  bool Put(uint32_t c) {
    if (c > 0xFFFF || length_ >= kCapacity) return false;
    chars_[static_cast<size_t>(length_++)] = static_cast<uint16_t>(c);
    return true;
  }
  // n decimal digits, zero-padded on the left; false when value does not fit.
  bool PutDigits(uint32_t value, int n);
  // One byte a character, its low byte; or two, high byte first, for 16-bit text.
  bool Finish(bool wide);
  int Length() const { return length_; }
  uint16_t At(int i) const { return chars_[static_cast<size_t>(i)]; }

 private:
  IntgTemplateState& state_;
  std::array<uint16_t, kCapacity> chars_{};
  int length_ = 0;
};

// symbol holds every decided value from the low end character to the high one.
bool IntgCode93TextStandard(std::span<const int32_t> symbol, IntgCode93Output& out);
bool IntgCode93TextExtended(std::span<const int32_t> symbol, IntgCode93Flags& flags, IntgCode93Output& out);
bool IntgCode93TextCorrected(std::span<const int32_t> symbol, IntgCode93Flags& flags, IntgCode93Output& out);

// The character of a value 0..42, or -1.
int IntgCode93CharText(int value);
// The character of a shift 43..46 and a letter 10..35, or -1.
int IntgCode93FullAscii(int shift, int value);

}  // namespace kestro
