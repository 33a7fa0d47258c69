// The element reader that every linear module of engine M reads its characters through, and the candidate scan that
// proposes where on a line a symbol may end.
//
// Elements are addressed by signed indexes into the current scan line; `Width` answers 0 outside the line, so no
// module can read beyond the widths whatever its arithmetic. Modules read toward the line start (lower indexes).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace kestro::qvo {

// The bar and space widths of the line the modules work on.
struct QvoLineElements {
  std::span<const uint16_t> widths;
  std::span<const uint16_t> extremeOffsets;  // empty unless the line came from the derivative-peak path
  std::span<const uint16_t> extremeLevels;
  uint16_t firstColour = 0;  // 1 when element 0 is dark

  int Count() const { return int(widths.size()); }
  uint16_t Width(int i) const { return i >= 0 && i < Count() ? widths[size_t(i)] : 0; }
  bool Dark(int i) const { return ((i & 1) == 0) == (firstColour != 0); }
  // The line position where element i ends: the widths up to and including it.
  uint16_t Position(int i) const;
};

// Reader errors.
enum class QvoReaderError : uint8_t {
  None = 0,
  Ratio = 1,          // wide/narrow bars out of range, or bars and spaces out of balance
  SpacesUniform = 2,  // spaces all of one width
  Unclassified = 4,   // an element outside every class, or a pattern without a value
  Gap = 5,
  Retry = 6,       // failed again after the retry
  LineStart = 7,   // not enough elements left toward the line start
  OutputFull = 8,  // the output would pass the buffer's write limit
};

// A character's class pattern: one colour's byte above the other's, the bars' first unless the data runs
// backwards. What classification answers for a character outside every class:
inline constexpr uint16_t kQvoNoPattern = 0xFFFF;
inline uint16_t QvoClassPattern(uint8_t high, uint8_t low) { return uint16_t(high << 8 | low); }

// Widths and sums are kept in 16 bits and stop at the largest.
inline uint16_t QvoSaturate16(uint32_t value) { return uint16_t(std::min<uint32_t>(value, 0xFFFF)); }

namespace reader_mode {
inline constexpr uint8_t kGapElement = 1 << 0;
inline constexpr uint8_t kUnitPerCharacter = 1 << 1;
inline constexpr uint8_t kCorrectionPerCharacter = 1 << 2;
inline constexpr uint8_t kAdaptive = 1 << 3;
inline constexpr uint8_t kMeasuredSign = 1 << 4;
inline constexpr uint8_t kBarByteFirst = 1 << 5;
inline constexpr uint8_t kFirstReadLowest = 1 << 6;  // met from the symbol's far end: data run backwards
inline constexpr uint8_t kBarsOnly = 1 << 7;
}  // namespace reader_mode

namespace width_reference {
inline constexpr uint8_t kShared = 1 << 0;
inline constexpr uint8_t kWideBarMean = 1 << 1;
inline constexpr uint8_t kNarrowBarMean = 1 << 2;
inline constexpr uint8_t kWideSpaceMean = 1 << 3;
inline constexpr uint8_t kNarrowSpaceMean = 1 << 4;
inline constexpr uint8_t kBarsOneWidth = 1 << 5;
inline constexpr uint8_t kSpacesOneWidth = 1 << 6;
inline constexpr uint8_t kClassifySpaces = 1 << 7;
}  // namespace width_reference

// What the space between two characters must measure against the space limits.
namespace gap_check {
inline constexpr uint16_t kNone = 0;
inline constexpr uint16_t kNarrowSpace = 1;
inline constexpr uint16_t kWideSpace = 2;
inline constexpr uint16_t kBeyondWideSpace = 3;  // at least the widest wide space
inline constexpr uint16_t kUpToWideSpace = 4;
inline constexpr uint16_t kUpToCharacter = 5;  // no wider than the character before it
}  // namespace gap_check

// One entry of a sorted pair-pattern table: the packed module counts of adjacent element pairs and the value.
struct QvoPairPattern {
  uint32_t packed = 0;
  uint16_t value = 0;
};

// The sorted pair-pattern table of a symbology whose value v has the element widths patternOf(v): the module counts
// of its adjacent element pairs, the first pair in the highest nibble.
template <size_t kValues, typename PatternOf>
constexpr std::array<QvoPairPattern, kValues> QvoBuildPairTable(PatternOf patternOf) {
  std::array<QvoPairPattern, kValues> table{};
  for (size_t v = 0; v < kValues; ++v) {
    const auto p = patternOf(v);
    const size_t pairs = p.size() - 1;
    uint32_t packed = 0;
    for (size_t i = 0; i < pairs; ++i) packed |= uint32_t(p[i] + p[i + 1]) << (4 * (pairs - 1 - i));
    table[v] = {packed, uint16_t(v)};
  }
  std::sort(table.begin(), table.end(),
            [](const QvoPairPattern& a, const QvoPairPattern& b) { return a.packed < b.packed; });
  return table;
}

// True when no two values share their pair sums, so the table names each value at most once.
template <size_t kValues>
constexpr bool QvoPairSumsDistinct(const std::array<QvoPairPattern, kValues>& table) {
  for (size_t i = 1; i < table.size(); ++i)
    if (table[i - 1].packed == table[i].packed) return false;
  return true;
}

// Limits of one colour's two width classes.
struct QvoWidthLimits {
  uint16_t wideMax = 0, wideMin = 0, narrowMax = 0, narrowMin = 0;
};

// The wide/narrow ratio settings of a two-width symbology, as the reader takes them.
struct QvoWidthRatios {
  uint8_t maxRatio = 0, minRatio = 0, balanceRatio = 0, tolerance = 0;
};

