// The scan tracker: a short line across the bars of a linear or stacked symbol, one character long plus margins.
// It samples a grey profile along the line, turns the profile into edges at a series of threshold levels and lets
// the symbology's callbacks pick the character's edges and read it. The lattice moves it from cell to cell, so that
// a symbol is read character by character along the bars and row by row across them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/core/math/point.h"

namespace kestro {

struct IntgDecodeContext;
struct IntgPdfGrid;
struct IntgScanTracker;

// Callbacks take the tracker. None is noexcept: a host stop is an exception that unwinds through them.
using IntgTrackerHook = int (*)(IntgScanTracker& t);
using IntgTrackerAction = void (*)(IntgScanTracker& t);
using IntgLatticeCellHook = int (*)(IntgScanTracker& t, IntgQueueEntry& entry, int row, int col);
using IntgLatticeNeighbourFilter = int (*)(IntgScanTracker& t, const IntgQueueEntry& entry, int value, int k);
using IntgLatticePreDecode = void (*)(IntgScanTracker& t, IntgQueueEntry& entry);
using IntgLatticePostRecord = int (*)(IntgScanTracker& t, int row, int col);

// What the decoder's step hook and the tracker's own step answer.
inline constexpr int kIntgHookAccepted = 0;
inline constexpr int kIntgHookEndsNotPlaced = 1;
inline constexpr int kIntgHookSpanOff = 2;
inline constexpr int kIntgHookTooFewEdges = -1;

// The hook's search modes (`mode`).
inline constexpr int kIntgTrackSearchEnds = 0;
inline constexpr int kIntgTrackNextPair = 1;      // each call moves the first edge on by one bar-space pair
inline constexpr int kIntgTrackRestartPairs = 3;  // the next call starts again at defaultFirstEdge

// endSearch bits.
inline constexpr int kIntgFindRightEnd = 1;
inline constexpr int kIntgFindLeftEnd = 2;

// A first edgeValues entry that says run extraction left no values.
inline constexpr int kIntgNoEdgeValues = -100;

// The working words of run extraction, filled by each extractor at its start.
struct IntgRunParams {
  int level = 7;      // 1/16 of a swing, or the global level of the merged extractor
  int lastLevel = 7;  // 1/16 of the last swing (merged extractor)
  int upper = 12;     // band limits: 1/16 of the range, or profile units after the merged band set-up
  int lower = 2;
  int hysteresisShift = 3;  // the hysteresis is the range >> 3
  int midBandShift = 6;     // inside the band, the range >> 6
  int minHysteresis = 4;
  int positionShift = 6;       // positions in 1/64 sample
  int curvatureHalfWidth = 0;  // of the extreme test of the curvature extractor
};

// Bits of thresholdControl: keep the merged extractor's band central although the level reference lies low or high.
inline constexpr int kIntgKeepBandAboveLowReference = 1;
inline constexpr int kIntgKeepBandBelowHighReference = 2;

// One cell of the lattice. The lattice has rows + 1 rows of columns cells, row-major; the extra last row holds the
// column results, and the first and last column of each row are border cells.
struct IntgTrackCell {
  int32_t value = 0;      // the character read in the cell (the tracker's lastValue)
  int32_t state = 0;      // kIntgCell... below, or a mark of the symbology's reader
  int32_t edgeCount = 0;  // edgesPerChar used for the cell, kept only when the lattice's storeEdgeCount is set
  int32_t mark = 0;       // a flag of the reader, counted by the column vote
  IntgLineF line;
  IntgLineF step;        // the row step in force when the cell was read: how far its start and its end moved
  IntgLineF edgePoints;  // the edges before and after the character, when keepEdgePoints is set
  int32_t fromRow = 0, fromCol = 0;
  int32_t levelUsed = 0;  // 0 is the tracker's first level
  int32_t thresholdB = 0, thresholdA = 0;
  uint8_t leftStatus = 0, rightStatus = 0;  // 0 unless the cell was read after the level list ran out
  int32_t extraA = 0, extraB = 0;           // tracker words kept for the symbology
};

inline constexpr int kIntgCellUnvisited = -1;
inline constexpr int kIntgCellBorder = -3;
inline constexpr int kIntgCellDecoded = 0;
inline constexpr int kIntgCellColumnResult = -4;
inline constexpr int kIntgCellMarked = -5;  // the mark that the column vote counts

// The lattice that a tracker walks. The decoder provides the cells (at least (rows + 1) x columns), the queue (at
// least rows x columns) and the column counts (columns - 2).
struct IntgTrackLattice {
  int rows = 0;
  int columns = 0;       // two of them border columns
  int maxPerColumn = 0;  // cap on the cells read in one column
  int rowSpan = 0;       // rows per quad side
  std::span<IntgTrackCell> cells;
  IntgLineF rowStep;
  std::span<int32_t> columnCounts;  // cells read per inner column

