// Code 11: the scan wrappers find the start/stop character beside its quiet zone, the tracker reads it and follows
// the symbol over parallel rows, and the lattice's columns, decided by vote, give the text once its C and K check
// characters agree.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/tracker.h"
#include "decoders/integrated/linear/code128/state.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;

// The Code 11 option word.
namespace code11_option {
inline constexpr int kOneCheckBit = 1;     // C only; clear, C and K
inline constexpr int kStripChecksBit = 2;  // verified, then left out of the text
inline constexpr int kNoCheckBit = 3;
}  // namespace code11_option

enum class IntgCode11End : int32_t { Start = 1, Stop = 2 };

inline constexpr int kIntgCode11Rows = 40;
inline constexpr int kIntgCode11Columns = 70;  // two of them border columns
inline constexpr int kIntgCode11FirstColumn = 1;
inline constexpr int kIntgCode11LastColumn = kIntgCode11Columns - 2;
inline constexpr int kIntgCode11NoEnd = -1;
inline constexpr int kIntgCode11StartStop = 11;  // the value of the start/stop character

struct IntgCode11State {
  static constexpr int kIdentifierLength = 3;
  static constexpr int kTextCapacity = kIdentifierLength + kIntgCode11Columns + 1;

  IntgDecodeContext* ctx = nullptr;
  IntgCode11End end = IntgCode11End::Start;
  int32_t options = 0;
  int initialColumn = kIntgCode11FirstColumn;
  int farColumn = kIntgCode11NoEnd;

  IntgScanTracker tracker;
  IntgTrackerBuffers<135> trackerBuffers;
  std::array<IntgTrackCell, (kIntgCode11Rows + 1) * kIntgCode11Columns> cells{};
  std::array<IntgQueueEntry, kIntgCode11Rows * kIntgCode11Columns> queue{};
  std::array<int32_t, kIntgCode11Columns - 2> columnCounts{};
  std::array<int, kIntgCode11Rows> rowEnds{};

  std::array<uint8_t, kTextCapacity> text{};
  int textLength = 0;  // the identifier included

  bool FromStart() const { return end == IntgCode11End::Start; }
  bool Option(int bit) const { return ((static_cast<uint32_t>(options) >> bit) & 1) != 0; }
  bool SecondAttempt() const;
  IntgTrackLattice& Lattice() { return tracker.lattice; }
  IntgTrackCell& Result(int col) { return tracker.lattice.Result(col); }
};

void IntgScanCode11Forward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanCode11Backward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);

void IntgDecodeCode11(IntgDecodeContext& ctx, IntgCode11End end);

// The tracker's callbacks.
int IntgCode11ReadCharacter(IntgScanTracker& t);
int IntgCode11CellKey(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col);
int IntgCode11Terminal(IntgScanTracker& t, const IntgQueueEntry& entry, int value, int k);

// Whether the light from the character's line end (its start when fromStartSide) to point reaches far enough for a
// quiet zone.
bool IntgCode11QuietZone(const IntgLineF& line, IntgPointF point, bool fromStartSide);

// True: the symbol was reported.
bool IntgCode11Assemble(IntgCode11State& s);

void IntgInstallCode11(IntgLinearScanWrappers& wrappers);

}  // namespace kestro
