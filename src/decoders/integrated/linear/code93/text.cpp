/*
 * Turns decided Code 93 values into text in two stages. IntgCode93TextStandard drops the end and
 * check characters and puts the data characters, with a shift and its letter joined into one, into
 * an IntgCode93Output; Finish then copies what was collected to the state's text as bytes. A
 * refused character or a full buffer makes the call return false.
 */
#include "decoders/integrated/linear/code93/text.h"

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
  // Whatever is left did not fit, and nothing has been put yet: 1234 in three digits leaves 1. n
  // may not exceed the array's ten places.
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
  // Six values leave two: an end character goes at either side, and C and K before the last.
  const auto data = symbol.subspan(1, symbol.size() - 2 - kChecks);
  int held = -1;
  for (const int32_t v : data) {
    if (held >= 0) {
      const int c = IntgCode93FullAscii(held, v);
      if (c < 0 || !out.Put(static_cast<uint32_t>(c))) return false;
      held = -1;
    } else if (v <= kLastCharacter) {
      // A negative value also lands here; its -1 becomes a huge unsigned number, which Put
      // refuses.
      if (!out.Put(static_cast<uint32_t>(IntgCode93CharText(v)))) return false;
    } else {
      held = v;
    }
  }
  // A shift with no letter after it fails the symbol.
  return held < 0;
}

bool IntgCode93TextExtended(std::span<const int32_t>, IntgCode93Flags&, IntgCode93Output&) { return false; }
bool IntgCode93TextCorrected(std::span<const int32_t>, IntgCode93Flags&, IntgCode93Output&) { return false; }

}  // namespace kestro
