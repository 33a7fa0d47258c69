// The second way of cutting a grey profile into elements: edges at the peaks of the derivative that stand out of a
// decaying envelope, with each element's extreme grey level and the distances between the extremes, and the span of
// elements between the symbol's two quiet zones.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "decoders/qvo/api/services.h"

namespace kestro::qvo {

inline constexpr int kQvoEdgeCapacity = 1024;
inline constexpr uint32_t kQvoEdgeWorkBytes = 62208;

// How the region of the profile is prepared before the derivative.
enum class QvoEdgeShaping : int { Copy = 0, SmoothThenInterpolate = 1, InterpolateThenSmooth = 2, Sharp = 3 };

struct QvoEdgeRequest {
  std::span<const uint8_t> profile;
  int factor = 4;
  int blockLength = 16;
  int mode = 1;
};

struct QvoEdgeOutput {
  uint16_t count = 0;
  uint16_t firstColour = 0;
  bool spanFound = false;
  uint16_t interpolatedLength = 0;
  uint16_t spanFirst = 0, spanLast = 0;
  uint16_t spanStart = 0, spanEnd = 0;  // samples of the input profile
};

// The elements of one earlier request. A line decode asks again for the elements of a profile it cut before, after
// trying another method, and the angled band decodes each of its profiles by two methods: the same request then
// takes the same elements from here instead of being worked out again.
struct QvoEdgeMemo {
  bool valid = false;
  int factor = 0, blockLength = 0, mode = 0;
  std::vector<uint8_t> profile;
  QvoEdgeOutput output;
  std::vector<uint16_t> widths, offsets, levels;  // the first count (widths: with the closing 0)
};
inline constexpr size_t kQvoEdgeMemos = 4;

// The buffers of the second element path.
struct QvoEdgeElements {
  std::array<uint16_t, kQvoEdgeCapacity + 1> widths{};
  std::array<uint16_t, kQvoEdgeCapacity> offsets{};
  std::array<uint16_t, kQvoEdgeCapacity> levels{};
  std::vector<int32_t> shaped, derivative, envelope, scratch;
  // Kept from line to line so that a line allocates nothing once they have grown.
  std::vector<int32_t> region, signedWidths;  // the region's samples; element widths with their sign
  std::vector<int> starts;                    // where each signed element begins
  std::vector<int64_t> activity;              // per block of the profile
  std::array<QvoEdgeMemo, kQvoEdgeMemos> memos;
  size_t nextMemo = 0;  // the one replaced next
};

QvoEdgeOutput QvoProfileToEdges(QvoEdgeElements& buffers, const QvoEdgeRequest& request);
// The span of a cut, as the scan-pass record keeps it.
QvoLineSpan QvoSpanOf(const QvoEdgeOutput& out);

// Elements of the second path for the line decode, with the scan-pass record updated.
struct QvoEdgeLine {
  QvoElementLine line;
  QvoEdgeOutput output;
};
QvoEdgeLine QvoEdgeElementLine(QvoEngine& engine, std::span<const uint8_t> profile, int mode);

// Interpolation and smoothing steps, on fixed-point samples.
void QvoUpsampleProfile(std::span<const int32_t> in, int factor, std::vector<int32_t>& out);
void QvoSmooth121(std::span<const int32_t> in, std::span<int32_t> out);
void QvoSmooth121Wide(std::span<const int32_t> in, std::span<int32_t> out);

}  // namespace kestro::qvo