  std::span<IntgQueueEntry> queue;
  int queueCount = 0;
  int cursor = 0;

  IntgLatticeCellHook cell = nullptr;                    // sets the entry's priority; its result is the record's
  IntgLatticeNeighbourFilter neighbourFilter = nullptr;  // non-zero skips neighbour k
  IntgLatticePreDecode preDecode = nullptr;
  IntgLatticePostRecord postRecord = nullptr;  // 0 ends the walk

  int curRow = 0, curCol = 0;  // the cell being read

  int storeEdgeCount = 0;  // non-zero: cells keep their edgesPerChar, and this is the one for moves left and right
  bool allowValueChange = false;  // for one vertical move
  bool mirror = false;            // exchanges the moves to the left and to the right
  bool noNeighbourStep = false;
  bool keepEdgePoints = false;
  bool extendSet = false, stretchSet = false, backUpSet = false;
  float extend = 0, stretch = 0, backUp = 0;

  // What the column vote leaves besides the winner.
  int runnerUpVotes = 0;
  int runnerUpValue = -1;
  int winnerMarked = 0;

  IntgTrackCell& At(int row, int col) { return cells[static_cast<size_t>(row) * columns + col]; }
  const IntgTrackCell& At(int row, int col) const { return cells[static_cast<size_t>(row) * columns + col]; }
  IntgTrackCell& Result(int col) { return At(rows, col); }
};

struct IntgScanTracker {
  // The line, in pixels; (x0, y0) is where the character is expected to start. It comes first in the record.
  IntgLineF line;
  IntgLineF edgePoints;  // the edges before and after the character, kept when keepEdgePoints is set

  // Sampling.
  float stepFraction = 0;  // the part of the line that one sample covers
  float stepX = 0, stepY = 0;
  int leadSamples = 0;         // taken before (x0, y0)
  std::span<int32_t> samples;  // the raw profile
  int sampleCount = 0;
  std::span<int32_t> profile;  // the filtered profile
  int profileLength = 0;
  int gain = 0;  // band width of the sampler and gain of the second difference
  int extraGain = 0;
  int samplesPerModule = 0;                             // the second-difference step
  int rangeStart = 0, rangeStride = 0, rangeCount = 0;  // where the filtered profile's extremes are taken
  int profileMin = 0, profileMax = 0;
  int fractionBits = 0;      // of the raw samples: 1 bicubic, 9 bilinear, one less with a wide band
  float moduleFraction = 0;  // 1 / the modules that the line spans
  int moduleMilli = 0;       // module size in 1/1000 pixel
  bool fineModules = false;  // below 1.2 pixels a module
  int samplerOverride = 0;   // non-zero skips the parallel-line sampler

  // Edges and the character.
  std::span<int32_t> edges;  // 1/64 sample once converted
  int edgeCount = 0;
  std::span<int32_t> edgeValues;       // one value per edge from run extraction; kIntgNoEdgeValues first when none
  std::span<int32_t> amplitudes;       // the swing of each edge, from the merged extractor
  int thresholdValue = 0;              // in profile units, after thresholding
  int thresholdA = 0, thresholdB = 0;  // the callbacks' upper and lower levels, carried by the lattice cells
  int levelReference = 0;              // the threshold that the adaptive level and run extraction aim at
  int firstEdge = 0, lastEdge = 0;
  int edgesPerChar = 0, modulesPerChar = 0;
  std::span<int32_t> widthsOut;
  std::span<int32_t> modulePositions;  // expected module position of each edge
  std::span<int32_t> valuesOut;        // the decoder's per-character output; -1 first after a restart
  IntgRunParams runParams;
  int thresholdControl = 0;              // kIntgKeepBand... bits
  int curvatureExtra = 0;                // widens the extreme test of the curvature extractor
  std::array<int, 2> extractionModes{};  // chosen by the PDF417 column re-reading from the module size

  // Levels.
  std::span<const float> levelList;
  int levelCount = 0;
  int levelIndex = 0;
  float level = 0;  // the level in force
  std::span<const float> customLevels;
  int customLevelCount = 0;
  int lateralOffset = 0;  // 1, 0 or 2 in the three-offset mode

