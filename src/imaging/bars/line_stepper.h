// Walks the pixels of a straight line, one step along its longer axis at a time.
#pragma once

#include <algorithm>

#include "imaging/geometry.h"

namespace kestro::bars {

class LineStepper {
 public:
  constexpr LineStepper(Point from, Point to) : position_(from) {
    const Point sign{to.x < from.x ? -1 : 1, to.y < from.y ? -1 : 1};
    const int across = (to.x - from.x) * sign.x;
    const int down = (to.y - from.y) * sign.y;
    majorStep_ = across >= down ? Point{sign.x, 0} : Point{0, sign.y};
    minorStep_ = sign - majorStep_;
    major_ = std::max(across, down);
    minor_ = std::min(across, down);
    error_ = major_ / 2;
  }

  constexpr int Steps() const { return major_; }
  constexpr Point Position() const { return position_; }

  constexpr Point Step() {
    position_ += majorStep_;
    error_ += minor_;
    if (error_ >= major_) {
      error_ -= major_;
      position_ += minorStep_;
    }
    return position_;
  }

 private:
  Point position_;
  Point majorStep_;
  Point minorStep_;
  int major_ = 0;
  int minor_ = 0;
  int error_ = 0;
};

}  // namespace kestro::bars
