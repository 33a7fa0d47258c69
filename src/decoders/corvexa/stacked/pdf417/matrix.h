// What the lines and frames so far have shown of one PDF417 symbol: its size and its codewords, all decided by votes,
// and where in the image they lie.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "decoders/corvexa/geometry/point.h"
#include "decoders/corvexa/stacked/pdf417/codeword.h"
#include "decoders/symbology/pdf417/size.h"

namespace kestro::cvx_pdf417 {

// The two ends of a codeword, or of a line, in the symbol's left-to-right order.
struct Segment {
  CvxPoint start;
  CvxPoint end;

  constexpr CvxPoint Vector() const { return end - start; }
  constexpr CvxPoint Middle() const { return (start + end) / 2; }
  constexpr Segment operator+(CvxPoint shift) const { return {start + shift, end + shift}; }
  constexpr Segment operator<<(int bits) const { return {start << bits, end << bits}; }
  constexpr Segment operator>>(int bits) const { return {start >> bits, end >> bits}; }
};

constexpr int CvxPdf417RowOfIndicator(Codeword indicator) { return RowOfIndicator(indicator.value, indicator.cluster); }

// The left indicator is column -1 and the right one follows the data.
struct Place {
  int row = 0;
  int column = 0;
};

// Of the places of the largest symbol.
inline constexpr int kMaxCells = kMaxCodewords + 2 * kMaxRows;

// For the print-quality report: the lines that crossed the whole symbol.
struct FullScans {
  int count = 0;
  int readableCodewords = 0;
};

class Matrix {
 public:
  void Reset();

  // Known once all three fields of the indicators have been read.
  const std::optional<SymbolSize>& Size() const { return size_; }
  int Rows() const { return size_ ? size_->rows : 0; }
  int Columns() const;  // 0 while unknown
  int IndicatorColumn(Side side) const { return side == Side::Left ? -1 : Columns(); }

  // False for a value that is outvoted. A vote that overturns a field resets everything else.
  bool VoteField(IndicatorField field, int value);
  bool VoteIndicator(Side side, Codeword indicator);

  // Both answer whether the slot has lost no confidence. A weighed vote spends its weight on a different value
  // before it counts for its own; a single vote replaces a value that was seen only once.
  bool VoteWeighed(Place place, int value, int weight);
  bool CvxPdf417VoteSlot(Place place, int value);

  // Copies the slots of the symbol, as erasures where less sure than asked, and answers how many are not erased.
  int CopySlots(std::span<int> codewords, int leastConfidence) const;
  // Forgets what was seen only once, and how often the rest was seen.
  void Age();

  // Where a codeword was read, in whole pixels.
  std::optional<Segment> Cell(Place place) const;
  void SetCell(Place place, std::optional<Segment> where);
  void ClearCells() { cellPresent_.reset(); }

  // The same for the aim test, which counts only what was read in the current image.
  void SetCentre(Place place, CvxPoint centre);
  void ClearCentres() { centrePresent_.reset(); }
  void CopyCentres(std::vector<CvxPoint>& centres) const;

  struct Progress {
    int changes = 0;       // 2 for a new value and 1 for a confirmation
    bool changed = false;  // since the last attempt to correct
    uint8_t attempts = 0;
    bool aimed = false;  // a row has passed the aim window
    FullScans fullScans;
  } progress;

 private:
  struct Vote {
    int16_t value = kErased;
    int16_t confidence = 0;
  };

  const Vote& Field(IndicatorField field) const { return fields_[static_cast<int>(field)]; }
  std::optional<int> SlotOf(Place place) const;
  std::optional<int> CellOf(Place place) const;
  void CvxPdf417DeriveSize();
  void Replace(Vote& slot, int value, int confidence);
  void Confirm(Vote& slot, int weight);

  std::array<Vote, 3> fields_;
  std::optional<SymbolSize> size_;
  std::array<Vote, kMaxCodewords> slots_;
  std::array<Segment, kMaxCells> cells_;
  std::bitset<kMaxCells> cellPresent_;
  std::array<CvxPoint, kMaxCodewords> centres_;
  std::bitset<kMaxCodewords> centrePresent_;
};

}  // namespace kestro::cvx_pdf417
