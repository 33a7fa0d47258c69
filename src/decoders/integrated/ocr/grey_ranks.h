// Order statistics of grey samples: the values that given places of the sorted samples hold, found by counting
// instead of sorting.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kestro {

// The value at each rank (0 the lowest) of the sorted samples; the ranks rise and lie below samples.size().
template <size_t kCount>
std::array<int32_t, kCount> IntgOcrGreyRanks(std::span<const int32_t> samples,
                                             const std::array<size_t, kCount>& ranks) {
  constexpr int kLevels = 256;
  std::array<int32_t, kCount> values{};
  std::array<uint16_t, kLevels> counts{};
  const bool greys = std::ranges::all_of(samples, [](int32_t v) { return v >= 0 && v < kLevels; });
  if (!greys || samples.size() > UINT16_MAX) {
    std::vector<int32_t> sorted(samples.begin(), samples.end());
    std::ranges::sort(sorted);
    for (size_t k = 0; k < kCount; ++k) values[k] = sorted[ranks[k]];
    return values;
  }
  for (const int32_t v : samples) ++counts[static_cast<size_t>(v)];
  size_t below = 0;  // samples under the level looked at
  size_t k = 0;
  for (int level = 0; level < kLevels && k < kCount; ++level) {
    below += counts[static_cast<size_t>(level)];
    while (k < kCount && ranks[k] < below) values[k++] = level;
  }
  return values;
}

}  // namespace kestro
