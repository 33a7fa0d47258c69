// A scan line's crossing list as the scan wrappers walk it: from its end towards its start, one bar-space pair per
// step, looking at the few most recent crossings. The list is preceded by sentinels, so a window that would reach
// before the first crossing is told by its first entry, and a backward reading is the same window seen in a mirror.
#pragma once

#include <cstdint>

namespace kestro {

// Stands before the first crossing of every list; no position takes it.
inline constexpr int16_t kIntgEdgeSentinel = INT16_MIN;
// A list carries at least this many sentinels, enough for the longest window in use.
inline constexpr int kIntgEdgeSentinels = 16;

// The crossings just before a point of the list: At(-1) is the last, At(-2) the one before. By the list's polarity,
// At(-2)..At(-1) is a space, At(-3)..At(-2) a bar, and so on.
//
// The mirrored view of a window of `length` crossings reverses their order and negates them, so that a pattern read
// backwards along the line meets the tests written for reading forwards, with widths still positive and the same
// polarity (an even length keeps a space last). Position() turns a mirrored value back into a line position.
class IntgEdgeWindow {
 public:
  static constexpr IntgEdgeWindow Forward(const int16_t* end) { return IntgEdgeWindow(end, 0); }
  static constexpr IntgEdgeWindow Mirrored(const int16_t* end, int length) { return IntgEdgeWindow(end, length); }

  // k from -length to -1.
  constexpr int32_t At(int k) const {
    return mirrored_ == 0 ? end_[k] : -static_cast<int32_t>(end_[-mirrored_ - 1 - k]);
  }
  constexpr int32_t Width(int from, int to) const { return At(to) - At(from); }
  constexpr int32_t Position(int k) const { return mirrored_ == 0 ? At(k) : -At(k); }
  // Whether the window reaches `length` crossings back without meeting a sentinel.
  constexpr bool Holds(int length) const { return end_[-length] != kIntgEdgeSentinel; }

 private:
  constexpr IntgEdgeWindow(const int16_t* end, int mirrored) : end_(end), mirrored_(mirrored) {}

  const int16_t* end_;
  int mirrored_;  // 0: forward; else the window's length
};

// Bar-space pairs of a list of `crossings` crossings, the closing one left out.
constexpr uint32_t IntgEdgePairs(uint32_t crossings) { return (crossings + (crossings & 1)) >> 1; }

// The walk every scan wrapper makes: from the end of the list, one pair back per step, while a window of `length`
// crossings fits and pairs remain. test gets the window's end; a wrapper reading backwards builds its mirror.
template <typename Test>
void IntgWalkEdges(const int16_t* edgesEnd, uint32_t pairs, int length, Test&& test) {
  const int16_t* p = edgesEnd;
  for (uint32_t k = pairs; k > 0 && p[-length] != kIntgEdgeSentinel; --k, p -= 2) test(p);
}

}  // namespace kestro
