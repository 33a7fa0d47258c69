// The character boxes of a row: each character's parallelogram along the row and its slant, the slant of a batch of
// characters found by trial, and the hand-over of the batch to the classifier.
#include <algorithm>
#include <cmath>
#include <vector>

#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/ocr/ocr.h"
#include "decoders/integrated/ocr/ocr_geometry.h"

namespace kestro {
namespace {

constexpr int kSlantStep = 32;  // slant byte per quarter of the character height
constexpr int kMaxSlantTrial = 4;

IntgOcrVec ToVec(IntgPointF p) { return {p.x, p.y}; }

// The upright vector of a slant trial: the top moves by t quarters of the character height along the row.
IntgOcrVec Slanted(IntgOcrVec direction, IntgOcrVec height, float quarters) {
  return height + direction * (quarters / 4.0f * IntgOcrLength(height));
}

}  // namespace

bool IntgOcrFitParallelogram(std::span<const Point> points, IntgOcrVec rowDirection, IntgOcrVec height,
                             IntgOcrBox& box) {
  if (points.empty()) return false;
  const auto extremes = [&points](IntgOcrVec d) {
    IntgOcrVec lo{}, hi{};
    float loValue = 0, hiValue = 0;
    bool first = true;
    for (const Point p : points) {
      const IntgOcrVec v{static_cast<float>(p.x), static_cast<float>(p.y)};
      const float value = IntgOcrCross(d, v);
      if (first || value < loValue) loValue = value, lo = v;
      if (first || value > hiValue) hiValue = value, hi = v;
      first = false;
    }
    return std::pair{lo, hi};
  };
  const auto [rowLow, rowHigh] = extremes(rowDirection);
  const auto [uprightLow, uprightHigh] = extremes(height);
  const auto line = [](IntgOcrVec p, IntgOcrVec d) { return IntgLineF{IntgOcrToPointF(p), IntgOcrToPointF(p + d)}; };
  const IntgLineF lowerRow = line(rowLow, rowDirection);
  const IntgLineF upperRow = line(rowHigh, rowDirection);
  const IntgLineF lowerUpright = line(uprightLow, height);
  const IntgLineF upperUpright = line(uprightHigh, height);
  const auto first = IntgIntersectLinesF(lowerRow, lowerUpright);
  const auto second = IntgIntersectLinesF(lowerUpright, upperRow);
  const auto third = IntgIntersectLinesF(lowerRow, upperUpright);
  const auto fourth = IntgIntersectLinesF(upperRow, upperUpright);
  if (!first || !second || !third || !fourth) return false;
  box = {IntgOcrToSubPixels(ToVec(*first)), IntgOcrToSubPixels(ToVec(*second)), IntgOcrToSubPixels(ToVec(*third)),
         IntgOcrToSubPixels(ToVec(*fourth))};
  return true;
}

bool IntgOcrCharParallelogram(IntgOcrContext& ctx, IntgOcrChar& c) {
  return IntgOcrFitParallelogram(ctx.Boundary(c), ctx.track.rowDirection, ctx.track.height, c.corners);
}

namespace {

// The row's characters that are neighbours on the line, newest first: in the backward walk the forward part is
// reached from the seed end.
std::vector<int16_t> LineNeighbours(const IntgOcrContext& ctx, int wanted) {
  const IntgOcrRowTrack& track = ctx.track;
  std::vector<int16_t> out;
  const auto push = [&](int k) {
    if (static_cast<int>(out.size()) < wanted) out.push_back(static_cast<int16_t>(ctx.track.CharIndex(k)));
  };
  if (track.direction == 0) {
    for (int k = track.count - 1; k >= 0; --k) push(k);
  } else {
    for (int k = track.count - 1; k >= track.forwardCount; --k) push(k);
    for (int k = 0; k < track.forwardCount; ++k) push(k);
  }
  return out;
}

struct SlantTrial {
  int64_t area = 0;
  bool ok = false;
};

}  // namespace

// Slant search, box fitting and classification of the pending characters: 0, or 1 when the batch failed.
int IntgOcrSegmentRow(IntgOcrContext& ctx) {
  IntgOcrRowTrack& track = ctx.track;
  const int pending = track.pending;
  if (pending <= 0) return 0;
  const int batchSize = std::max(pending, std::min(track.count, kIntgOcrBatch));
  std::vector<int16_t> batch = LineNeighbours(ctx, batchSize);
  if (!batch.empty() && (ctx.Char(batch.back()).flags & kIntgOcrCharBlank) != 0) {
    const std::vector<int16_t> more = LineNeighbours(ctx, batchSize + 1);
    batch = more;
  }
  const std::span<const int16_t> pendingChars = std::span(batch).first(static_cast<size_t>(pending));

  // The line's rectangle over the batch.
  std::vector<Point> points;
  for (const int16_t index : batch) {
    const IntgOcrChar& c = ctx.Char(index);
    if ((c.flags & kIntgOcrCharBlank) != 0) continue;
    const auto boundary = ctx.Boundary(c);
    points.insert(points.end(), boundary.begin(), boundary.end());
  }
  if (points.empty()) return 1;
  IntgOcrBox rect;
  IntgOcrBoxRecord record;
  Point centre{};
  for (const Point p : points) centre += p;
  centre = centre * 256 / static_cast<int>(points.size());
  if (!IntgOcrMinAreaRect(points, {}, true, centre, rect, record)) return 1;
  if (track.firstBatchDone) {
    const Point side = rect[1] - rect[0];
    if (int64_t{side.x} * track.firstSide.x + int64_t{side.y} * track.firstSide.y < 0) {
      std::rotate(rect.begin(), rect.begin() + 2, rect.end());
    }
  } else {
    track.firstSide = rect[1] - rect[0];
  }
  IntgOcrAddLineBox(ctx, rect);

  // The line direction along the rectangle's long side, the upright height across it.
  IntgOcrVec along = IntgOcrToFloat(rect[2]) - IntgOcrToFloat(rect[1]);
  IntgOcrVec across = IntgOcrToFloat(rect[1]) - IntgOcrToFloat(rect[0]);
  if (batch.size() == 1 || IntgOcrLength(along) < IntgOcrLength(across)) {
    along = track.rowDirection;
    across = track.height;
  }
  IntgOcrVec direction = along * (1.0f / std::max(IntgOcrLength(along), 1e-6f));
  if (IntgOcrDot(direction, track.rowDirection) < 0) direction = direction * -1.0f;
  IntgOcrVec height = track.uprightHeight;
  if (batch.size() >= 2) {
    height = across;
    if (IntgOcrCross(direction, height) > 0) height = height * -1.0f;
    // A short batch keeps at least the height the row had.
    if (IntgOcrLength(height) < IntgOcrLength(track.uprightHeight) * 0.75f) height = track.uprightHeight;
  }

  // Slant trials in quarters of the character height.
  const auto trial = [&](int t) {
    SlantTrial result;
    const IntgOcrVec upright = Slanted(direction, height, static_cast<float>(t));
    int64_t area = 0;
    for (const int16_t index : batch) {
      IntgOcrChar& c = ctx.Char(index);
      if ((c.flags & kIntgOcrCharBlank) != 0) continue;
      IntgOcrBox box;
      if (!IntgOcrFitParallelogram(ctx.Boundary(c), direction, upright, box)) return result;
      const Point a = {(box[2].x - box[0].x) >> 6, (box[2].y - box[0].y) >> 6};
      const Point b = {(box[1].x - box[0].x) >> 6, (box[1].y - box[0].y) >> 6};
      area += std::abs(Cross(a, b));
    }
    result.area = area;
    result.ok = true;
    return result;
  };
  std::array<SlantTrial, 2 * kMaxSlantTrial + 1> trials{};
  const auto at = [&](int t) -> SlantTrial& { return trials[static_cast<size_t>(t + kMaxSlantTrial)]; };
  for (const int t : {0, -1, 1}) {
    at(t) = trial(t);
    if (!at(t).ok) return 1;
  }
  // Out from the smaller side until the middle of three neighbouring trials is the least (ties to the lower t).
  const auto middleIsLeast = [&](int mid) {
    return at(mid).area < at(mid - 1).area && at(mid).area <= at(mid + 1).area;
  };
  int middle = 0;
  const int side = at(-1).area <= at(1).area ? -1 : 1;
  while (!middleIsLeast(middle)) {
    middle += side;
    if (std::abs(middle) >= kMaxSlantTrial) return 1;
    at(middle + side) = trial(middle + side);
    if (!at(middle + side).ok) return 1;
  }
  const std::array<int32_t, 3> values{static_cast<int32_t>(std::min<int64_t>(at(middle - 1).area, INT32_MAX)),
                                      static_cast<int32_t>(std::min<int64_t>(at(middle).area, INT32_MAX)),
                                      static_cast<int32_t>(std::min<int64_t>(at(middle + 1).area, INT32_MAX))};
  float t = static_cast<float>(middle) + IntgPeakOffsetF(&values[1]);

  // A short batch after a longer run of the row leans on the earlier slant.
  const int m = pending;
  if (m < kIntgOcrBatch && track.count - m >= kIntgOcrBatch && track.slantKnown) {
    const float earlier = (static_cast<float>(track.slant) - 128.0f) / kSlantStep;
    if (std::fabs(128.0f + kSlantStep * t - static_cast<float>(track.slant)) <= kSlantStep) {
      t = (m * t + (kIntgOcrBatch - m) * earlier) / kIntgOcrBatch;
    } else {
      t = earlier;
    }
  }
  int slantByte = std::clamp(static_cast<int>(std::lround(128.0f + kSlantStep * t)), 0, 255);
  if (track.slantKnown && std::abs(slantByte - track.slant) > kSlantStep) {
    slantByte = track.slant;
    t = (static_cast<float>(slantByte) - 128.0f) / kSlantStep;
  }
  track.slant = static_cast<uint8_t>(slantByte);
  track.slantKnown = true;

  // Boxes with that slant, then the classifier.
  track.rowDirection = direction;
  track.uprightHeight = height;
  track.height = Slanted(direction, height, t);
  for (const int16_t index : pendingChars) {
    IntgOcrChar& c = ctx.Char(index);
    c.slant = static_cast<uint8_t>(slantByte);
    c.tilt = t / 4.0f;
    if ((c.flags & kIntgOcrCharBlank) == 0 && !IntgOcrCharParallelogram(ctx, c)) return 1;
  }
  std::vector<int16_t> toClassify(pendingChars.begin(), pendingChars.end());
  std::ranges::sort(toClassify);
  if (IntgOcrClassifyRow(ctx, toClassify) != 0) return 1;
  if (!track.firstBatchDone) {
    track.firstBatchDone = true;
    track.seedDirection = track.rowDirection;
    track.seedHeight = track.height;
    track.seedUprightHeight = track.uprightHeight;
  }
  return 0;
}

bool IntgOcrMicrReferencePoints(IntgOcrContext& ctx) {
  IntgOcrLineCandidate& cand = ctx.candidate;
  std::array<IntgOcrBox, 2> boxes{};
  for (size_t k = 0; k < 2; ++k) {
    const auto points = std::span(cand.boundary[k]).first(static_cast<size_t>(cand.boundaryCount[k]));
    if (!IntgOcrFitParallelogram(points, cand.direction, cand.height, boxes[k])) return false;
  }
  const int64_t first = IntgOcrSquaredPixels(boxes[0][0], boxes[0][1]);
  const int64_t second = IntgOcrSquaredPixels(boxes[1][0], boxes[1][1]);
  if (first > 2 * second || second > 2 * first) return false;
  // [line][older, newer]: line 0 through the first upright sides, line 1 through the second.
  cand.referencePoints[0] = {IntgOcrMidpoint(boxes[0][0], boxes[0][1]), IntgOcrMidpoint(boxes[1][0], boxes[1][1])};
  cand.referencePoints[1] = {IntgOcrMidpoint(boxes[0][2], boxes[0][3]), IntgOcrMidpoint(boxes[1][2], boxes[1][3])};
  return true;
}

}  // namespace kestro
