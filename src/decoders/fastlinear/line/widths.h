// Width measures that several symbologies share. "Alternate" elements are every second one: all bars, or all spaces.
#pragma once

#include <algorithm>

#include "decoders/symbology/linear/elements.h"

namespace kestro::fld {

struct WidthRange {
  int narrowest;
  int widest;

  int Middle() const { return (narrowest + widest) / 2; }
  int Spread() const { return widest - narrowest; }
};

inline WidthRange AlternateRange(const Elements& elements, int count) {
  WidthRange range{elements.Width(0), elements.Width(0)};
  for (int i = 1; i < count; ++i) {
    const int width = elements.Width(2 * i);
    range = {std::min(range.narrowest, width), std::max(range.widest, width)};
  }
  return range;
}

inline int AlternateSum(const Elements& elements, int count) {
  int sum = 0;
  for (int i = 0; i < count; ++i) sum += elements.Width(2 * i);
  return sum;
}

inline int WidestElement(const Elements& elements, int count) {
  int widest = 0;
  for (int i = 0; i < count; ++i) widest = std::max(widest, elements.Width(i));
  return widest;
}

// An element is wide when it exceeds the threshold of its colour.
struct Thresholds {
  int bar;
  int space;
};

struct Classified {
  unsigned pattern = 0;  // one bit per element, the first highest, set where it is wide
  int wideSum = 0;
  int narrowSum = 0;
};

inline Classified Classify(const Elements& elements, int count, Thresholds thresholds) {
  Classified classified;
  for (int i = 0; i < count; ++i) {
    const int width = elements.Width(i);
    const bool wide = width > (elements.IsBar(i) ? thresholds.bar : thresholds.space);
    classified.pattern = classified.pattern << 1 | wide;
    (wide ? classified.wideSum : classified.narrowSum) += width;
  }
  return classified;
}

// No character is more than twice or less than half as wide as the one before. Characters of an odd number of
// elements have a gap between them.
inline bool CharacterWidthsAgree(const Elements& elements, int characters, int elementsEach) {
  const int pitch = elementsEach + elementsEach % 2;
  int previous = elements.Span(0, elementsEach);
  for (int i = 0; i < characters; ++i) {
    const int width = elements.Span(i * pitch, elementsEach);
    if (width <= 0 || width > 2 * previous || width < previous / 2) return false;
    previous = width;
  }
  return true;
}

}  // namespace kestro::fld
