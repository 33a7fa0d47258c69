// How well the elements that may be one character fit the models. Shades, distances and costs have 16 fraction bits;
// a distance of one is an edge displaced by a module.
#pragma once

#include <optional>

#include "base/static_vector.h"
#include "decoders/corvexa/linear/records/models.h"
#include "decoders/corvexa/lines/element_records.h"

namespace kestro::records {

inline constexpr int kOne = 1 << CvxElementRecord::kShadeBits;
inline constexpr int kMidShade = CvxElementRecord::kMidGrey * kOne;

consteval int Fixed(double value) { return static_cast<int>(value * kOne); }

struct Element {
  int width = 0;
  int shade = 0;  // corrected by the class offset
  int swing = 0;  // of the edge to the next element

  bool IsMidGrey() const { return shade >= kMidShade && shade < kMidShade + kOne; }
};

using Window = StaticVector<Element, kMaxElements>;

enum class Order { AsPrinted, Reversed };

struct Match {
  int value = 0;
  int distance = 0;
};

// The shift of all shades that puts narrow elements of this height at mid-grey.
int CvxClassOffset(int height);

// Appends an element; a window that has its `capacity` gives up its weakest edge.
void CvxEdgeMerge(Window& window, Element element, int capacity);

// Both take the differences between measured and modelled widths. The first charges a displaced edge once although it
// changes two widths; the second also allows for ink spread. A distance below `limit` is exact; any other is only
// known to reach the limit.
int CvxCarryDistance(std::span<const int> differences, int limit);
int CvxEdgeDistance(std::span<const int> differences, int limit);

// The nearest of the models with as many elements whose shades are within tolerance, if it is nearer than the limit.
std::optional<Match> CvxMatchWindow(Window window, const ModelSet& models, Order order, int limit);

}  // namespace kestro::records
