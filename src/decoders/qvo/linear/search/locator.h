// The image-based linear locator: the quadrilateral covered by the parallel bars of a linear symbol, found from the
// straight edges of the whole image without reading the symbol, checked for size, shape and steadiness, and reported
// as guidance for the host.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/geometry/lines.h"

namespace kestro::qvo {

// Outcomes of one search. The numbers of a region that is there but not usable are also the status classes that the
// image capture reports.
enum class QvoLocatorStatus : uint8_t {
  Found = 255,
  Unusable = 3,  // not usable for another reason
  TooSmall = 4,
  NotSteady = 5,
  NotRectangular = 7,
  CountdownRunning = 8,
  NothingFound = 9,
};

inline constexpr int kQvoProfileLength = 49;

// Kept from one image to the next for the steadiness check.
struct QvoCornerHistory {
  std::array<QvoPoint, 4> previous{};
  std::array<QvoPoint, 4> tracked{};
  std::array<std::array<int32_t, kQvoProfileLength>, 4> columns{}, rows{};
  bool invalid = true;
};

// One image's outcome. Whether a region was found, and why not, goes into the engine's capture status records: the
// image capture's for the decode loop's own search, the signature capture's for a capture rule's.
struct QvoLocatorState {
  uint8_t count = 0;       // the countdown reported with a region found too early
  bool rectified = false;  // the output rectangle is the quad warped upright, not the rectangle around it
  uint16_t outputWidth = 0, outputHeight = 0;
  uint16_t outputFormat = 0;  // a QvoImageFormat, once captured
  uint32_t outputSize = 0;    // bytes, once captured
  QvoQuad quad{};             // the corners in order around it
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct QvoLocator {
  QvoLocatorState state;
  QvoCornerHistory history;
};

// The end of an output side from `start`, grown to the next multiple of 8 (a side already divisible grows by 8).
int32_t QvoLocatorGrownEnd(int32_t start, int32_t end);
// The capture's conditioning string: the explicit one of the settings, else one built from the option bytes.
std::vector<uint8_t> QvoLocatorConditioning(const QvoProtocol& protocol);
bool QvoLocatorCornersSteady(QvoEngine& engine, const QvoLumaView& image, const QvoQuad& corners, bool strict);
uint32_t QvoLocatorProfileShift(std::span<const int32_t> stored, std::span<const int32_t> measured);

}  // namespace kestro::qvo
