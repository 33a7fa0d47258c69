// What a symbology's reader makes of a scan line.
#pragma once

#include <cstdint>
#include <optional>

#include "base/static_vector.h"
#include "decoders/fastlinear/fast_linear.h"
#include "decoders/symbology/linear/elements.h"

namespace kestro::fld {

inline constexpr size_t kMaxTextLength = 1019;
using Text = StaticVector<uint8_t, kMaxTextLength>;

// A run of elements from a bar to a bar, in the order they are read.
struct Segment {
  Elements elements;
  int count;

  Segment Reversed() const { return {elements.BackFrom(count), count}; }
  int Width() const { return elements.Span(0, count); }
  // What follows it, beginning with its closing quiet zone.
  Elements Beyond() const { return elements.From(count); }
};

// Edge indexes on the line. first > last for a symbol that was read backwards.
struct Extent {
  int first = 0;
  int last = 0;
};

inline Extent ExtentOf(const Segment& segment) {
  return {segment.elements.LineEdge(0), segment.elements.LineEdge(segment.count)};
}

// Why a symbol is left to an engine that can also find what belongs with it.
enum class Withheld : uint8_t { No, Appended, StackedRow, Composite, Tlc39, Coupon, DataBarCoupon };

struct Symbol {
  FldCodeLetter letter = FldCodeLetter::None;
  uint8_t aimCode = 'X';
  uint8_t aimModifier = '0';
  Extent extent;
  int moduleCount = 0;
  int requiredReads = 0;  // on further lines, before it is believed
  Withheld withheld = Withheld::No;
  Text text;
};

struct LineReading {
  std::optional<Symbol> symbol;
  bool partial = false;  // no symbol yet, but further lines may complete one
};

// Tries a reader that knows one direction on the segment as it lies, and then from its other end.
std::optional<Symbol> ReadEitherWay(const Segment& segment, auto readForwards) {
  if (auto symbol = readForwards(segment)) return symbol;
  return readForwards(segment.Reversed());
}

}  // namespace kestro::fld
