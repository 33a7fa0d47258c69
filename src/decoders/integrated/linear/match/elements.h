// Classifying a measured character by its element widths: the widths are normalised to the character's modules, each
// pattern of the symbology is scored by an element distance that counts a displaced edge once, and the best few are
// kept in order. A pattern tree can narrow the patterns first. The same comes in a lighter form on plain width arrays.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

namespace kestro {

// Widths are in 1/256 module once normalised.
inline constexpr int32_t kIntgWidthUnit = 256;
inline constexpr int kIntgWidthUnitShift = 8;

// A first element weight that says the run carries no weights.
inline constexpr int32_t kIntgNoElementWeights = -100;
inline constexpr int32_t kIntgNoWeightDistance = 32767;

struct IntgElement {
  int32_t width = 0;
  int32_t weight = 0;  // from the tracker's per-edge values
};

// A measured character. direction <= 0 reads the elements last to first, so that a character seen from the right
// compares with patterns written left to right.
struct IntgElementRun {
  std::span<const IntgElement> elements;
  int32_t direction = 1;
  int32_t expectedShift = 0;  // the bar growth the neighbours suggest, width units

  bool Forward() const { return direction > 0; }
};

struct IntgPatternEntry {
  int32_t value = 0;
  std::span<const int32_t> refWidths;  // in reading order, width units
  std::span<const int32_t> refWeights;
};

using IntgPatternTable = std::span<const IntgPatternEntry>;

inline constexpr int kIntgMostMatchElements = 9;
inline constexpr int32_t kIntgNoMatchKey = std::numeric_limits<int32_t>::max();

struct IntgMatchRecord {
  int32_t value = -1;                                       // -1: empty
  std::array<int32_t, kIntgMostMatchElements> reference{};  // whole modules, in the run's element order
  int32_t key = kIntgNoMatchKey;
  int32_t distance = 0;
  int32_t shift = 0;  // the bar-growth correction chosen
  int32_t weightDistance = 0;
  int32_t index = 0;  // the pattern's row in its table

  bool Empty() const { return value < 0; }
};

// The best k records, ascending by key.
struct IntgMatchList {
  static constexpr int kMost = 4;

  explicit IntgMatchList(int k = 2) : k(k < 1 ? 1 : (k > kMost ? kMost : k)) {}

  int k;
  std::array<IntgMatchRecord, kMost> records{};

  const IntgMatchRecord& operator[](int i) const { return records[static_cast<size_t>(i)]; }
};

// rec's key holds, on entry, the distance that a pattern must beat to be kept; a distance function may spare the work
// that could only give a distance at or above it.
using IntgDistanceFn = bool (*)(IntgMatchRecord& rec, const IntgElementRun& run, std::span<const int32_t> ref);

// False when the widths sum to less than 1 (they stay as they were). Truncating.
bool IntgNormalizeWidths(std::span<IntgElement> elements, int32_t total);
void IntgResetMatchList(IntgMatchList& list);
// False when the distance failed on some pattern (the records inserted so far stay).
bool IntgMatchPatternTable(const IntgElementRun& run, IntgPatternTable table, IntgMatchList& list,
                           IntgDistanceFn distance);
bool IntgPatternDistance(IntgMatchRecord& rec, const IntgElementRun& run, std::span<const int32_t> ref);
// The distance also tries, for each element, the uniform bar growth that would make it match exactly.
bool IntgPatternDistanceShifted(IntgMatchRecord& rec, const IntgElementRun& run, std::span<const int32_t> ref);
// False, with kIntgNoWeightDistance, when the run carries no weights.
bool IntgPatternWeightDistance(IntgMatchRecord& rec, const IntgElementRun& run, std::span<const int32_t> refWeights);

// The distance of widths (in reading order) from ref, an edge displaced between two elements counted once. The sum
// stops growing once it reaches enough.
int32_t IntgElementDistance(std::span<const int32_t> widths, std::span<const int32_t> ref,
                            int32_t enough = kIntgNoMatchKey);

// A node of a pre-built search tree over one symbology's patterns: the distance from its reference pattern, in units
// of 256, picks a bucket; a bucket leads to a child node or to a list of table rows, ascending and ended by a
// negative value. The element form uses 32-bit row lists, the width-array form 16-bit ones.
template <typename Index>
struct IntgPatternTreeNodeOf {
  std::span<const int32_t> refWidths;
  std::span<const Index* const> buckets;                   // null: an empty bucket
  std::span<const IntgPatternTreeNodeOf* const> children;  // empty: no children; null: none at that bucket
};
using IntgPatternTreeNode = IntgPatternTreeNodeOf<int32_t>;
using IntgWidthTreeNode = IntgPatternTreeNodeOf<int16_t>;

// The rows that lie within tolerance of the measured character's bucket, in table order, into out; the number
// written, or nothing when the distance failed or fell beyond a node's last bucket. A row in two buckets is written
// twice; rows beyond out's room are dropped.
std::optional<int> IntgMatchCandidateList(const IntgElementRun& run, int32_t offset, const IntgPatternTreeNode& root,
                                          IntgPatternTable table, std::span<IntgPatternEntry> out, int32_t tolerance);

// ---- Plain width arrays ----

// Rounded to the nearest unit; all 0 when the widths sum to 0.
void IntgScaleWidthsRounded(std::span<const int32_t> widths, bool reverse, int32_t total, std::span<int32_t> out);

struct IntgWidthMatchContext {
  std::span<const int32_t> widths;  // measured, normalised
  std::span<const int32_t> ref;     // set by the matcher before each call
  int32_t expectedShift = 0;
  int32_t distance = 0;  // output
  int32_t shift = 0;     // output
};

struct IntgWidthMatchRecord {
  int32_t value = -1;
  int32_t distance = kIntgNoMatchKey;
  int32_t shift = 0;
  const IntgPatternEntry* entry = nullptr;
};

struct IntgWidthMatchList {
  static constexpr int kMost = 4;
  int k = 0;
  std::array<IntgWidthMatchRecord, kMost> records{};
};

using IntgWidthDistanceFn = void (*)(IntgWidthMatchContext& c);

void IntgWidthDistance(IntgWidthMatchContext& c);
void IntgMatchWidthTable(IntgWidthMatchContext& c, IntgPatternTable table, IntgWidthDistanceFn distance, int k,
                         IntgWidthMatchList& list);
// Record i, or an empty record when i is out of range or record i is empty.
const IntgWidthMatchRecord& IntgWidthMatchAt(const IntgWidthMatchList& list, int i);
std::optional<int> IntgSearchWidthTree(std::span<const int32_t> widths, int32_t offset, const IntgWidthTreeNode& root,
                                       IntgPatternTable table, int32_t tolerance, std::span<IntgPatternEntry> out);

}  // namespace kestro
