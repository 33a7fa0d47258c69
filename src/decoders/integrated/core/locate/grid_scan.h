// The grid-scan sub-engine, which finds Data Matrix symbols by the solid L of their finder. Each run scans one band of
// rows and one band of columns, moving outward from the centre by 64 pixels per call; on neighbouring lines of a band
// it links strong gradient peaks into short straight edge segments (near-vertical ones on rows, near-horizontal ones on
// columns), files them by distance from the centre and by slope, and pairs each new segment with the perpendicular
// ones of matching slope, nearest the centre first. Each pair goes to the L-corner check.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/static_vector.h"
#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/session/session.h"
#include "imaging/geometry.h"

namespace kestro {

struct IntgDecodeContext;

// Row lines cross near-vertical edges; column lines near-horizontal ones.
enum class IntgScanAxis { Rows, Columns };

inline constexpr int32_t kIntgNoSegment = -1;

// An edge linked across two neighbouring scan lines.
struct IntgEdgeSegment {
  Point p0;  // on the earlier line
  Point p1;  // on the later one
  // s + dx for a row segment, s - dy for a column one (dx, dy from p0 to p1, s the line spacing): 0 .. 2s.
  int32_t slope = 0;
  int32_t polarity = 0;  // -1 falling (grey decreasing along the line), +1 rising
  int32_t bucketNext = kIntgNoSegment;
  int32_t slopeNext = kIntgNoSegment;
};

struct IntgSegmentList {
  int32_t head = kIntgNoSegment;
  int32_t tail = kIntgNoSegment;
};

inline constexpr int kIntgSegmentBuckets = 32;  // distance from the centre lines, largest at the borders
inline constexpr int kIntgPairedBuckets = 16;   // the buckets that are paired
inline constexpr int kIntgWidestSpacing = 64;
inline constexpr int kIntgSlopeSlots = 2 * kIntgWidestSpacing + 1;  // every slope a segment can have

// The segments of one kind of band: the bucket lists of the current run call, by axis, and the slope tables that
// gather every segment of the decode.
struct IntgSegmentGrid {
  std::array<std::array<IntgSegmentList, kIntgSegmentBuckets>, 2> buckets{};  // by axis
  std::array<std::array<IntgSegmentList, kIntgSegmentBuckets * kIntgSlopeSlots>, 2> slopes{};

  IntgSegmentList& Bucket(IntgScanAxis axis, int bucket) { return buckets[static_cast<size_t>(axis)][bucket]; }
  IntgSegmentList& Slope(IntgScanAxis axis, int bucket, int slope) {
    return slopes[static_cast<size_t>(axis)][static_cast<size_t>(bucket * kIntgSlopeSlots + slope)];
  }
};

inline constexpr int kIntgMostSegments = 8191;
inline constexpr int kIntgMostCorners = 500;

// What the L-corner check shares with the scan.
struct IntgGridScanState {
  int32_t width = 0;
  int32_t height = 0;
  int32_t gradientThreshold = 200;  // 24..200, from the middle row
  int32_t minContrast = 30;         // 20 for faint symbols
  int32_t runCount = 0;
  bool thresholdsChosen = false;
  std::vector<IntgEdgeSegment> segments;          // filled in order for the whole decode
  std::array<IntgSegmentGrid, 2> grids;           // the 64-pixel bands and the fine centre band
  StaticVector<Point, kIntgMostCorners> corners;  // L corners tried in this run call

  IntgEdgeSegment& operator[](int32_t i) { return segments[static_cast<size_t>(i)]; }
};

bool IntgGridScanInit(IntgDecodeParams& request);
// False when the frame is under 65 x 65 or both bands have left it.
bool IntgGridScanRun(IntgDecodeContext& ctx);
void IntgGridScanDestroy(IntgDecodeParams& request);
// Sizes the buffers for frames up to width x height, so that their decodes allocate nothing.
void IntgGridScanReserve(int32_t width, int32_t height);

extern const SubEngineTable kIntgGridScanSubEngine;

// A V-shaped map of positions 0 .. n - 1 to buckets: 15 at the left border down to 1 at the middle, then 0 up to 15.
void IntgBucketWeights(int32_t* table, int n);

// The gradient threshold of a frame from the first differences of its middle row.
int32_t IntgGridGradientThreshold(const ImageDescriptor& image);

}  // namespace kestro
