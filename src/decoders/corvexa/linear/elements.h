// Measuring bars and spaces in reading order, whichever way the symbol lies along the line.
#pragma once

#include <algorithm>

#include "decoders/corvexa/linear/scan_state.h"
#include "decoders/corvexa/lines/edge_list.h"

namespace kestro {

// The elements from one entry of an edge list on, forwards or backwards. Negative indices reach behind that entry.
class CvxElements {
 public:
  CvxElements(const EdgeList& edges, int entry, bool reversed = false)
      : edges_(&edges), entry_(entry), step_(reversed ? -1 : 1) {}
  // From the end of the span at which reading begins.
  CvxElements(const EdgeList& edges, CvxSpan span, bool reversed)
      : CvxElements(edges, reversed ? span.end : span.start, reversed) {}

  bool Reversed() const { return step_ < 0; }
  // The entry of the list at which an element begins.
  int Entry(int element = 0) const { return entry_ + step_ * element; }
  bool Has(int element) const {
    return std::min(Entry(element), Entry(element + 1)) >= 0 &&
           std::max(Entry(element), Entry(element + 1)) < edges_->Count();
  }
  bool IsBar(int element) const { return std::min(Entry(element), Entry(element + 1)) % 2 != 0; }

  int Width(int element, int count) const {
    return step_ * ((*edges_)[Entry(element + count)] - (*edges_)[Entry(element)]);
  }
  int operator[](int element) const { return Width(element, 1); }

  CvxElements From(int element) const { return {*edges_, Entry(element), Reversed()}; }
  // The first `count` elements, from the last to the first.
  CvxElements Mirrored(int count) const { return {*edges_, Entry(count), !Reversed()}; }

 private:
  const EdgeList* edges_;
  int entry_;
  int step_;
};

// Of the `count` elements 0, 2, 4, ...
inline int CvxSumAlternateWidths(CvxElements elements, int count) {
  int sum = 0;
  for (int index = 0; index < count; ++index) sum += elements[2 * index];
  return sum;
}

struct CvxWidthSplit {
  int threshold = 0;  // halfway between the narrowest and the widest
  int spread = 0;     // their difference
};

// Of the `count` elements 0, 2, 4, ...
inline CvxWidthSplit CvxSplitNarrowWide(CvxElements elements, int count) {
  int narrowest = elements[0];
  int widest = narrowest;
  for (int index = 1; index < count; ++index) {
    narrowest = std::min(narrowest, elements[2 * index]);
    widest = std::max(widest, elements[2 * index]);
  }
  return {(narrowest + widest) / 2, widest - narrowest};
}

// The first two elements together, which ink spread does not change, in modules of a character of the given size.
inline int CvxPairWidthScaled(CvxElements elements, int characterWidth, int characterModules) {
  if (characterWidth == 0) return 0;
  return (characterModules * elements.Width(0, 2) + characterWidth / 2) / characterWidth;
}

inline bool CvxElementWide(CvxElements elements, int element, int threshold) { return elements[element] > threshold; }

// One bit for each element, the first one highest, set where it is wide.
inline unsigned CvxWidePattern(CvxElements elements, int count, int evenThreshold, int oddThreshold) {
  unsigned pattern = 0;
  for (int index = 0; index < count; ++index) {
    pattern = pattern << 1 | CvxElementWide(elements, index, index % 2 == 0 ? evenThreshold : oddThreshold);
  }
  return pattern;
}

}  // namespace kestro
