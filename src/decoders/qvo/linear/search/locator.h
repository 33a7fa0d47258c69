// The image-based linear locator: the quadrilateral covered by the parallel bars of a linear symbol, found from the
// straight edges of the whole image without reading the symbol, checked for size, shape and steadiness, and reported
// as guidance for the host.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoders/qvo/api/services.h"
#include "decoders/qvo/geometry/lines.h"

namespace kestro::qvo {

// Outcomes of one search.
enum class QvoLocatorStatus : uint8_t {
  Found = 255,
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

struct QvoLocatorState {
  bool source = false;    // a region was prepared on this image
  uint8_t ownStatus = 0;  // 0 none, 1 found, 2 not found
  uint8_t reason = 0;
  uint8_t count = 0;
  std::array<uint8_t, 3> flags{};
  uint16_t outputWidth = 0, outputHeight = 0;
  uint16_t outputFormat = 0;
  uint32_t outputSize = 0;
  QvoQuad quad{};
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct QvoLocator {
  QvoLocatorState state;
  QvoCornerHistory history;
};

// A region of `size` pixels along each axis from `start`, grown to the next multiple of 8.
int32_t QvoLocatorGrownEnd(int32_t start, int32_t end);
bool QvoLocatorCornersSteady(QvoEngine& engine, const QvoLumaView& image, const QvoQuad& corners, bool strict);
uint32_t QvoLocatorProfileShift(std::span<const int32_t> stored, std::span<const int32_t> measured);

}  // namespace kestro::qvo
