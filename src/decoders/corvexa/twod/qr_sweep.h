// While QR Codes are being read: lines that close in on the busy region from its four sides, looking for the
// 1:1:3:1:1 cross-section of a finder pattern.
#pragma once

#include <array>

namespace kestro {

struct CorvexaContext;

class CvxQrSweep {
 public:
  explicit CvxQrSweep(const CorvexaContext& ctx);

  bool Active() const { return active_; }
  int StepsMade() const { return stepsMade_; }

  // Moves the next of the four lines and searches along it.
  void Step(CorvexaContext& ctx);

 private:
  struct Front {
    bool horizontal = false;
    int position = 0;  // pixels: the line's row or column
    int sense = 1;
  };

  std::array<Front, 4> fronts_{};  // from the top, the right, the bottom and the left
  int stepsMade_ = 0;
  bool active_;
};

}  // namespace kestro
