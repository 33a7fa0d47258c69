// Thresholding a profile at several grey levels in one pass. The zone map classifies each profile value against the
// levels, each with a hysteresis band; walking a profile through it appends each crossing to the list of every level
// crossed, so one table look-up per sample replaces one pass per level.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kestro {

// Entry k of a map stands for the value k - kIntgZoneOffset.
inline constexpr int32_t kIntgZoneOffset = 512;
inline constexpr uint8_t kIntgZoneEnd = 254;  // the map's terminator, negative as a signed byte

// Between levels i - 1 and i lies zone 2i, in the band of level i zone 2i + 1, above the last level zone 2n. The value
// `end` maps to the terminator: a profile handed to the walk must finish with it. Levels rise, bands do not overlap.
std::vector<uint8_t> IntgBuildEdgeZoneMap(std::span<const int32_t> levels, int32_t halfWidth, int32_t end);

// Walks values through the map from zone `startZone` until the terminator, appending the position of every crossing,
// value index minus `origin`, to the list of each level crossed: writers[level] is advanced past what it wrote.
// Entering or leaving the band next to the current zone is not a crossing. Returns the zone after the last value.
int IntgAssignEdgesToZones(std::span<const uint8_t> map, const int16_t* values, int32_t origin,
                           std::span<int16_t*> writers, int startZone);

}  // namespace kestro
