// Engine I's postal codes: the height-modulated and four-state bar codes that the periodic-texture finder hands over
// as a line through their bars. One shared measurement turns that line into a list of classified bars; a decoder per
// postal type reads the list.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/session/handoff.h"

namespace kestro {

struct IntgDecodeContext;

// The postal types that the decoders know. The option word of a decode selects a combination of them.
enum class IntgPostalType : uint32_t {
  Postnet = 0,
  JapanPost = 1,
  AustraliaPost = 2,
  Planet = 3,
  PostnetOrPlanet = 4,
  Rm4scc = 5,
  Kix = 6,
  J18 = 7,
  FourState11Or17 = 8,
  FormatIdentifier = 9,
  ThreeBar14 = 10,
  IntelligentMail = 11,
  PostnetThenIntelligentMail = 12,
  PlanetThenIntelligentMail = 13,
  EitherThenIntelligentMail = 14,
  Mailmark = 15,
  InterleavedGf16 = 16,
};
inline constexpr int kIntgPostalTypes = 17;

// The type word: the type in the low bits, with two flags for the POSTNET and PLANET decoder.
inline constexpr uint32_t kIntgPostalTypeBits = 0x3FFF;
inline constexpr uint32_t kIntgPostnetLongFormsOnly = 1U << 14;  // only the 47- and 72-bar POSTNET patterns
inline constexpr uint32_t kIntgPostnetExtraLengths = 1U << 15;   // also the 37- and 47-bar lengths

// What a bar reaches: bit 1 set, not the ascender zone; bit 0 set, not the descender zone.
enum IntgBarState : int32_t {
  kIntgBarFull = 0,
  kIntgBarAscender = 1,
  kIntgBarDescender = 2,
  kIntgBarTracker = 3,
  kIntgBarUnknown = 4,  // in a decoder's own copy only
};

inline constexpr int kIntgPostalStripRows = 39;
inline constexpr int kIntgPostalMaxSamples = 720;  // per strip row, a multiple of the block size
inline constexpr int kIntgPostalBlockSamples = 16;
inline constexpr int kIntgPostalMaxBlocks = kIntgPostalMaxSamples / kIntgPostalBlockSamples;
inline constexpr int kIntgPostalProfileLength = 2 * kIntgPostalMaxSamples;  // doubled resolution
inline constexpr int kIntgPostalMaxBars = kIntgPostalMaxSamples;

// The measured bars, in the order they lie along the line. Positions are in the doubled profile.
struct IntgPostalBars {
  int32_t count = 0;
  std::array<int32_t, kIntgPostalMaxBars> position{};
  std::array<int32_t, kIntgPostalMaxBars> state{};         // IntgBarState
  std::array<int32_t, kIntgPostalMaxBars> topMargin{};     // above the ascender threshold: lighter is positive
  std::array<int32_t, kIntgPostalMaxBars> bottomMargin{};  // the same in the descender zone
  std::array<int32_t, kIntgPostalMaxBars> weakClass{};     // the coarse class before the thresholds
  std::array<int32_t, kIntgPostalMaxBars> postnetClass{};  // two bits: reaches above, reaches below
  // The levels the margins were measured against, by zone (0 ascender, 1 descender): each bar's threshold, the
  // tracker baseline, and the running mean of the gaps that starts one gap before the bar (index 0: the spare
  // before the first).
  std::array<std::array<int32_t, kIntgPostalMaxBars>, 2> zoneThreshold{};
  std::array<int32_t, kIntgPostalMaxBars> trackerLevel{};
  std::array<std::array<int32_t, kIntgPostalMaxBars + 1>, 2> gapMean{};
  int32_t rowSamples = 0;  // of the strip; the doubled profile has twice as many
};

// The work record of one candidate line. The finder fills the line; the measurement fills the bars; the decoders
// read the bars and report.
struct IntgPostalContext {
  IntgDecodeContext* owner = nullptr;
  uint32_t type = 0;  // low bits an IntgPostalType, with the flags above
  int32_t reported = 0;
  bool found = false;

  Point lineStart;  // whole pixels
  Point lineEnd;
  Point refinedStart;
  Point refinedEnd;
  float sampleSpacing = 0;  // pixels between two profile samples
  float heightScale = 1;    // on the row step across the bars
  float aspectX = 1;
  float aspectY = 1;
  bool squarePixels = true;

  IntgPostalBars bars;
  int32_t symbolFirst = 0;  // the decoded symbol's extent in the doubled profile
  int32_t symbolLast = 0;

  IntgPostalType Type() const { return static_cast<IntgPostalType>(type & kIntgPostalTypeBits); }
};

// Runs the postal types that the decode's option word selects on the candidate line, until one reports.
void IntgDecodePostal(const IntgPostalCandidate& candidate);
// Measures the bars and runs the decoder of ctx's type.
void IntgDecodePostalType(IntgPostalContext& ctx);

}  // namespace kestro
