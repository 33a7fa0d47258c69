/*
 * One pass records the index of every change between dark and light.
 */
#include "decoders/integrated/core/locate/light_runs.h"

namespace kestro {

int IntgFindRunsAbove(const int32_t* profile, int32_t* runs, int n, int32_t threshold) {
  int count = 0;
  bool inRun = false;
  for (int i = 0; i < n; ++i) {
    const bool light = profile[i] >= threshold;
    if (light != inRun) runs[count++] = i;
    inRun = light;
  }
  // Closes a run that reaches the end: 0, 9, 9 at threshold 5 gives 1, 3, 3, 4.
  if (inRun) runs[count++] = n;
  runs[count++] = n;
  runs[count++] = n + 1;
  return count;
}

}  // namespace kestro
