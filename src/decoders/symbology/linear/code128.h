// Code 128 (ISO/IEC 15417): the symbol characters, the code sets and the check character; also the rows of
// Codablock F and the checks of its message.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/bytes.h"
#include "decoders/symbology/linear/pattern.h"

namespace kestro::code128 {

inline constexpr int kCharacterElements = 6;
inline constexpr int kCharacterModules = 11;
inline constexpr int kCheckModulus = 103;

// Symbol character values. FNC3, FNC2, SHIFT and CODE C are digit pairs in set C.
inline constexpr int kFnc3 = 96;
inline constexpr int kFnc2 = 97;
inline constexpr int kShift = 98;
inline constexpr int kCodeC = 99;
inline constexpr int kCodeB = 100;  // FNC4 in set B
inline constexpr int kCodeA = 101;  // FNC4 in set A
inline constexpr int kFnc1 = 102;
inline constexpr int kStartA = 103;
inline constexpr int kStartB = 104;
inline constexpr int kStartC = 105;
inline constexpr int kStop = 106;          // the first six of the stop's seven elements
inline constexpr int kReversedStop = 107;  // its last six, read backwards

// By value: bar, space, bar, space, bar, space.
inline constexpr auto kPatterns = Patterns<kCharacterElements>({
    212222, 222122, 222221, 121223, 121322, 131222, 122213, 122312, 132212, 221213, 221312, 231212, 112232, 122132,
    122231, 113222, 123122, 123221, 223211, 221132, 221231, 213212, 223112, 312131, 311222, 321122, 321221, 312212,
    322112, 322211, 212123, 212321, 232121, 111323, 131123, 131321, 112313, 132113, 132311, 211313, 231113, 231311,
    112133, 112331, 132131, 113123, 113321, 133121, 313121, 211331, 231131, 213113, 213311, 213131, 311123, 311321,
    331121, 312113, 312311, 332111, 314111, 221411, 431111, 111224, 111422, 121124, 121421, 141122, 141221, 112214,
    112412, 122114, 122411, 142112, 142211, 241211, 221114, 413111, 241112, 134111, 111242, 121142, 121241, 114212,
    124112, 124211, 411212, 421112, 421211, 212141, 214121, 412121, 111143, 111341, 131141, 114113, 114311, 411113,
    411311, 113141, 114131, 311141, 411131, 211412, 211214, 211232, 233111, 211133,
});
static_assert(kPatterns.size() == kReversedStop + 1 && AllSpan(kPatterns, kCharacterModules));

inline constexpr Pattern<7> kStopPattern = {2, 3, 3, 1, 1, 1, 2};

constexpr bool IsStart(int value) { return value >= kStartA && value <= kStartC; }

// values: the start character and the data characters.
template <typename Values>
constexpr int CheckValue(const Values& values) {
  int sum = 0;
  int position = 0;
  for (const int value : values) sum = (sum + value * std::max(position++, 1)) % kCheckModulus;
  return sum;
}

enum class CodeSet : uint8_t { A, B, C };

constexpr CodeSet SetOfStart(int start) { return static_cast<CodeSet>(start - kStartA); }

// What a value below kStartA stands for in one code set.
struct Meaning {
  enum class Kind : uint8_t { Character, DigitPair, Function, Shift, Latch };

  Kind kind;
  int value = 0;  // the ASCII code, the number 0..99, or 1..4 for FNC1..FNC4
  CodeSet set{};  // where a shift or latch leads
};

constexpr Meaning MeaningOf(int value, CodeSet set) {
  using enum Meaning::Kind;
  if (value == kFnc1) return {Function, 1};
  if (value == kCodeA) return set == CodeSet::A ? Meaning{Function, 4} : Meaning{Latch, 0, CodeSet::A};
  if (value == kCodeB) return set == CodeSet::B ? Meaning{Function, 4} : Meaning{Latch, 0, CodeSet::B};
  if (set == CodeSet::C) return {DigitPair, value};
  if (value == kCodeC) return {Latch, 0, CodeSet::C};
  if (value == kShift) return {Shift, 0, set == CodeSet::A ? CodeSet::B : CodeSet::A};
  if (value == kFnc2) return {Function, 2};
  if (value == kFnc3) return {Function, 3};
  constexpr int kFirstControl = 64;
  return {Character, set == CodeSet::A && value >= kFirstControl ? value - kFirstControl : value + ' '};
}

// Follows shifts and latches through the data characters of one symbol.
class Interpreter {
 public:
  constexpr explicit Interpreter(CodeSet start) : latched_(start), current_(start) {}

  constexpr Meaning Next(int value) {
    const Meaning meaning = MeaningOf(value, current_);
    if (meaning.kind == Meaning::Kind::Latch) latched_ = meaning.set;
    current_ = meaning.kind == Meaning::Kind::Shift ? meaning.set : latched_;
    return meaning;
  }

 private:
  CodeSet latched_;
  CodeSet current_;
};

// Of the values from the start to the last data character. A row of Codablock F has start A, the choice of its code
// set, its row indicator and at least four columns.
template <typename Values>
constexpr bool IsCodablockRow(const Values& values) {
  constexpr size_t kFewestValues = 7;
  return values.size() >= kFewestValues && values[0] == kStartA && values[1] >= kShift && values[1] <= kCodeB;
}

// The two check values that end the message of a Codablock F symbol, over the data characters before them: the sums
// of the characters weighted by their place counted from 1, and counted from 0.
struct CodablockChecks {
  int first = 0;
  int second = 0;

  friend constexpr bool operator==(const CodablockChecks&, const CodablockChecks&) = default;
};

constexpr CodablockChecks CodablockCheckValues(ByteView data) {
  constexpr int kModulus = 86;
  CodablockChecks checks;
  for (int place = 0; const uint8_t character : data) {
    checks.second = (checks.second + character * place) % kModulus;
    checks.first = (checks.first + character * ++place) % kModulus;
  }
  return checks;
}

}  // namespace kestro::code128
