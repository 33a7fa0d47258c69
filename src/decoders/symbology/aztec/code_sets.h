// The code sets of Aztec Code (ISO/IEC 24778, table 2).
#pragma once

#include <array>
#include <string_view>

namespace kestro::aztec {

// The order must match kSets in CodeOf, which the enumerator's value indexes.
enum class Mode { Upper, Lower, Mixed, Punct, Digit };

// Only kText uses the text, and only kLatch and kShift use the target.
struct Code {
  enum Kind { kText, kLatch, kShift, kBinaryShift, kFlag };

  Kind kind = kText;
  std::string_view text;
  Mode target = Mode::Upper;
};

constexpr int CodeBits(Mode mode) { return mode == Mode::Digit ? 4 : 5; }

// The value must fit in CodeBits(mode) bits, since the controls are indexed unchecked. In Digit,
// 13 characters take the values 1 to 13, so 14 gives controls[0], the latch to Upper, and 15 the
// shift to Upper.
constexpr Code CodeOf(Mode mode, unsigned value) {
  using enum Mode;
  struct CodeSet {
    std::string_view characters;   // from value 1 on
    std::array<Code, 4> controls;  // the values after them
  };
  constexpr Code kBinary{Code::kBinaryShift};
  constexpr auto latch = [](Mode target) { return Code{Code::kLatch, {}, target}; };
  constexpr auto shift = [](Mode target) { return Code{Code::kShift, {}, target}; };
  constexpr std::array<std::string_view, 4> kPairs = {"\r\n", ". ", ", ", ": "};
  // The four spaces in the Punct set only hold the places of values 2 to 5, which kPairs answers
  // beforehand; without them value 6 would no longer be the exclamation mark.
  constexpr std::array<CodeSet, 5> kSets = {{
      {" ABCDEFGHIJKLMNOPQRSTUVWXYZ", {latch(Lower), latch(Mixed), latch(Digit), kBinary}},
      {" abcdefghijklmnopqrstuvwxyz", {shift(Upper), latch(Mixed), latch(Digit), kBinary}},
      {" \1\2\3\4\5\6\7\b\t\n\v\f\r\33\34\35\36\37@\\^_`|~\177", {latch(Lower), latch(Upper), latch(Punct), kBinary}},
      {"\r    !\"#$%&'()*+,-./:;<=>?[]{}", {latch(Upper)}},
      {" 0123456789,.", {latch(Upper), shift(Upper)}},
  }};

  // Zero must be handled before the lookups, which subtract 1 from an unsigned value.
  if (value == 0) return mode == Punct ? Code{Code::kFlag} : shift(Punct);
  if (mode == Punct && value >= 2 && value < 2 + kPairs.size()) return {Code::kText, kPairs[value - 2]};
  const CodeSet& set = kSets[static_cast<size_t>(mode)];
  if (value <= set.characters.size()) return {Code::kText, set.characters.substr(value - 1, 1)};
  return set.controls[value - 1 - set.characters.size()];
}

}  // namespace kestro::aztec
