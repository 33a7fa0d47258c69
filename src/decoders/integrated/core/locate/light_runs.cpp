#include "decoders/integrated/core/locate/light_runs.h"

namespace kestro {

int IntgFindRunsAbove(const int32_t* profile, int32_t* runs, int n, int32_t threshold) {
  int count = 0;
  bool inRun = false;
  for (int i = 0; i < n; ++i) {
    // Written always and kept only at a change, which spares a branch that noise would mispredict half the time.
    const bool light = profile[i] >= threshold;
    runs[count] = i;
    count += light != inRun ? 1 : 0;
    inRun = light;
  }
  if (inRun) runs[count++] = n;
  runs[count++] = n;
  runs[count++] = n + 1;
  return count;
}

}  // namespace kestro
