// What the edge finders have in common: they follow a signal from one extreme to the next.
#pragma once

namespace kestro {

// The stretch from a confirmed extreme to the candidate for the next, as sample indices.
struct CvxSwing {
  static constexpr int kRising = 1;
  static constexpr int kFalling = -1;

  int sign = kRising;  // multiplying by it lets one rule serve maxima and minima
  int from = 0;
  int to = 0;

  bool Rising() const { return sign == kRising; }
  int Peak() const { return Rising() ? to : from; }
  int Valley() const { return Rising() ? from : to; }

  // The candidate is confirmed, and the opposite extreme is sought from `index` on.
  void Turn(int index) { *this = {-sign, to, index}; }
};

}  // namespace kestro
