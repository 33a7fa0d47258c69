// Bar patterns as the standards print them: element widths in modules, or wide and narrow as bits.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>

namespace kestro {

template <size_t kElements>
using Pattern = std::array<uint8_t, kElements>;

// Each pattern is written as a decimal number with one digit per element.
template <size_t kElements, size_t kCount>
constexpr std::array<Pattern<kElements>, kCount> Patterns(const uint64_t (&written)[kCount]) {
  std::array<Pattern<kElements>, kCount> patterns{};
  for (size_t i = 0; i < kCount; ++i) {
    uint64_t digits = written[i];
    for (size_t element = kElements; element-- > 0; digits /= 10) patterns[i][element] = digits % 10;
  }
  return patterns;
}

template <size_t kElements>
constexpr int Modules(const Pattern<kElements>& pattern) {
  return std::accumulate(pattern.begin(), pattern.end(), 0);
}

// Of a pattern that begins with a bar.
template <size_t kElements>
constexpr int BarModules(const Pattern<kElements>& pattern) {
  int modules = 0;
  for (size_t i = 0; i < kElements; i += 2) modules += pattern[i];
  return modules;
}

template <size_t kElements>
constexpr Pattern<kElements> Reversed(Pattern<kElements> pattern) {
  std::ranges::reverse(pattern);
  return pattern;
}

template <typename Table>
constexpr bool AllSpan(const Table& patterns, int modules) {
  return std::ranges::all_of(patterns, [modules](const auto& pattern) { return Modules(pattern) == modules; });
}

// A wide/narrow pattern has one bit per element, the first element highest, set where the element is wide.
constexpr unsigned ReversedBits(unsigned bits, int count) {
  unsigned reversed = 0;
  for (int i = 0; i < count; ++i) reversed = reversed << 1 | (bits >> i & 1);
  return reversed;
}

inline constexpr int kNoValue = -1;

// From a table of wide/narrow patterns by value to one of values by pattern, with kNoValue in the gaps.
template <int kElements, typename Table>
constexpr std::array<int16_t, 1 << kElements> ValuesByPattern(const Table& patterns) {
  std::array<int16_t, 1 << kElements> values{};
  values.fill(kNoValue);
  for (size_t value = 0; value < patterns.size(); ++value) values[patterns[value]] = static_cast<int16_t>(value);
  return values;
}

}  // namespace kestro
