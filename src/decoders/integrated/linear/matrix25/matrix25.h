// Matrix 2 of 5, reported as X'2': the scan wrappers find the start/stop character beside its quiet zone, the tracker
// reads it and follows the symbol over parallel rows, and the lattice's columns, decided by vote, give the digits.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/tracker.h"
#include "decoders/integrated/linear/code128/state.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgLinearScanWrappers;

// The X'2' option word.
namespace x2_option {
inline constexpr int kCheckBit = 0;       // a modulo 10 check digit is verified and sent
inline constexpr int kStripCheckBit = 1;  // verified, then left out of the text
inline constexpr int kTwoDigitsBit = 29;  // symbols of two data digits are read
inline constexpr int kOneDigitBit = 30;   // symbols of one data digit are read
}  // namespace x2_option

enum class IntgX2End : int32_t { Start = 1, Stop = 2 };

inline constexpr int kIntgX2Rows = 40;
inline constexpr int kIntgX2Columns = 70;  // two of them border columns
inline constexpr int kIntgX2FirstColumn = 1;
inline constexpr int kIntgX2LastColumn = kIntgX2Columns - 2;
inline constexpr int kIntgX2NoEnd = -1;
inline constexpr int kIntgX2StartStop = 10;  // the value of the start/stop character

// The width of the line that the tracker lays over one character, and its sampling step.
struct IntgX2Unit {
  int modules;
  float moduleFraction;
  float stepFraction;
};
inline constexpr IntgX2Unit kIntgX2StartStopUnit{6, 0.167f, 1.0f / 30};
inline constexpr IntgX2Unit kIntgX2DataUnit{8, 0.125f, 1.0f / 40};

struct IntgX2State {
  static constexpr int kIdentifierLength = 3;
  static constexpr int kTextCapacity = kIdentifierLength + kIntgX2Columns + 1;

  IntgDecodeContext* ctx = nullptr;
  IntgX2End end = IntgX2End::Start;
  int32_t options = 0;
  int initialColumn = kIntgX2FirstColumn;
  int farColumn = kIntgX2NoEnd;
  bool dataUnit = true;  // the data unit is in force, rather than the start/stop unit

  IntgScanTracker tracker;
  IntgTrackerBuffers<140> trackerBuffers;
  std::array<IntgTrackCell, (kIntgX2Rows + 1) * kIntgX2Columns> cells{};
  std::array<IntgQueueEntry, kIntgX2Rows * kIntgX2Columns> queue{};
  std::array<int32_t, kIntgX2Columns - 2> columnCounts{};
  std::array<int, kIntgX2Rows> rowEnds{};

  std::array<uint8_t, kTextCapacity> text{};
  int textLength = 0;  // the identifier included

  bool FromStart() const { return end == IntgX2End::Start; }
  bool Option(int bit) const { return ((static_cast<uint32_t>(options) >> bit) & 1) != 0; }
  bool SecondAttempt() const;
  IntgTrackLattice& Lattice() { return tracker.lattice; }
  IntgTrackCell& Result(int col) { return tracker.lattice.Result(col); }
};

void IntgScanX2Forward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);
void IntgScanX2Backward(const int16_t* edgesEnd, uint32_t pairs, IntgDecodeContext& ctx);

void IntgDecodeX2(IntgDecodeContext& ctx, IntgX2End end);

// The tracker's callbacks.
int IntgX2ReadCharacter(IntgScanTracker& t);
int IntgX2CellKey(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col);
int IntgX2Terminal(IntgScanTracker& t, const IntgQueueEntry& entry, int value, int k);
void IntgX2SelectUnit(IntgScanTracker& t);

// The light around the tracker's character, packed in ten-bit fields of whole samples: the element before it, the
// element after it, and its span from the second edge to the last.
uint32_t IntgX2QuietMeasure(const IntgScanTracker& t);
// Whether the element outside the character (before it when fromStartSide) is a quiet zone: wider than 1.625 times
// the character's span.
bool IntgX2QuietOk(bool fromStartSide, uint32_t measure);

// Keeps only the row ends in the column where most rows end (the first on a tie), when at least leastRows end there
// and they lead the best of the columns before it by leastLead; false, and nothing dropped, otherwise.
bool IntgX2VoteRowEnds(std::span<int> rowEnds, int leastRows, int leastLead);

// True: the symbol was reported.
bool IntgX2Assemble(IntgX2State& s);

void IntgInstallX2(IntgLinearScanWrappers& wrappers);

}  // namespace kestro
