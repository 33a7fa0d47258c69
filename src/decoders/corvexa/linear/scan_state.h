// What the linear scan and its readers know about the symbol in hand.
#pragma once

#include <array>
#include <optional>

namespace kestro {

// Two entries of the current edge list. That of a linear symbol begins and ends with a bar: start is odd, end even.
struct CvxSpan {
  int start = 0;
  int end = 0;

  friend bool operator==(CvxSpan, CvxSpan) = default;
  int Elements() const { return end - start; }
};

struct CvxLinearState {
  CvxSpan span;           // being decoded; a reader may move it to the symbol that it found
  bool reversed = false;  // the symbol was read from the end of the span to its start
  int modules = 0;        // the symbol's width
  int widthPenalty = 0;   // further agreeing reads asked of an uneven symbol

  // While the line has a reference point: the extent of all spans tried that cover it.
  std::optional<CvxSpan> probedRange;

  // Offsets into the frame of four bars and four spaces of an empty menu symbol, for calibrating the imager.
  std::array<int, 8> calibrationOffsets{};

  // The entries at which the symbol begins and ends in reading order.
  int FirstEntry() const { return reversed ? span.end : span.start; }
  int LastEntry() const { return reversed ? span.start : span.end; }
};

}  // namespace kestro
