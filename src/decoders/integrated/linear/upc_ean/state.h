// The work record of one UPC/EAN candidate: six trackers that read characters, guards and quiet zones, the vote
// lattice in which every character is read on up to 30 parallel rows, and what the reading decides: the symbol's
// kind, its digits in reading order, and the text.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/core/session/result.h"
#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/tracker.h"
#include "decoders/integrated/core/track/tracker_buffers.h"
#include "decoders/symbology/linear/upc_ean.h"
#include "imaging/geometry.h"

namespace kestro {

struct IntgDecodeContext;

// Bits of the UPC/EAN option word.
namespace upc_ean_option {
inline constexpr int kUpcEShortBit = 0;      // UPC-E as eight digits, else expanded to twelve
inline constexpr int kNoAddOnBit = 1;        // no add-on search
inline constexpr int kRelaxedAddOn2Bit = 2;  // a wider rule for the quiet zone after a 2-digit add-on
inline constexpr int kLongAddOnBit = 3;      // search farther for an add-on
inline constexpr int kWeakFarGuardBit = 30;  // on the second attempt, many weak far guards confirm one
}  // namespace upc_ean_option

// What the reading has made of the symbol so far. The values are those the lattice layouts are keyed by.
enum class UpcEanSymbolKind : uint8_t {
  None = 0,  // a 12-digit layout, nothing decided
  UpcA = 1,
  UpcE0 = 2,  // number system 0
  UpcE1 = 3,  // number system 1
  Ean13 = 4,
  Ean8Search = 5,  // the 8-digit layout, its first half being read
  Ean8 = 6,
  FromRightHalf = 7,  // a 12-digit symbol entered from its right half
  AddOn2 = 8,
  AddOn5 = 9,
};

inline constexpr int kIntgUpcRows = 30;
inline constexpr int kIntgUpcColumns = 15;  // of the 12-digit layout: border, 6, centre, 6, border
inline constexpr int kIntgUpcDigits = 12;
inline constexpr int kIntgUpcVotesTable = 31;  // indexed by a column's top vote count

// Character values: 0..9 the digits of number set A, 10..19 of set B.
inline constexpr int kIntgUpcSetB = 10;
inline constexpr int kIntgUpcValues = 20;

// What a character reader measures for the chain decode: the three edge-to-similar-edge distances in whole modules,
// in the order the tracker meets the edges, and the bar-pair widths across its first and its last edge, 1/16 module.
struct UpcCharMeasure {
  std::array<int32_t, 3> distances{};
  int32_t entryPair = 0;
  int32_t exitPair = 0;
};

// The trackers, by what they look at.
enum UpcTrackerRole : int {
  kUpcLatticeTracker = 0,  // the characters
  kUpcOuterGuardTracker = 1,
  kUpcEEndGuardTracker = 2,
  kUpcAddOnEndTracker = 3,
  kUpcCentreGuardTracker = 4,
  kUpcAddOnSearchTracker = 5,
  kUpcScratchTracker = 6,  // the guard's bar growth
  kUpcTrackers = 7,
};

// A digit as the column vote decided it.
struct UpcVotedDigit {
  int32_t value = 0;
  uint32_t signature = 0;  // five 4-bit fields: the three distances, the entry and the exit pair, in modules
  int32_t votes = 0;
  IntgLineF geometry;  // the character's line in the first cell that held the value
};

struct IntgUpcEanState {
  IntgDecodeContext* ctx = nullptr;
  int32_t options = 0;
  bool fromPattern = false;  // found among the fine scan's peaks
  bool secondAttempt = false;
  bool reloading = false;  // a cell entered again keeps its measurement

  std::array<IntgScanTracker, kUpcTrackers> trackers;
  IntgTrackerBuffers<85> latticeBuffers;
  IntgTrackerBuffers<130> outerGuardBuffers;
  IntgTrackerBuffers<145> upcEEndBuffers;
  IntgTrackerBuffers<115> addOnEndBuffers;
  IntgTrackerBuffers<55> centreGuardBuffers;
  IntgTrackerBuffers<270> addOnSearchBuffers;
  IntgTrackerBuffers<60> scratchBuffers;

  std::array<IntgTrackCell, (kIntgUpcRows + 1) * kIntgUpcColumns> cells{};
  std::array<IntgQueueEntry, kIntgUpcRows * kIntgUpcColumns> queue{};
  std::array<int32_t, kIntgUpcColumns - 2> columnCounts{};
  std::array<UpcCharMeasure, kIntgUpcRows * kIntgUpcColumns> measures{};
  UpcCharMeasure lastMeasure;  // of the character the lattice tracker read last

  UpcEanSymbolKind kind = UpcEanSymbolKind::None;
  UpcEanSymbolKind mainKind = UpcEanSymbolKind::None;  // before the add-on search
  bool fromLeft = false;                               // the first half was read from the symbol's left end
  bool firstHalf = false;                              // the first half of a two-half symbol is being read
  int count = 0;                                       // characters voted in the current half
  int savedHalfLength = 0;
  bool partial = false;
  int impliedDigit = 0;  // what a parity pattern encodes
  int lastDigit = 0;     // index of the symbol's last digit, for the outline

  std::array<UpcVotedDigit, kIntgUpcDigits> digits{};
  std::array<int32_t, kIntgUpcVotesTable> ambiguity{};
  std::array<int32_t, kIntgUpcVotesTable> partialAmbiguity{};
  int32_t moduleSum = 0;  // of the matcher's characters, 1/1000 pixel
  int32_t moduleCount = 0;

  std::array<uint8_t, 19> text{};
  int textLength = 0;
  std::array<uint8_t, 9> addOnText{};
  int addOnLength = 0;
  Point centre;
  bool cornersFromRows = false;  // the reported corners were traced at the end columns
  int agreement = 0;             // per cent

  IntgScanTracker& Lattice() { return trackers[kUpcLatticeTracker]; }
  IntgTrackLattice& Cells() { return trackers[kUpcLatticeTracker].lattice; }
  IntgTrackCell& Cell(int row, int col) { return trackers[kUpcLatticeTracker].lattice.At(row, col); }
  UpcCharMeasure& Measure(int row, int col) { return measures[static_cast<size_t>(row * kIntgUpcColumns + col)]; }
  bool Option(int bit) const { return ((static_cast<uint32_t>(options) >> bit) & 1) != 0; }
};

}  // namespace kestro
