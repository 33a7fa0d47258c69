// The work record of one Codabar candidate: the tracker that follows the symbol character by character over up to
// 40 parallel rows, its lattice, the sampler that measures the quiet zones, and the text of a read symbol.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/tracker.h"
#include "decoders/integrated/linear/code128/state.h"

namespace kestro {

struct IntgDecodeContext;

// The Codabar option word.
namespace codabar_option {
inline constexpr int kCheckBit = 1;
inline constexpr int kStripCheckBit = 2;
inline constexpr int kShortFarQuietZonesBit = 30;  // second attempt: three data characters, short far quiet zones
}  // namespace codabar_option

// Which end of the symbol the scan wrapper found beside its quiet zone.
enum class IntgCodabarEnd : int32_t { Start = 1, Stop = 2 };

inline constexpr int kIntgCodabarRows = 40;
inline constexpr int kIntgCodabarColumns = 69;  // two of them border columns
inline constexpr int kIntgCodabarFirstColumn = 1;
inline constexpr int kIntgCodabarLastColumn = kIntgCodabarColumns - 2;
inline constexpr int kIntgCodabarNoEnd = -1;
inline constexpr int kIntgCodabarFirstLetter = 16;  // values from A on start and stop a symbol
inline constexpr int kIntgCodabarSavedEdges = 10;

struct IntgCodabarText {
  static constexpr int kIdentifierLength = 3;
  static constexpr int kCapacity = kIdentifierLength + kIntgCodabarColumns + 1;

  std::array<uint8_t, kCapacity> bytes{};
  int length = 0;  // the identifier included
};

struct IntgCodabarState {
  IntgDecodeContext* ctx = nullptr;
  IntgCodabarEnd end = IntgCodabarEnd::Start;
  int32_t options = 0;
  int initialColumn = kIntgCodabarFirstColumn;
  int farColumn = kIntgCodabarNoEnd;

  IntgScanTracker tracker;
  IntgTrackerBuffers<165> trackerBuffers;
  std::array<IntgTrackCell, (kIntgCodabarRows + 1) * kIntgCodabarColumns> cells{};
  std::array<IntgQueueEntry, kIntgCodabarRows * kIntgCodabarColumns> queue{};
  std::array<int32_t, kIntgCodabarColumns - 2> columnCounts{};
  std::array<int, kIntgCodabarRows> rowEnds{};
  std::array<int32_t, kIntgCodabarSavedEdges> savedEdges{};  // for the element-width reader

  IntgScanTracker quietSampler;
  IntgTrackerBuffers<140> quietBuffers;

  IntgCodabarText text;

  bool FromStart() const { return end == IntgCodabarEnd::Start; }
  bool Option(int bit) const { return ((static_cast<uint32_t>(options) >> bit) & 1) != 0; }
  bool SecondAttempt() const;
  IntgTrackLattice& Lattice() { return tracker.lattice; }
  IntgTrackCell& Result(int col) { return tracker.lattice.Result(col); }
};

}  // namespace kestro
