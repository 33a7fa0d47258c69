// The best string of characters whose values add up to 0 modulo the alphabet size, from a score per character and
// value: the check rule of POSTNET, PLANET, Japan Post and RM4SCC. The score of the second-best such string tells
// the caller how sure the best one is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kestro {

inline constexpr int kIntgTrellisMostValues = 19;
inline constexpr int kIntgTrellisMostPositions = 21;

struct IntgCyclicTrellis {
  using Table = std::array<std::array<int32_t, kIntgTrellisMostValues>, kIntgTrellisMostPositions>;

  Table score{};   // [position][value], the caller's
  Table best{};    // [position][running sum]: the best total of the positions so far ending in that sum
  Table second{};  // the second-best total into the same place
  Table back{};    // the running sum before the position on the best path
  int32_t modulus = 0;
  int32_t length = 0;
  std::array<int32_t, kIntgTrellisMostPositions> values{};  // the best string that meets the check

  // The best total with any sum, the best with sum 0 and the second best with sum 0.
  int32_t BestAny() const;
  int32_t BestChecked() const { return best[static_cast<size_t>(length - 1)][0]; }
  int32_t SecondChecked() const { return second[static_cast<size_t>(length - 1)][0]; }
};

inline constexpr int32_t kIntgTrellisNone = -1000000000;

void IntgTrellisBestPath(IntgCyclicTrellis& t);
// Fills t.values with the best string whose sum is 0.
void IntgTrellisReadPath(IntgCyclicTrellis& t);

}  // namespace kestro
