// The PDF417 row stage of engine M: reads the codewords of every scan line that crosses a PDF417 symbol, places
// them by row indicator and cluster, votes per cell over the lines of one read, and corrects the symbol over
// GF(929) once enough cells are filled.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

#include "decoders/qvo/api/state.h"
#include "decoders/symbology/pdf417/size.h"

namespace kestro::qvo {

// What a line decode of a row stage answers.
enum class QvoRowOutcome : int32_t { Collecting = -1, Complete = 0, NothingFound = 1 };

namespace pdf417_status {
inline constexpr uint8_t kCollecting = 1 << 0;
inline constexpr uint8_t kDone = 1 << 1;
inline constexpr uint8_t kComplete = 1 << 2;
}  // namespace pdf417_status

namespace pdf417_seen {
inline constexpr uint8_t kLinkage = 1 << 0;           // codeword 920
inline constexpr uint8_t kMacro = 1 << 1;             // a macro control block: 922, 923 or 928
inline constexpr uint8_t kReaderInitialise = 1 << 2;  // codeword 921
}  // namespace pdf417_seen

// The votes of one cell: the few values lines have read there, with their counts.
struct QvoCellVotes {
  static constexpr int kCandidates = 3;
  std::array<uint16_t, kCandidates> values{};
  std::array<uint8_t, kCandidates> counts{};

  void Add(int value);
  bool Holds(int value) const;  // a line has read the value here
  int Best() const;             // -1 when no line has read the cell
  bool Doubtful() const;        // a runner-up has at least half the best one's votes
};

// The votes on the three fields the row indicators carry.
struct QvoIndicatorVotes {
  std::array<std::array<uint16_t, pdf417::kIndicatorFieldValues>, pdf417::kClusters> counts{};
  void Add(pdf417::IndicatorField field, int value) { ++counts[size_t(field)][size_t(value)]; }
  int Best(pdf417::IndicatorField field) const;  // -1 without a vote
};

namespace pdf417_row_flag {
inline constexpr uint8_t kReversed = 1 << 1;        // read backwards on the last line
inline constexpr uint8_t kStartAtLineEnd = 1 << 4;  // the start pattern lies toward the line's end, not its start
}  // namespace pdf417_row_flag

// Where the symbol lay on the lines that read it, for the partial result.
struct QvoPdf417RowState {
  uint8_t flags = 0;                                                            // pdf417_row_flag
  std::array<uint16_t, pdf417::kCodewordElements> startWidths{}, stopWidths{};  // 0 where not read
  int16_t startRow = -1, stopRow = -1;
  uint16_t codewordWidth = 0;  // in samples
  uint16_t dataColumns = 0;    // of the symbol size the rows voted; 0 while unknown
  uint16_t rowsOnLine = 0;     // codewords read on the last line
};

// The span of the current line between the symbol's two side lines, in line positions from the line's start: where
// the start side and where the stop side cross it. Given before each line by the line decode.
struct QvoPdf417ScanSpan {
  static constexpr uint16_t kIgnored = 65520;  // this and above: the side lies beyond the line
  uint16_t start = 0, stop = 0;                // 0: not known
  static bool Known(uint16_t v) { return v != 0 && v < kIgnored; }
  bool Both() const { return Known(start) && Known(stop); }
};

inline constexpr int kPdf417CellColumns = pdf417::kMaxColumns + 2;  // with both row indicators
inline constexpr int kPdf417TextSize = 8192;

struct QvoPdf417Stage {
  uint16_t columns = 0;  // with both row-indicator columns
  uint16_t rows = 0;
  uint16_t checkWordsLess2 = 0;
  uint16_t maxErrors = 0;
  uint8_t status = 0;
  uint8_t compositeFlag = 0;
  uint8_t seen = 0;
  uint16_t pendingRows = 0;
  bool finishRequested = false;
  uint32_t digestAtLastTry = 0;
  std::array<QvoCellVotes, pdf417::kMaxRows * kPdf417CellColumns> cells{};
  QvoIndicatorVotes indicators;
  std::array<uint16_t, pdf417::kMaxCodewords> codewords{};
  uint16_t codewordCount = 0;  // after correction: the data codewords with the length descriptor
  std::array<uint8_t, kPdf417TextSize> text{};
  QvoPdf417RowState rowState;
  QvoPdf417ScanSpan span;
  uint32_t escapeMode = 0;

