// The postal symbologies as the engine's interface names them: a bit each (KIX two), both in the postal selection
// property and as the symbology code of a postal result.
#pragma once

#include <cstdint>

namespace kestro {

inline constexpr uint32_t kIntgPostalPostnet = 0x2000;
inline constexpr uint32_t kIntgPostalPlanet = 0x80;
inline constexpr uint32_t kIntgPostalJapanPost = 0x20000;
inline constexpr uint32_t kIntgPostalAustraliaPost = 8;
inline constexpr uint32_t kIntgPostalRm4scc = 0x200000;
inline constexpr uint32_t kIntgPostalKix = kIntgPostalRm4scc | 1;
inline constexpr uint32_t kIntgPostalJ18 = 0x8000000;
inline constexpr uint32_t kIntgPostalIntelligentMail = 0x80000000;
inline constexpr uint32_t kIntgPostalFourState = 0x1000;  // the 11/17-character code
inline constexpr uint32_t kIntgPostalFormatId = 0x10000;
inline constexpr uint32_t kIntgPostalThreeBar = 0x40000;
inline constexpr uint32_t kIntgPostalMailmark = 0x80000;
inline constexpr uint32_t kIntgPostalInterleaved = 0x100000;

}  // namespace kestro
