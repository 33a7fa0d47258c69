// The part of the frame at which the scanner aims. The fast linear and Integrated engines are held to it here, by
// filtering their symbols or by cropping their image; the other two apply it themselves.
#pragma once

#include <optional>

#include "frontend/core/kept_properties.h"
#include "frontend/engine.h"
#include "imaging/geometry.h"
#include "imaging/image.h"

namespace kestro {

constexpr bool HeldToWindow(Engine engine) { return engine == Engine::FastLinear || engine == Engine::Integrated; }

class DecodeWindow {
 public:
  explicit DecodeWindow(const KeptProperties& properties);

  bool Crops() const { return mode_ == DecodeWindowMode::Crop; }
  bool Filters() const { return mode_ == DecodeWindowMode::AroundCentre || mode_ == DecodeWindowMode::Fixed; }

  // Inside the frame, or just touching its right and bottom edges. A crop leaves out the last row and column.
  const Rect& Bounds() const { return bounds_; }
  Point Size() const;
  // Where the image that WorkImage gives begins in the frame.
  Point Origin() const { return Crops() ? Point{bounds_.left, bounds_.top} : Point{}; }
  // In the work image. Nothing when the engines are left with the centre that was set.
  std::optional<Point> SearchCentre() const { return searchCentre_; }
  // Where the grid of pixels to repair begins in the cropped image.
  Point PixelGridOffset(const KeptProperties& properties) const;

  // The frame, or the window of it in crop mode; that may be empty.
  MutableImageView WorkImage(MutableImageView frame) const;
  bool Meets(const Quad& outline) const;

 private:
  DecodeWindowMode mode_;
  Rect bounds_;
  std::optional<Point> searchCentre_;
};

}  // namespace kestro
