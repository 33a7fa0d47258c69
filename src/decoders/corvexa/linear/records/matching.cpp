/*
 * Scores a window of measured elements against character models. CvxEdgeMerge builds the window as
 * elements arrive; CvxMatchWindow scales its widths to modules, drops models whose shades are off,
 * and ranks the rest by edge distance plus a shade cost. The limit shrinks with each better match,
 * so that a cheap bound or a partial sum can end the work on a model early.
 */
#include "decoders/corvexa/linear/records/matching.h"

#include "decoders/corvexa/geometry/point.h"

namespace kestro::records {
namespace {

using Differences = std::array<int, kMaxElements>;

// The edge between the two is gone, so the swing kept is that of the second, whose far edge
// remains.
Element Joined(Element first, Element second) {
  const bool firstIsDeeper = CvxAbs(first.shade - kMidShade) >= CvxAbs(second.shade - kMidShade);
  return {first.width + second.width, firstIsDeeper ? first.shade : second.shade, second.swing};
}

std::optional<int> ShadeDeviation(const Window& window, const Model& model) {
  int sum = 0;
  for (int index = 0; index < window.Count(); ++index) {
    const ElementModel& expected = model.elements[index];
    const int deviation = CvxAbs(expected.shade * kOne - window[index].shade);
    if (deviation > expected.tolerance * kOne) return std::nullopt;
    sum += deviation;
  }
  return sum;
}

// A quick lower bound of CvxEdgeDistance: ink spread leaves the width of a pair alone, and a carry at best halves a
// cost.
int LeastDistance(std::span<const int> differences) {
  std::array<int, 2> pairs{};
  for (size_t index = 1; index < differences.size(); ++index) {
    // Pairs that begin at even and at odd elements are summed apart, so that neither sum counts an
    // element twice.
    pairs[index % 2] += CvxAbs(differences[index - 1] + differences[index]);
  }
  return std::max(pairs[0], pairs[1]) / 2;
}

}  // namespace

int CvxClassOffset(int height) {
  constexpr std::array kByDistanceFromMiddle{Fixed(0),      Fixed(0.0195), Fixed(0.0625), Fixed(0.25),
                                             Fixed(0.5625), Fixed(0.75),   Fixed(1),      Fixed(1.5)};
  if (height < 1 || height > 16) return 0;
  // Heights 8 and 9 are the middle and shift nothing; height 5 gives 0.25 and height 12 gives
  // -0.25.
  return height <= 8 ? kByDistanceFromMiddle[8 - height] : -kByDistanceFromMiddle[height - 9];
}

void CvxEdgeMerge(Window& window, Element element, int capacity) {
  if (window.Count() == capacity) {
    Element* const weakest = std::ranges::min_element(window, {}, &Element::swing);
    // If the weakest edge is the window's last, the incoming element absorbs its neighbour before
    // it is pushed.
    Element& successor = weakest == &window.back() ? element : weakest[1];
    successor = Joined(*weakest, successor);
    window.Erase(weakest - window.begin());
  }
  window.Push(element);
}

int CvxCarryDistance(std::span<const int> differences, int limit) {
  int distance = 0;
  int previous = 0;
  for (const int difference : differences) {
    // The carry is as much of the previous remainder as this difference can cancel. For 1, -1, 0
    // the remainder 1 cancels the -1, so the moved edge costs 1, not 2.
    const int carry = std::clamp(previous, std::min(-difference, 0), std::max(-difference, 0));
    previous = difference + carry;
    distance += CvxAbs(previous);
    if (distance >= limit) break;  // the sum only grows
  }
  return distance;
}

int CvxEdgeDistance(std::span<const int> differences, int limit) {
  int best = CvxCarryDistance(differences, limit);
  const int least = LeastDistance(differences);  // of every carry below, since spread leaves the pairs alone
  // Each element in turn is taken to differ by ink spread alone.
  for (size_t exact = 0; exact < differences.size(); ++exact) {
    const int spread = CvxAbs(differences[exact]);
    const int bound = std::min(best, limit);
    if (spread + least >= bound) continue;
    Differences rest;
    for (size_t index = 0; index < differences.size(); ++index) {
      // Spread widens one colour and narrows the other by the same amount. For 1, -1, 1, -1 the
      // rest is all zero and the cost 1, where carrying alone would charge 2.
      rest[index] = differences[index] + (index % 2 == exact % 2 ? -differences[exact] : differences[exact]);
    }
    best = std::min(best, spread + CvxCarryDistance(std::span(rest).first(differences.size()), bound - spread));
  }
  return best;
}

std::optional<Match> CvxMatchWindow(Window window, const ModelSet& models, Order order, int limit) {
  constexpr int kShadesPerModule = 8;
  if (order == Order::Reversed) std::ranges::reverse(window);
  const int count = window.Count();
  int total = 0;
  for (const Element& element : window) total += element.width;
  Differences widths{};
  // A width of 8 in a total of 44 is 2.0 modules of an 11-module character.
  for (int index = 0; index < count; ++index)
    widths[index] = CvxMulDiv(window[index].width, models.modules * kOne, total);

  std::optional<Match> best;
  for (const Model& model : models.byElementCount[count]) {
    const auto deviation = ShadeDeviation(window, model);
    if (!deviation) continue;
    Differences differences;
    for (int index = 0; index < count; ++index)
      differences[index] = model.elements[index].modules * kOne - widths[index];
    const auto measured = std::span(differences).first(count);
    const int shadeCost = *deviation / kShadesPerModule;
    if (LeastDistance(measured) + shadeCost >= limit) continue;
    const int distance = CvxEdgeDistance(measured, limit - shadeCost) + shadeCost;
    if (distance >= limit) continue;
    best = {model.value, distance};
    // A later model must beat this one, so a tie keeps the earlier.
    limit = distance;
  }
  return best;
}

}  // namespace kestro::records
