/*
 * Tabulates the zone of every profile value once, then walks a profile through that table, keeping
 * only the current zone as state and recording a position for each level passed.
 */
#include "decoders/integrated/core/locate/zone_map.h"

#include <algorithm>

namespace kestro {

std::vector<uint8_t> IntgBuildEdgeZoneMap(std::span<const int32_t> levels, int32_t halfWidth, int32_t end) {
  std::vector<uint8_t> map(static_cast<size_t>(end + kIntgZoneOffset + 1), 0);
  const auto fillTo = [&map](size_t& k, int32_t limit, int zone) {
    const size_t stop = static_cast<size_t>(std::clamp<int32_t>(limit, 0, static_cast<int32_t>(map.size()) - 1));
    for (; k < stop; ++k) map[k] = static_cast<uint8_t>(zone);
  };
  // k runs on through all the fills, so each starts where the last stopped. With level 100, half
  // width 5 and end 300, values below 95 get zone 0, 95 to 104 zone 1, 105 to 299 zone 2.
  size_t k = 0;
  const int n = static_cast<int>(levels.size());
  for (int i = 0; i < n; ++i) {
    fillTo(k, levels[i] - halfWidth + kIntgZoneOffset, 2 * i);
    fillTo(k, levels[i] + halfWidth + kIntgZoneOffset, 2 * i + 1);
  }
  fillTo(k, end + kIntgZoneOffset, 2 * n);
  map.back() = kIntgZoneEnd;
  return map;
}

int IntgAssignEdgesToZones(std::span<const uint8_t> map, const int16_t* values, int32_t origin,
                           std::span<int16_t*> writers, int startZone) {
  int zone = startZone;
  for (int32_t i = 0;; ++i) {
    const int32_t index = values[i] + kIntgZoneOffset;
    if (index < 0 || static_cast<size_t>(index) >= map.size()) return zone;  // beyond the map: treated as the end
    const int m = map[static_cast<size_t>(index)];
    if (m == zone - 1 || m == zone || m == zone + 1) continue;
    if (static_cast<int8_t>(m) < 0) return zone;
    int first = 0;
    int crossed = 0;
    // The stored zone is rounded to an even one, so a level whose band was merely entered is not
    // counted yet. From zone 0, m = 3 crosses level 0 only and leaves zone 2; from zone 4, m = 1
    // crosses level 1 only.
    if (m > zone) {
      first = zone / 2;
      crossed = (m - zone) / 2;
      zone = m & ~1;
    } else {
      const int old = zone;
      zone = (m + 1) & ~1;
      first = zone / 2;
      crossed = (old - m) / 2;
    }
    const auto position = static_cast<int16_t>(static_cast<uint16_t>(i - origin));
    for (int level = first; level < first + crossed && static_cast<size_t>(level) < writers.size(); ++level) {
      *writers[static_cast<size_t>(level)]++ = position;
    }
  }
}

}  // namespace kestro
