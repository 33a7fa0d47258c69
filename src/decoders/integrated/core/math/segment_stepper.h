// An integer walk along a segment in a fixed number of equal steps, for sampling modules between two points.
#pragma once

#include <cstdint>

#include "imaging/geometry.h"

namespace kestro {

class IntgSegmentStepper {
 public:
  // steps 0 leaves every step (0, 0).
  IntgSegmentStepper(Point start, Point end, int32_t steps)
      : start_(start),
        end_(end),
        at_(start),
        steps_(steps),
        step_{steps == 0 ? 0 : (end.x - start.x + (steps >> 1)) / steps,
              steps == 0 ? 0 : (end.y - start.y + (steps >> 1)) / steps} {}

  // Moves k steps (back when negative) and answers how many it moved. Past either end it stops on the end point
  // itself, which a sum of rounded steps might miss.
  int32_t Advance(int32_t k) {
    const int32_t old = index_;
    const int32_t t = index_ + k;
    if (t == 0) {
      Rewind();
      return -old;
    }
    if (static_cast<uint32_t>(t) < static_cast<uint32_t>(steps_)) {
      index_ = t;
      at_ = {at_.x + k * step_.x, at_.y + k * step_.y};
      return k;
    }
    at_ = end_;
    index_ = steps_;
    return steps_ - old;
  }
  void Rewind() {
    at_ = start_;
    index_ = 0;
  }

  Point At() const { return at_; }
  int32_t Index() const { return index_; }
  int32_t Steps() const { return steps_; }
  Point Step() const { return step_; }

 private:
  Point start_;
  Point end_;
  Point at_;
  int32_t steps_;
  Point step_;
  int32_t index_ = 0;
};

}  // namespace kestro