  // Control.
  int minContrast = 0;  // per gain unit
  float tolerance = 0;  // allowed relative error of a character's span
  int mode = kIntgTrackSearchEnds;
  int endSearch = 0;
  int defaultFirstEdge = 0;
  bool reverse = false;  // the line is read from (x1, y1) to (x0, y0)
  int retryFlag = 0;     // the decode callback may set it; 2 when the levels ran out
  int lastValue = 0;
  bool lastResortAllowed = false;
  uint8_t leftStatus = 0, rightStatus = 0;  // end status of the character, carried by the lattice
  int extraA = 0, extraB = 0;               // words of the symbology that travel with the cells
  int decodeMargin = 0;  // the readers' confidence in the last character; the tracker itself does not read it
  int currentPart = 0;   // the symbol part that the reader expects

  IntgTrackerHook decode = nullptr;         // value >= 0 accepts, < 0 rejects
  IntgTrackerAction reset = nullptr;        // called before a decode
  IntgTrackerHook stepHook = nullptr;       // null: IntgTrackerDefaultHook
  IntgTrackerAction extractHook = nullptr;  // replaces run extraction at level 0

  // PDF417: the owning grid, and its request to thin a codeword's edges to eight elements.
  IntgPdfGrid* grid = nullptr;
  bool reduceElements = false;
  IntgTrackerAction elementReducer = nullptr;

  void* user = nullptr;  // the decoder's state
  IntgDecodeContext* ctx = nullptr;

  IntgTrackLattice lattice;
};

// ---- Reading one line piece ----

// With restart: samples and filters the profile and prepares the levels; false when the contrast is too low.
// Without: the next edge reading that the step hook accepts; false when the levels have run out.
bool IntgTrackerStep(IntgScanTracker& t, bool restart);
// One step, then the pair widths for the decoders that read them (PDF417's start and stop patterns).
bool IntgTrackerNext(IntgScanTracker& t);
// Restarts and steps until the decode callback accepts: the value, or -1.
int IntgTrackerDecode(IntgScanTracker& t);

void IntgTrackerSampleProfile(IntgScanTracker& t);
void IntgTrackerFilterProfile(IntgScanTracker& t);  // smoothed second difference
void IntgTrackerSecondDifference(IntgScanTracker& t);
void IntgTrackerProfileRange(IntgScanTracker& t);
void IntgTrackerAdaptLevel(IntgScanTracker& t);
// The runs of the filtered profile at or above level x max + (1 - level) x min become the edges.
void IntgTrackerThresholdRuns(IntgScanTracker& t, float level);

// ---- What the decoders take from a tracker ----

// The line moved onto the character's first and last edge.
void IntgTrackerUpdateEnds(IntgScanTracker& t);
// Fits the character's edges to their expected module positions and moves the line by the fit. False when the
// positions are degenerate.
bool IntgTrackerRealign(IntgScanTracker& t);
// Modules per edge unit in 16.16, writing the rounded bar-space pair widths from widthsOut[1]; -1 when a pair lies
// more than tolerance (16.16) from a whole number of modules or the character has no span.
int32_t IntgTrackerModuleSize(IntgScanTracker& t, int32_t tolerance);
inline int32_t IntgTrackerModuleSizeAny(IntgScanTracker& t) { return IntgTrackerModuleSize(t, 0); }
// The rounded pair widths from widthsOut[0], unchecked.
void IntgTrackerPairModules(IntgScanTracker& t);
void IntgTrackerSetWidths(IntgScanTracker& t, std::span<const int32_t> widths);
void IntgTrackerComputeWidths(IntgScanTracker& t);
// The line and the threshold words.
void IntgTrackerCopyLine(IntgScanTracker& to, const IntgScanTracker& from);
void IntgSetRegionBox(IntgScanTracker& t, const IntgLineF& line);
void IntgTrackerEdgesToPixels(IntgScanTracker& t);
// (k x (a - b)) >> 14.
int32_t IntgScaledDiff14(int32_t k, int32_t a, int32_t b);

// How much light lies before the line's start, from the steepest fall near it: at least nHigh brighter samples,
// at least nLow, or fewer.
enum class IntgQuietZone { Short = 0, Long = 1, Partial = -1 };
IntgQuietZone IntgTrackerSetLine(IntgScanTracker& t, bool reverse, int nHigh, int nLow, const IntgLineF& line);

// The bar direction near a sampling line from start, length steps of step: the unit vector between the two bar
// ends that the edge-pattern follower finds, and their distance; the line's unit normal with length 0 when it finds
// none. Nothing for a degenerate step or direction.
struct IntgBarDirection {
  IntgPointF direction;
  int length = 0;
};
std::optional<IntgBarDirection> IntgTrackerEdgeDirection(const IntgScanTracker& t, IntgPointF start, int length,
                                                         IntgPointF step);

}  // namespace kestro
