// The bar patterns of PDF417 (ISO/IEC 15438), which MicroPDF417 and the composite components share.
#pragma once

#include <array>

#include "decoders/symbology/linear/pattern.h"

namespace kestro::pdf417 {

inline constexpr int kCodewordValues = 929;
inline constexpr int kClusters = 3;  // the standard's clusters 0, 3 and 6; row r uses cluster r mod 3
inline constexpr int kCodewordModules = 17;
inline constexpr int kCodewordElements = 8;
inline constexpr int kNarrowestPair = 2;  // modules of a bar and a space side by side

using CodewordPattern = Pattern<kCodewordElements>;

inline constexpr CodewordPattern kStartPattern = {8, 1, 1, 1, 1, 1, 1, 3};
inline constexpr CodewordPattern kStopPattern = {7, 1, 1, 3, 1, 1, 1, 2};  // a bar of one module follows

// At cluster x kCodewordValues + value.
inline constexpr auto kCodewordPatterns = Patterns<kCodewordElements>({
#include "decoders/symbology/pdf417/patterns.inc"
});
static_assert(kCodewordPatterns.size() == kClusters * kCodewordValues && AllSpan(kCodewordPatterns, kCodewordModules));

}  // namespace kestro::pdf417
