// A scan tracker set up to read Code 128 characters (11 modules, three bars and three spaces) with a small reader of
// its own: the six element widths between the character's first and last edge, rounded to modules, looked up among
// the standard's patterns.
#pragma once

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "decoders/integrated/core/track/lattice.h"
#include "decoders/integrated/core/track/tracker.h"
#include "decoders/integrated/core/track/tracker_hooks.h"
#include "decoders/symbology/linear/code128.h"

namespace kestro {

inline int ReadCode128Character(IntgScanTracker& t) {
  const int first = t.firstEdge;
  if (first < 0 || first + code128::kCharacterElements >= t.edgeCount) return -1;
  const double span = t.edges[first + code128::kCharacterElements] - t.edges[first];
  if (span <= 0) return -1;
  Pattern<code128::kCharacterElements> pattern{};
  for (int i = 0; i < code128::kCharacterElements; ++i) {
    const double modules = (t.edges[first + i + 1] - t.edges[first + i]) * code128::kCharacterModules / span;
    pattern[i] = static_cast<uint8_t>(std::max(1L, std::lround(modules)));
  }
  for (int value = 0; value < static_cast<int>(code128::kPatterns.size()); ++value) {
    if (code128::kPatterns[value] == pattern) return value;
  }
  return -1;
}

// The values of a Code 128 symbol's characters from its bar widths: start, data, check, and the stop by its first
// six elements.
inline std::vector<int> Code128Values(const std::vector<double>& widths) {
  std::vector<int> values;
  for (size_t i = 0; i + code128::kCharacterElements < widths.size(); i += code128::kCharacterElements) {
    Pattern<code128::kCharacterElements> pattern{};
    for (int e = 0; e < code128::kCharacterElements; ++e) pattern[e] = static_cast<uint8_t>(widths[i + e]);
    for (int value = 0; value < static_cast<int>(code128::kPatterns.size()); ++value) {
      if (code128::kPatterns[value] == pattern) values.push_back(value);
    }
  }
  return values;
}

// The tracker and the buffers it reads and writes, for one character line of 55 samples with 30 on either side.
struct Code128Tracker {
  static constexpr int kSamples = 115;
  static constexpr int kProfile = 105;

  explicit Code128Tracker(IntgDecodeContext& ctx) {
    t.ctx = &ctx;
    t.stepFraction = 1.0f / 55;
    t.leadSamples = 30;
    t.samples = samples;
    t.sampleCount = kSamples;
    t.profile = profile;
    t.profileLength = kProfile;
    t.samplesPerModule = 5;
    t.rangeStart = 25;
    t.rangeStride = 2;
    t.rangeCount = 27;
    t.thresholdControl = kIntgKeepBandAboveLowReference;
    t.curvatureExtra = 1;
    t.edges = edges;
    t.edgeValues = edgeValues;
    t.amplitudes = amplitudes;
    t.edgesPerChar = 7;
    t.modulesPerChar = 11;
    t.moduleFraction = 1.0f / 11;
    t.tolerance = 0.2f;
    t.minContrast = 32;
    t.endSearch = kIntgFindLeftEnd | kIntgFindRightEnd;
    t.defaultFirstEdge = 1;
    t.decode = ReadCode128Character;
  }

  std::array<int32_t, kSamples> samples{};
  std::array<int32_t, kProfile> profile{};
  std::array<int32_t, kProfile + 8> edges{};
  std::array<int32_t, kProfile + 8> edgeValues{};
  std::array<int32_t, kProfile + 8> amplitudes{};
  IntgScanTracker t;
};

// A lattice of such trackers over a whole symbol: column c holds character c - 1, between two border columns. The
// walk starts from one cell of kSeedColumn, and cells near that column are followed first.
struct Code128Lattice {
  static constexpr int kRows = 40;
  static constexpr int kSeedColumn = 3;

  static int NearSeedFirst(IntgScanTracker&, IntgQueueEntry& entry, int, int col) {
    entry.priority = static_cast<int16_t>(32 * std::abs(col - kSeedColumn));
    return 1;
  }

  Code128Lattice(IntgDecodeContext& ctx, int characters) : reader(ctx) {
    columns = characters + 2;
    cells.resize(static_cast<size_t>(kRows + 1) * columns);
    queue.resize(static_cast<size_t>(kRows) * columns);
    counts.resize(static_cast<size_t>(columns - 2));
    IntgTrackLattice& lattice = reader.t.lattice;
    lattice.rows = kRows;
    lattice.columns = columns;
    lattice.maxPerColumn = 10;
    lattice.cells = cells;
    lattice.queue = queue;
    lattice.columnCounts = counts;
    lattice.cell = NearSeedFirst;
  }

  // Reads the seed character at row, then walks; false when the seed cannot be read.
  bool Walk(const IntgLineF& seed, int row) {
    IntgTrackerResetLattice(reader.t);
    reader.t.line = seed;
    if (IntgTrackerDecode(reader.t) < 0) return false;
    IntgTrackerRecordCell(reader.t, row, kSeedColumn, -1, -1);
    IntgTrackerDecodeLattice(reader.t);
    return true;
  }

  // The values voted in each character column, after marking every read cell as the reader's.
  std::vector<int> Votes() {
    IntgTrackLattice& lattice = reader.t.lattice;
    for (int row = 0; row < kRows; ++row) {
      for (int col = 1; col < columns - 1; ++col) {
        if (lattice.At(row, col).state == kIntgCellDecoded) lattice.At(row, col).state = kIntgCellMarked;
      }
    }
    std::vector<int> values;
    for (int col = 1; col < columns - 1; ++col) {
      values.push_back(IntgLatticeEvalColumn(reader.t, col) > 0 ? lattice.Result(col).value : -1);
    }
    return values;
  }

  Code128Tracker reader;
  int columns = 0;
  std::vector<IntgTrackCell> cells;
  std::vector<IntgQueueEntry> queue;
  std::vector<int32_t> counts;
};

}  // namespace kestro
