/*
 * Finds the best and second-best totals by dynamic programming over the running sum modulo the
 * alphabet size. IntgTrellisBestPath must run first, because BestAny and IntgTrellisReadPath use
 * the tables it fills.
 */
#include "decoders/integrated/postal/trellis.h"

#include <algorithm>

namespace kestro {

int32_t IntgCyclicTrellis::BestAny() const {
  const auto& last = best[static_cast<size_t>(length - 1)];
  // Stops at modulus: entries beyond it are not computed, and a zero there could beat negative
  // totals.
  return *std::max_element(last.begin(), last.begin() + modulus);
}

void IntgTrellisBestPath(IntgCyclicTrellis& t) {
  const int m = t.modulus;
  for (int s = 0; s < m; ++s) {
    t.best[0][static_cast<size_t>(s)] = t.score[0][static_cast<size_t>(s)];
    // One character reaches each sum in just one way, so there is no runner-up yet.
    t.second[0][static_cast<size_t>(s)] = kIntgTrellisNone;
  }
  for (int pos = 1; pos < t.length; ++pos) {
    const auto& before = t.best[static_cast<size_t>(pos - 1)];
    const auto& beforeSecond = t.second[static_cast<size_t>(pos - 1)];
    const auto& score = t.score[static_cast<size_t>(pos)];
    for (int s = 0; s < m; ++s) {
      int32_t first = kIntgTrellisNone, runnerUp = kIntgTrellisNone;
      int from = 0;
      bool any = false;
      for (int p = 0; p < m; ++p) {
        // The one value that leads from p to s: with m = 10, p = 8 and s = 3 it is 5.
        const int32_t step = score[static_cast<size_t>((s - p + m) % m)];
        const int32_t viaBest = before[static_cast<size_t>(p)] + step;
        const int32_t viaSecond = beforeSecond[static_cast<size_t>(p)] + step;
        runnerUp = std::max(runnerUp, viaSecond);
        // On a tie the lower p stays and the equal total becomes runner-up, so the margin is 0.
        if (!any || viaBest > first) {
          if (any) runnerUp = std::max(runnerUp, first);
          first = viaBest;
          from = p;
          any = true;
        } else {
          runnerUp = std::max(runnerUp, viaBest);
        }
      }
      t.best[static_cast<size_t>(pos)][static_cast<size_t>(s)] = first;
      t.second[static_cast<size_t>(pos)][static_cast<size_t>(s)] = runnerUp;
      t.back[static_cast<size_t>(pos)][static_cast<size_t>(s)] = from;
    }
  }
}

void IntgTrellisReadPath(IntgCyclicTrellis& t) {
  const int m = t.modulus;
  // Starting from 0 enforces the check.
  int after = 0;  // the running sum after the position
  for (int pos = t.length - 1; pos >= 0; --pos) {
    const int before = pos > 0 ? t.back[static_cast<size_t>(pos)][static_cast<size_t>(after)] : 0;
    t.values[static_cast<size_t>(pos)] = ((after - before) % m + m) % m;
    after = before;
  }
}

}  // namespace kestro
