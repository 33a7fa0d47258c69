// Peak widths: for a line from the derivative-peak element path, which elements' extreme levels are significant
// against adaptive thresholds, and a second set of widths in hundredths rebuilt from the significant ones, for the
// edge-based decoders of blurred symbols.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

inline constexpr int kQvoPeakCapacity = 190;
inline constexpr int kQvoThresholdEntries = 76;

struct QvoThresholdEntry {
  uint16_t high = 0, low = 0, mid = 0;
  uint16_t endPosition = 0;  // widths summed from the line start
  uint16_t lastIndex = 0;
};

enum class QvoPeakFinder : uint8_t { Paired = 1, Single = 2 };

// The edge work buffers; each array keeps one spare entry in front, so that the extension at the start has room.
struct QvoEdgeBuffers {
  std::array<uint16_t, kQvoPeakCapacity + 1> centreDistances{};
  std::array<uint16_t, kQvoPeakCapacity + 1> peakWidths{};
  std::array<uint16_t, kQvoPeakCapacity + 1> significantWidths{};
  std::array<int16_t, kQvoPeakCapacity + 1> significantDeviations{};
  std::array<int16_t, kQvoPeakCapacity + 1> widthDeviations{};
  std::array<QvoThresholdEntry, kQvoThresholdEntries> thresholds{};
  // Where each array's first element lies (1, or 0 while an extension at the start is in place).
  int start = 1;
  uint32_t widthSumBefore = 0, offsetSumBefore = 0;
  uint16_t spanLength = 0;
  uint16_t centreCount = 0, peakCount = 0, significantCount = 0, entryCount = 0;
  QvoPeakFinder finder = QvoPeakFinder::Single;
  uint16_t highPercent = 1, lowPercent = 1;  // of the paired finder; 0 counts as 1
  uint8_t spanLevels = 3, spanPercent = 90;  // the span thresholds of the edge decoders

  std::span<const uint16_t> PeakWidths() const { return {&peakWidths[size_t(start)], peakCount}; }
  std::span<const int16_t> WidthDeviations() const { return {&widthDeviations[size_t(start)], peakCount}; }
  std::span<const uint16_t> CentreDistances() const { return {&centreDistances[size_t(start)], centreCount}; }
  std::span<const uint16_t> SignificantWidths() const { return {&significantWidths[size_t(start)], significantCount}; }
  std::span<const int16_t> SignificantDeviations() const {
    return {&significantDeviations[size_t(start)], significantCount};
  }
};

void QvoSetSpanThresholds(QvoEngine& engine, uint8_t levels, uint8_t percent);
bool QvoPeakWidths(QvoEngine& engine, uint32_t first, uint32_t last);
// 0 nothing, 1 an element split off the end, 2 off the start.
int QvoExtendPeakWidths(QvoEngine& engine, uint32_t first, uint32_t last);
void QvoUndoPeakExtension(QvoEngine& engine, int how);
uint16_t QvoElementEndPosition(const QvoEngine& engine, uint32_t n);
// Shares out the remainder of each merged stretch of `widths` (deviation 0); moduleCount answers a stretch's module
// count from whether its neighbours have one colour, -1 to fail.
using QvoStretchModules = int (*)(uint32_t width, bool sameColourNeighbours, uint32_t module);
bool QvoSplitMergedWidths(std::span<const uint16_t> widths, std::span<const int16_t> deviations, uint32_t module,
                          QvoStretchModules moduleCount, std::span<uint16_t> out);

bool QvoIsPeak(int level, int before, int after);
bool QvoIsValley(int level, int before, int after);
bool QvoIsSlope(int level, int before, int after);
bool QvoHasSlope(const QvoEngine& engine, uint32_t first, uint32_t last);

}  // namespace kestro::qvo
