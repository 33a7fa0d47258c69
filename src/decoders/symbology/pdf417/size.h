// The dimensions of a PDF417 symbol, and how its row indicators give them (ISO/IEC 15438).
#pragma once

#include "decoders/symbology/pdf417/patterns.h"

namespace kestro::pdf417 {

inline constexpr int kMinRows = 3;
inline constexpr int kMaxRows = 90;
inline constexpr int kMaxColumns = 30;
inline constexpr int kMaxCodewords = 928;
inline constexpr int kMaxLevel = 8;

// Of the row indicators: left is the side of the start pattern.
enum class Side { Left, Right };

constexpr Side Opposite(Side side) { return side == Side::Left ? Side::Right : Side::Left; }

// An indicator holds the number of its group of three rows and one of these.
enum class IndicatorField {
  RowGroups,  // (rows - 1) / 3
  Level,      // 3 x level + (rows - 1) mod 3
  Columns,    // columns - 1
};

inline constexpr int kIndicatorFieldValues = 30;

constexpr IndicatorField FieldOfIndicator(Side side, int cluster) {
  return static_cast<IndicatorField>(side == Side::Left ? cluster : (cluster + 2) % kClusters);
}

constexpr int RowOfIndicator(int value, int cluster) { return value / kIndicatorFieldValues * kClusters + cluster; }

struct SymbolSize {
  int rows = 0;
  int columns = 0;  // without the indicators
  int level = 0;    // of error correction

  static constexpr SymbolSize FromIndicators(int rowGroups, int level, int columns) {
    return {kClusters * rowGroups + level % kClusters + 1, columns + 1, level / kClusters};
  }

  friend constexpr bool operator==(const SymbolSize&, const SymbolSize&) = default;

  constexpr int Codewords() const { return rows * columns; }
  constexpr int CheckWords() const { return 2 << level; }
  constexpr int DataWords() const { return Codewords() - CheckWords(); }  // with the length descriptor
  constexpr int Modules() const { return kCodewordModules * (columns + 4) + 1; }

  constexpr bool Valid() const {
    return columns <= kMaxColumns && rows >= kMinRows && rows <= kMaxRows && level <= kMaxLevel &&
           Codewords() <= kMaxCodewords && DataWords() > 0;
  }
  constexpr int RecommendedLevel() const { return 2 + (DataWords() > 40) + (DataWords() > 160) + (DataWords() > 320); }
};

}  // namespace kestro::pdf417
