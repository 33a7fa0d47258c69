/*
 * Walks the profile once, alternately skipping values below and not below the threshold, noting
 * where each run starts and ends.
 */
#include "decoders/integrated/core/math/runs_above.h"

namespace kestro {

int IntgFindRunsAbove(std::span<const int32_t> profile, std::span<int32_t> runs, int32_t threshold) {
  const int n = static_cast<int>(profile.size());
  const int room = static_cast<int>(runs.size()) - 2;  // the closing pair always fits
  // Under two words, not even the closing pair is written.
  if (room < 0) return 0;
  int count = 0;
  int i = 0;
  // Room for a whole pair, so no start lacks its end.
  while (i < n && count + 2 <= room) {
    while (i < n && profile[i] < threshold) ++i;
    if (i == n) break;
    runs[count++] = i;
    while (i < n && profile[i] >= threshold) ++i;
    runs[count++] = i;
  }
  // Threshold 5 over {1, 7, 8, 2} gives 1, 3, 4, 5.
  runs[count++] = n;
  runs[count++] = n + 1;
  return count;
}

}  // namespace kestro
