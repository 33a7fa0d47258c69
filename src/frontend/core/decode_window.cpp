/*
 * Turns the window settings, given in per cent of the frame's sides, into one pixel rectangle. The
 * constructor scales them, turns them with the mounting and, around a centre, may shift the
 * result; the other methods only read it. WorkImage then crops a frame to it, and Meets tests a
 * symbol's outline against it. New window settings take effect only through a new object.
 */
#include "frontend/core/decode_window.h"

#include <algorithm>
#include <climits>

namespace kestro {
namespace {

// The window in per cent of the frame's sides, from first to last.
struct Extent {
  int first;
  int last;

  Extent InPixels(int side) const {
    return {std::clamp(first, 0, 100) * side / 100, std::clamp(last, 0, 100) * side / 100};
  }
  // The ends change places, so an ordered extent stays ordered: 80 to 240 on a side of 800 becomes
  // 560 to 720.
  Extent Mirrored(int side) const { return {side - last, side - first}; }
  bool HoldsMiddle() const { return first <= 50 && last >= 50; }
};

// The window as the scanner's mounting turns it.
Rect Turned(Extent vertical, Extent horizontal, const KeptProperties& properties) {
  const int width = properties.frameWidth;
  const int height = properties.frameHeight;
  const auto rect = [](Extent rows, Extent columns) {
    return Rect{columns.first, rows.first, columns.last, rows.last};
  };
  // For 1 and 3 the settings trade axes: the horizontal one picks rows and scales with the height,
  // the vertical one picks columns and scales with the width.
  switch (properties.orientation) {
    case 1:
      return rect(horizontal.InPixels(height).Mirrored(height), vertical.InPixels(width));
    case 2:
      return rect(vertical.InPixels(height).Mirrored(height), horizontal.InPixels(width).Mirrored(width));
    case 3:
      return rect(horizontal.InPixels(height), vertical.InPixels(width).Mirrored(width));
    default:
      return rect(vertical.InPixels(height), horizontal.InPixels(width));
  }
}

Rect MovedWithin(const Rect& rect, Point by, Point frameSize) {
  // Each edge is clamped by itself, so a window pushed over the border shrinks: 256 to 384 moved
  // by 300 in a width of 640 becomes 556 to 640.
  const auto x = [&](int column) { return std::min(std::max(column + by.x, 0), frameSize.x); };
  const auto y = [&](int row) { return std::min(std::max(row + by.y, 0), frameSize.y); };
  return {x(rect.left), y(rect.top), x(rect.right), y(rect.bottom)};
}

// The columns that an outline covers in one row; first is above last when it misses the row.
Extent ColumnsInRow(const Quad& outline, int row) {
  Extent columns{INT_MAX, INT_MIN};
  for (size_t i = 0; i < outline.size(); ++i) {
    const Point from = outline[i];
    const Point to = outline[(i + 1) % outline.size()];
    if (row < std::min(from.y, to.y) || row > std::max(from.y, to.y)) continue;
    // A level edge gives only its end, as the edge before it has given its start. Otherwise x is
    // interpolated: from (10, 0) to (30, 40), row 10 gives 10 + 20 * 10 / 40 = 15. The product is
    // 64 bits wide so that it cannot overflow.
    const int x =
        to.y == from.y ? to.x : from.x + static_cast<int>(int64_t{to.x - from.x} * (row - from.y) / (to.y - from.y));
    columns = {std::min(columns.first, x), std::max(columns.last, x)};
  }
  return columns;
}

}  // namespace

DecodeWindow::DecodeWindow(const KeptProperties& properties) : mode_(properties.Window()) {
  const Extent vertical{properties.windowTop, properties.windowBottom};
  const Extent horizontal{properties.windowLeft, properties.windowRight};
  bounds_ = Turned(vertical, horizontal, properties);
  if (mode_ == DecodeWindowMode::Off) return;

  if (mode_ == DecodeWindowMode::AroundCentre && vertical.HoldsMiddle() && horizontal.HoldsMiddle()) {
    const Point frameSize{properties.frameWidth, properties.frameHeight};
    bounds_ = MovedWithin(bounds_, Point{properties.centreX, properties.centreY} - frameSize / 2, frameSize);
  } else {
    // Origin is the window's corner when cropping, which leaves half the size; otherwise it is
    // zero, and the result is the window's middle in the frame.
    searchCentre_ = Point{bounds_.left, bounds_.top} - Origin() + Size() / 2;
  }
}

Point DecodeWindow::Size() const {
  return {std::max(bounds_.right - bounds_.left, 0), std::max(bounds_.bottom - bounds_.top, 0)};
}

Point DecodeWindow::PixelGridOffset(const KeptProperties& properties) const {
  const auto offset = [](int origin, int gridOffset, int pitch) {
    // The mask yields a remainder only for a pitch that is a power of two. The result runs from 1
    // to the pitch: origin 11, grid offset 2 and pitch 4 give 4 - (9 & 3) = 3, which is frame
    // column 14.
    return pitch - ((origin - gridOffset) & (pitch - 1));
  };
  return {offset(Origin().x, properties.pixelGridOffsetX, properties.pixelGridPitchX),
          offset(Origin().y, properties.pixelGridOffsetY, properties.pixelGridPitchY)};
}

MutableImageView DecodeWindow::WorkImage(MutableImageView frame) const {
  if (!Crops()) return frame;
  const int width = std::min(bounds_.right, frame.width) - bounds_.left;
  const int height = std::min(bounds_.bottom, frame.height) - bounds_.top;
  if (width <= 0 || height <= 0 || !frame.Contains(bounds_.left, bounds_.top)) return {};
  // The view shares the frame's pixels and keeps its stride, so whatever is written to the crop
  // changes the frame.
  return {&frame.At(bounds_.left, bounds_.top), width, height, frame.stride};
}

bool DecodeWindow::Meets(const Quad& outline) const {
  // Going row by row also finds an outline that surrounds the window without a corner inside it. A
  // row that the outline misses fails both comparisons through its INT_MAX and INT_MIN.
  for (int row = bounds_.top; row <= bounds_.bottom; ++row) {
    const Extent columns = ColumnsInRow(outline, row);
    if (columns.last >= bounds_.left && columns.first <= bounds_.right) return true;
  }
  return false;
}

}  // namespace kestro
