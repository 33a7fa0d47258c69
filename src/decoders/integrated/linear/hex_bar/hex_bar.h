// The hexadecimal bar code, reported as X'F' (long form) and X'E' (short form): each character is one hexadecimal
// digit in its bars, narrow or wide, with narrow spaces between; the long form adds a parity bar to each of its six
// characters, the short form has five characters of four bars. A narrow and a wide bar stand before the first
// character and again after the last. The first digit makes the digits' sum a multiple of 16; the others are the
// value, most significant first.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/tracker.h"
#include "decoders/integrated/core/track/tracker_buffers.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;

enum class IntgXfVariant { Short = 0, Long = 1 };

inline constexpr int kIntgXfRows = 40;
inline constexpr int kIntgXfColumns = 8;  // characters in 1..6, the others borders
inline constexpr int kIntgXfFirstColumn = 1;
inline constexpr int kIntgXfLastColumn = 6;
// A character whose elements are all of one width: all narrow or all wide, told apart by its neighbours.
inline constexpr int kIntgXfUniform = 16;

struct IntgXfState {
  IntgDecodeContext* ctx = nullptr;
  IntgXfVariant variant = IntgXfVariant::Long;
  bool fromStart = true;  // the wrapper found the first character (its direction 1); else the last
  int seedColumn = kIntgXfFirstColumn;

  IntgScanTracker tracker;  // the characters
  IntgTrackerBuffers<150> trackerBuffers;
  IntgScanTracker probe;  // beyond an end character: its guard and quiet zone
  IntgTrackerBuffers<150> probeBuffers;
  std::array<IntgTrackCell, (kIntgXfRows + 1) * kIntgXfColumns> cells{};
  std::array<IntgQueueEntry, kIntgXfRows * kIntgXfColumns> queue{};
  std::array<int32_t, kIntgXfColumns - 2> columnCounts{};

  bool Long() const { return variant == IntgXfVariant::Long; }
  bool SecondRound() const { return tracker.lattice.maxPerColumn > kFirstRoundPerColumn; }
  static constexpr int kFirstRoundPerColumn = 3;
};

void IntgScanXf(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);

// 1 reported; 0 or -1 not; or what the found regions answered.
int IntgDecodeXF(IntgDecodeContext& ctx, bool fromStart);

// The digit readers: 0..15, kIntgXfUniform, or -1.
int IntgXfReadLongDigit(IntgScanTracker& t);
int IntgXfReadShortDigit(IntgScanTracker& t);

// The digits of the columns in reading order with their uniform characters resolved, read from both ends; the two
// must agree. False otherwise.
bool IntgXfResolveDigits(std::array<int, kIntgXfLastColumn>& digits, int count);

void IntgInstallHexBar(IntgLinearScanWrappers& wrappers);

}  // namespace kestro
