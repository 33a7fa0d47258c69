// The capture folder's own state in the engine: the scratch of the region preparation, kept between frames so that
// a frame of the same size allocates nothing, and the capture's per-image records.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/geometry/edge_scan.h"
#include "decoders/qvo/imaging/edges.h"

namespace kestro::qvo {

// What the capture calls hand out about a capture image.
struct QvoCaptureDescriptor {
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t format = 0;              // a QvoImageFormat
  uint32_t size = 0;               // bytes
  std::array<uint8_t, 3> spare{};  // go out in the capture header as found
};

// Where a capture area lies: the symbol and the capture rectangle in symbol-centred pixels, and the area's corners
// in the full image.
struct QvoCaptureRegion {
  QvoRect symbol;
  QvoRect capture;
  uint16_t fullWidth = 0, fullHeight = 0;
  uint16_t captureWidth = 0, captureHeight = 0;
  std::array<QvoPoint, 4> corners{};
  // Cleared at every rule match.
  uint16_t outputWidth = 0, outputHeight = 0;
  bool valid = false;
  // These survive from image to image: a user moving between two opposite directions is told the area cannot fit.
  bool cannotFit = false;
  uint8_t directionBits = 0;
};

// The horizontally smoothed rows the binarisation keeps at once: the vertical taps reach four rows either way.
inline constexpr size_t kQvoSmoothedRows = 9;

struct QvoCaptureContext {
  ImgGradientField gradient;           // the edge map's cells
  std::vector<uint16_t> smoothedRows;  // the binarisation's last horizontally smoothed rows, each in turn
  int currentRule = -1;                // the rule that matched the last result, or -1
  QvoCaptureRegion region;
  QvoCaptureInfo signature;  // what the capture calls hand out
  QvoCaptureInfo image;
  // The QR finder search the square-symbol locator runs for a rule whose area is the symbol itself; the QR module
  // installs it.
  QvoSquareFinderSearch squareFinders;
  std::vector<uint8_t> squareBinary;  // the square-symbol locator's binary image of the full frame
};

// The engine's capture context, made on first use.
QvoCaptureContext& QvoCaptureState(QvoEngine& engine);

}  // namespace kestro::qvo
