// The runs of a profile at or above a threshold, as a list of {first index, index after the last} pairs.
#pragma once

#include <cstdint>
#include <span>

namespace kestro {

// The list always ends with the pair (n, n + 1), so that a reader looking for the next run's start finds one past the
// profile. A run still open at the end closes at n. runs holds n + 3 words for any profile; a shorter buffer keeps
// the first runs and the closing pair. Answers the number of words written.
int IntgFindRunsAbove(std::span<const int32_t> profile, std::span<int32_t> runs, int32_t threshold);

}  // namespace kestro
