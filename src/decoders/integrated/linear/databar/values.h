// What the three GS1 DataBar decoders share: element widths to character values (ISO/IEC 24724), the character
// groups, the column vote over the tracker lattice with its limits, the test that a tracker line has left the image,
// the confidence of a read, and the details record of a result.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "decoders/integrated/core/math/point.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/core/track/tracker.h"

namespace kestro {

// C(n - 1, r - 1) for n up to 18; 0 outside 1 <= r <= n <= 18.
int32_t IntgCombinations(int32_t n, int32_t r);

// The value of a character of these widths in modules among all width sets of the same total, none wider than
// maxWidth; with noNarrow clear, sets without an element of width 1 are not counted.
uint32_t IntgWidthsToValue(std::span<const int32_t> widths, int32_t maxWidth, bool noNarrow);

// The comparator of tables whose entries carry a payload in their low 6 bits.
int32_t IntgCompareKeyField(const uint32_t* a, const uint32_t* b);

// The tracker's line leaves the image: columns always, rows only where the image descriptor checks them.
bool IntgTrackerLineOutside(const IntgScanTracker& t);

// How well the lattice rows of columns c0..c1 agree with the decided values, in per cent; minRows is the least
// number of rows counted as possible.
int32_t IntgLatticeConfidence(int c0, int c1, std::span<const IntgTrackCell> cells, std::span<const int32_t> expected,
                              int rows, int columns, int minRows, bool withWorst);

// A group of characters with the same odd-element sum, as the standard tables them.
struct IntgDataBarGroup {
  int32_t firstSum;  // of the elements that select the group
  int32_t firstMax;  // widest of those elements
  int32_t otherSum;
  int32_t otherMax;
  int32_t multiplier;  // of the first elements' value
  int32_t offset;
};

// The value of a character whose `first` elements (odd or even, as the set has it) select the group; noNarrow for
// each subset as the set has it. Nothing when the widths fit no group.
struct IntgDataBarCharacterSet {
  std::span<const IntgDataBarGroup> groups;
  bool firstNoNarrow;
  bool otherNoNarrow;
};
std::optional<int32_t> IntgDataBarGroupValue(const IntgDataBarCharacterSet& set, std::span<const int32_t> first,
                                             std::span<const int32_t> other);

// Indexed by the winner's votes: the most votes the runner-up may have. A single vote never decides.
inline constexpr std::array<int8_t, 21> kIntgDataBarVoteLimits{-1, -1, 0, 1,  1,  2,  2,  3,  4,  5, 6,
                                                               7,  8,  9, 10, 11, 12, 13, 14, 15, 16};

// The reading that wins a column: its value, its checksum contribution (kept in the cell's edgeCount word) and the
// line of its first cell.
struct IntgDataBarColumn {
  int32_t value;
  int32_t contribution;
  IntgLineF line;
};
std::optional<IntgDataBarColumn> IntgDataBarVoteColumn(const IntgTrackLattice& lattice, int col);

// Reads a part anywhere on the tracker's line (its ends are not searched): each bar-space pair from defaultFirstEdge
// on is tried as the part's first edge. The value, or -1; the tracker's mode is left as it was.
int IntgDataBarReadAnywhere(IntgScanTracker& t);

// What the result's details say of a DataBar symbol.
enum class IntgDataBarVariant : int32_t {
  Omnidirectional = 0,
  StackedOmnidirectional = 1,
  Limited = 2,
  Expanded = 3,
  ExpandedStacked = 4,
};
inline IntgResultDetails IntgDataBarDetails(bool linked, IntgDataBarVariant variant, int32_t confidence) {
  return IntgResultDetails::Sized({linked ? 1 : 0, static_cast<int32_t>(variant), confidence});
}

inline constexpr uint8_t kIntgDataBarLetter = 'e';
inline constexpr int kIntgDataBarRegionWindow = 12;  // of the found-region test before a decode

// A GS1 item number of 13 digits after "]e001", and its check digit: 19 characters.
inline constexpr int kIntgDataBarGtinTextLength = 19;
inline constexpr uint64_t kIntgDataBarGtinLimit = 10000000000000;  // 10^13
// The item number that the characters of an Omnidirectional or Limited symbol give, and whether a composite component
// is linked. Nothing for values that no symbol holds.
struct IntgDataBarItem {
  uint64_t number;
  bool linked;
};
std::optional<IntgDataBarItem> IntgDataBarOmniItem(int32_t outerLeft, int32_t innerLeft, int32_t innerRight,
                                                   int32_t outerRight);
std::optional<IntgDataBarItem> IntgDataBarLimitedItem(int32_t left, int32_t right);

// number below kIntgDataBarGtinLimit. A NUL follows the text.
void IntgDataBarGtinText(uint64_t number, std::span<uint8_t, kIntgDataBarGtinTextLength + 1> text);

}  // namespace kestro