struct QvoElementReader {
  uint8_t mode = 0;            // reader_mode
  uint8_t widthReference = 0;  // width_reference
  uint16_t modulesPerCharacter = 0;
  uint16_t unit = 0;                                     // four times the module width
  int32_t correction = 0;                                // ink spread: subtracted from bars, added to spaces
  uint8_t maxRatio = 0, minRatio = 0, balanceRatio = 0;  // wide/narrow ratios in sixteenths (byte >> 2 against 4)
  uint8_t tolerance = 0;                                 // narrow floor, dead band, wide ceiling
  uint16_t elementsPerCharacter = 0;
  uint16_t gapCheck = gap_check::kNone;
  uint16_t charactersRead = 0;
  // Two-width and module-count values, row-major: rows by one colour's pattern byte, columns by the other's.
  std::span<const uint8_t> values;
  uint16_t valueColumns = 0;
  int current = 0;  // the element the next character starts at
  // Where characters go. Width and module reading store at `outputAt`; pair reading stores one further and leaves
  // `outputAt` on the last value written.
  std::span<uint8_t> output;
  int outputAt = 0;
  uint16_t wideBar = 0, narrowBar = 0, wideSpace = 0, narrowSpace = 0;
  QvoWidthLimits bars, spaces;
  QvoReaderError error = QvoReaderError::None;
  uint16_t retries = 0;  // also the ambiguities of a pair measurement
  uint16_t classPattern = 0;
  uint16_t widthSum = 0;  // of the last character, saturating
  std::span<const QvoPairPattern> pairTable;
  uint32_t packed = 0;
  bool ambiguityOption = false;
  bool towardEnd = false;  // pair reading toward the line end
  bool firstPairHighest = false;
  uint32_t (*valueCheck)(void* context, uint16_t value) = nullptr;
  void* valueCheckContext = nullptr;
  uint32_t alternativePacked = 0;
  // Bar and space sums of the last measured character, for the modules' self-checks.
  uint32_t barSum = 0, spaceSum = 0;

  bool BackwardData() const { return mode & reader_mode::kFirstReadLowest; }
  void SetRatios(const QvoWidthRatios& ratios) {
    maxRatio = ratios.maxRatio, minRatio = ratios.minRatio, balanceRatio = ratios.balanceRatio;
    tolerance = ratios.tolerance;
  }
};

struct QvoCandidateScan {
  uint8_t maxWindowRatio = 6;  // widest / narrowest of one colour inside the window
  uint8_t quietZoneRatio = 3;  // quiet zone / smaller neighbour
  uint8_t window = 3;          // bar and space pairs checked behind a quiet zone
  uint16_t minimumInFront = 28;
  uint16_t minimumOnLine = 19;
  int current = 0;
  int lowest = 0;
  int lineStart = 0;
  uint16_t perCandidate = 0;
  uint16_t produced = 0;
  uint16_t minimumQuietZone = 10;  // line units
};

// The reader, the candidate scan and the line they work on.
struct QvoReaderContext {
  QvoLineElements line;
  QvoElementReader reader;
  QvoCandidateScan scan;
};

void QvoCandidateScanDefaults(QvoCandidateScan& scan);
void QvoRaiseRatioLimit(QvoCandidateScan& scan, uint32_t n);
void QvoLowerMinElements(QvoCandidateScan& scan, uint32_t n);
bool QvoCandidateScanStart(QvoReaderContext& context);
bool QvoNextCandidate(QvoReaderContext& context);
bool QvoCheckCandidateWindow(QvoReaderContext& context, int q);

// Pair reading.
void QvoMeasureCharacter(QvoReaderContext& context);
void QvoMeasureCharacterAlt(QvoReaderContext& context);
std::optional<uint16_t> QvoFindCharPattern(std::span<const QvoPairPattern> table, uint32_t packed);
bool QvoReadPairCharacter(QvoReaderContext& context);
bool QvoReadPairCharacters(QvoReaderContext& context, uint32_t count, uint32_t stopValue);

// Two-width and module-count reading. With count 0 the current character is only classified: its class pattern,
// or 0xFFFF on failure.
uint32_t QvoReadWidthCharacters(QvoReaderContext& context, uint32_t count);
// Width characters read one by one up to a closing start/stop character.
enum class QvoClosing : uint8_t {
  Closed,    // the closing character was read; a gap after it is taken as the quiet zone
  Broken,    // a character failed before it
  Unclosed,  // `most` characters without it
};
QvoClosing QvoReadToClosing(QvoReaderContext& context, uint8_t closing, int most);
uint32_t QvoReadModuleCharacters(QvoReaderContext& context, uint32_t count);
bool QvoDeriveWidthLimits(QvoReaderContext& context);
uint16_t QvoClassifyWideNarrow(QvoReaderContext& context);
void QvoDeriveModuleUnit(QvoReaderContext& context);
uint16_t QvoClassifyModules(QvoReaderContext& context);
uint8_t QvoLookupWidthValue(const QvoElementReader& reader, uint32_t pattern);
bool QvoCheckGap(QvoReaderContext& context, int gap);
bool QvoCheckGapRatio(QvoReaderContext& context, int gap, uint32_t count, uint32_t maxRatio);
bool QvoCheckCharRatios(QvoReaderContext& context, int first, uint32_t count, uint32_t n, bool withGap,
                        uint8_t maxRatio);

// count bits of a bit string in 16-bit words, most significant first, from bit `bitPos`.
uint32_t QvoReadBits(std::span<const uint16_t> words, int32_t bitPos, int32_t count);

}  // namespace kestro::qvo
