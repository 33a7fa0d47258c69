/*
 * Draws one-pixel marks into a grey image through a pen that takes its grey from the overlay
 * property and drops each dot outside the image. The aim marks and the symbol box are both made of
 * that pen's boxes and crosses, so clipping rests in one place. The pen writes through a view,
 * straight into the caller's pixels.
 */
#include "frontend/core/overlay.h"

#include <algorithm>

namespace kestro {
namespace {

constexpr int kBlackOverlay = 2;
constexpr int kCrossArm = 5;
constexpr int kDiagonalArm = 2;

class Pen {
 public:
  Pen(MutableImageView image, const KeptProperties& properties)
      : image_(image), grey_(properties.overlay == kBlackOverlay ? 0 : UINT8_MAX) {}

  void Dot(Point at) const {
    if (image_.Contains(at.x, at.y)) image_.At(at.x, at.y) = grey_;
  }

  void Box(const Rect& box) const {
    // The clamp spares a long loop for a box far outside; x may still reach image_.width, which
    // Dot drops.
    for (int x = std::max(box.left, 0); x <= std::min(box.right, image_.width); ++x) {
      Dot({x, box.top});
      Dot({x, box.bottom});
    }
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, image_.height); ++y) {
      Dot({box.left, y});
      Dot({box.right, y});
    }
  }

  // Two strokes through the centre: along the direction and at right angles to it.
  void Cross(Point centre, Point direction, int arm) const {
    for (int i = -arm; i <= arm; ++i) {
      Dot(centre + direction * i);
      Dot(centre + Point{-direction.y, direction.x} * i);
    }
  }

 private:
  MutableImageView image_;
  uint8_t grey_;
};

}  // namespace

void DrawAimMarks(MutableImageView frame, const DecodeWindow& window, const KeptProperties& properties) {
  const Pen pen(frame, properties);
  const Point centrePoint{properties.centreX, properties.centreY};
  // With the window off, both crosses share this point.
  Point aim = centrePoint;
  if (properties.Window() != DecodeWindowMode::Off) {
    pen.Box(window.Bounds());
    aim = Point{window.Bounds().left, window.Bounds().top} + window.Size() / 2;
  }
  pen.Cross(aim, {1, 0}, kCrossArm);
  pen.Cross(centrePoint, {1, 1}, kDiagonalArm);
}

void DrawSymbolBox(MutableImageView image, const Quad& corners, const KeptProperties& properties) {
  // A turned symbol may have its corners in either order: x of 40 and 8 gives left 8 and right 40.
  const auto [left, right] = std::minmax(corners[0].x, corners[2].x);
  const auto [top, bottom] = std::minmax(corners[0].y, corners[2].y);
  Pen(image, properties).Box({left, top, right, bottom});
}

}  // namespace kestro