  QvoCellVotes& Cell(int row, int column) { return cells[size_t(row * kPdf417CellColumns + column)]; }
};

// The composite state the interpretation leaves for the composite module.
struct QvoPdf417CompositeState {
  bool component = false;
  uint8_t modifier = 0;
  uint8_t componentType = 0;  // 0 none, else the component's column count (CC-C: 4) or 5 for TLC39
};

struct QvoMicroPdfStage;

struct QvoStackedContext {
  QvoStackedContext();
  ~QvoStackedContext();
  QvoPdf417Stage pdf417;
  std::unique_ptr<QvoMicroPdfStage> micro;
  QvoPdf417CompositeState composite;
};

QvoStackedContext& QvoStacked(QvoEngine& engine);

QvoRowOutcome QvoPdf417RowDecode(QvoEngine& engine, QvoSymbolResult& result);
void QvoPdf417ResetRows(QvoEngine& engine);
void QvoPdf417RequestFinish(QvoEngine& engine);
void QvoPdf417SetScanSpan(QvoEngine& engine, uint16_t start, uint16_t stop);
const QvoPdf417RowState& QvoPdf417RowStateOf(QvoEngine& engine);

// One codeword read from eight element widths: its value and cluster, or value -1.
struct QvoCodeword {
  int value = -1;
  int cluster = -1;
};
QvoCodeword QvoReadCodeword(std::span<const uint16_t> widths);

// The sums of neighbouring elements (a bar with the space after it, a space with the bar after it) of the first
// kCount widths, in modules of a pattern `modules` wide: the standard's edge-to-edge measure, which ink spread and
// blur leave much as it is where single widths shift. Nullopt when a sum rounds below two modules.
template <size_t kCount>
std::optional<std::array<uint8_t, kCount - 2>> QvoEdgeSums(std::span<const uint16_t> widths, int modules) {
  if (widths.size() < kCount) return std::nullopt;
  uint32_t total = 0;
  for (size_t i = 0; i < kCount; ++i) total += widths[i];
  if (total < uint32_t(modules)) return std::nullopt;
  std::array<uint8_t, kCount - 2> sums{};
  for (size_t i = 0; i + 2 < kCount; ++i) {
    const uint32_t scaled = (uint32_t(widths[i]) + widths[i + 1]) * uint32_t(modules);
    const uint32_t rounded = (scaled + total / 2) / total;
    if (rounded < 2 || rounded > 15) return std::nullopt;
    sums[i] = uint8_t(rounded);
  }
  return sums;
}

// The edge sums of a pattern of modules as one number, four bits a sum.
template <size_t kCount>
constexpr uint32_t QvoEdgeKey(const std::array<uint8_t, kCount>& sums) {
  uint32_t key = 0;
  for (uint8_t sum : sums) key = key << 4 | sum;
  return key;
}
template <size_t kCount>
constexpr std::array<uint8_t, kCount - 2> QvoEdgeSumsOfPattern(const std::array<uint8_t, kCount>& pattern) {
  std::array<uint8_t, kCount - 2> sums{};
  for (size_t i = 0; i + 2 < kCount; ++i) sums[i] = uint8_t(pattern[i] + pattern[i + 1]);
  return sums;
}

// Rounds the first kCount widths to `modules` modules of at most `longest` each: each to its nearest count, then
// the elements whose rounding erred most are moved until the counts add up; nullopt when one would move by more
// than three quarters of a module.
template <size_t kCount>
std::optional<std::array<uint8_t, kCount>> QvoRoundToModules(std::span<const uint16_t> widths, int modules,
                                                             int longest) {
  if (widths.size() < kCount) return std::nullopt;
  uint32_t total = 0;
  for (size_t i = 0; i < kCount; ++i) total += widths[i];
  if (total < uint32_t(modules)) return std::nullopt;
  std::array<uint8_t, kCount> pattern{};
  std::array<int32_t, kCount> remainder{};  // scaled by total: exact minus rounded
  int sum = 0;
  for (size_t i = 0; i < kCount; ++i) {
    const uint32_t scaled = uint32_t(widths[i]) * uint32_t(modules);
    const int rounded = std::clamp(int((scaled + total / 2) / total), 1, longest);
    pattern[i] = uint8_t(rounded);
    remainder[i] = int32_t(scaled) - int32_t(uint32_t(rounded) * total);
    sum += rounded;
  }
  while (sum != modules) {
    const int step = sum < modules ? 1 : -1;
    int best = -1;
    for (size_t i = 0; i < kCount; ++i) {
      const int next = pattern[i] + step;
      if (next < 1 || next > longest) continue;
      if (best < 0 || remainder[i] * step > remainder[size_t(best)] * step) best = int(i);
    }
    if (best < 0 || std::abs(remainder[size_t(best)]) * 4 < int32_t(total)) return std::nullopt;
    pattern[size_t(best)] = uint8_t(pattern[size_t(best)] + step);
    remainder[size_t(best)] -= step * int32_t(total);
    sum += step;
  }
  return pattern;
}

}  // namespace kestro::qvo
