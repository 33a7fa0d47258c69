// Where text lies: seed points walk the image in square spirals, a seed with enough local contrast has the dark blobs
// under a few probe points flood-filled and boxed, and a blob with a similar blob beside it makes a text-line
// candidate: two characters, the line direction and the character size.
//
// The boxes of this stage are numbered round the outline, the first side (first to second corner) the shorter.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/request.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/ocr/ocr.h"
#include "decoders/integrated/ocr/ocr_geometry.h"

namespace kestro {
namespace {

// The unit of the seed grid. The step multipliers 4, 2 and 1 put the seeds 60, 30 and 15 pixels
// apart.
constexpr int kGridPixels = 15;
constexpr int kLastStage = 4;
constexpr int kSeedMargin = 10;  // pixels between a seed and the image bounds
constexpr int kContrastSamples = 6;
constexpr int kContrastStep = 4;
constexpr int kSeedContrast = 40;
constexpr int kProbes = 9;
constexpr std::array<Point, kProbes> kProbeOffsets{
    {{0, 0}, {-5, 0}, {5, 0}, {0, -5}, {-5, -5}, {5, -5}, {0, 5}, {-5, 5}, {5, 5}}};
constexpr int kBackCheckPixels = 6;  // the look back must land within 5 pixels of the first box's centre

const ImageDescriptor& Image() { return IntgGetImageDescriptor(); }

bool Inverse(const IntgOcrContext& ctx) { return ctx.templates->inverse; }
bool LooseLevels(const IntgOcrContext& ctx) { return (ctx.templates->optionWord & kIntgOcrOptionNoSecondOne) != 0; }

// For light text the grey is turned over, so all the tests in this stage can treat ink as the dark
// side.
int Grey(const IntgOcrContext& ctx, int x, int y) {
  const int v = IntgPixel(Image(), x, y);
  return Inverse(ctx) ? 255 - v : v;
}

bool InBounds(const ImageDescriptor& image, Point p) {
  return p.x >= image.xMin && p.x <= image.xMax && p.y >= image.yMin && p.y <= image.yMax;
}

// ---------------------------------------------------------------------------------------------------------------
// Local contrast

// The 6 x 6 samples 4 pixels apart about p, sorted; nothing when p is less than 10 pixels inside the bounds.
std::optional<std::array<int32_t, kContrastSamples * kContrastSamples>> ContrastSamples(const IntgOcrContext& ctx,
                                                                                        Point p) {
  const ImageDescriptor& image = Image();
  // The samples lie at -10, -6, -2, 2, 6 and 10 from p. Testing p + 9 >= max is the same as p + 10
  // > max, so the last sample may lie on the bound itself.
  if (p.x - kSeedMargin < image.xMin || p.x + kSeedMargin - 1 >= image.xMax || p.y - kSeedMargin < image.yMin ||
      p.y + kSeedMargin - 1 >= image.yMax) {
    return std::nullopt;
  }
  std::array<int32_t, kContrastSamples * kContrastSamples> samples{};
  for (int row = 0; row < kContrastSamples; ++row) {
    const std::span<int32_t> out =
        std::span(samples).subspan(static_cast<size_t>(row * kContrastSamples), kContrastSamples);
    IntgReadRowStep(image, p.x - kSeedMargin, p.y - kSeedMargin + row * kContrastStep, kContrastStep, out);
    if (Inverse(ctx)) {
      for (int32_t& v : out) v = 255 - v;
    }
  }
  std::ranges::sort(samples);
  return samples;
}

// The seed rule for a level between the darkest sample and a mean: with the loose option, three quarters of the way.
int LevelFrom(const IntgOcrContext& ctx, int darkest, int mean) {
  // With a darkest sample of 40 and a mean of 120, the level is 120, or 40 + (240 >> 2) = 100 with
  // the loose option.
  const int level = LooseLevels(ctx) ? darkest + ((3 * (mean - darkest)) >> 2) : mean;
  // The probe beyond a box looks for greys strictly below the level, so at level 0 it could not
  // find any ink.
  return level == 0 ? 1 : level;
}

// Places in the 36 sorted samples. Contrast is taken between the third lowest and the third
// highest, so two stray pixels at either end do not make or hide it.
constexpr size_t kLowSample = 2;
constexpr size_t kHighSample = 33;
constexpr size_t kMidSample = 20;

// ---------------------------------------------------------------------------------------------------------------
// Box lists

IntgOcrKeptBox WholePixels(const IntgOcrBox& box) {
  IntgOcrKeptBox out;
  for (size_t k = 0; k < 4; ++k) out.corners[k] = IntgOcrToWholePixels(box[k]);
  // The upright extents let InBoxes dismiss most points with four comparisons before the exact
  // test against the turned box.
  out.lowest = out.highest = out.corners[0];
  for (const Point c : out.corners) {
    out.lowest = {std::min(out.lowest.x, c.x), std::min(out.lowest.y, c.y)};
    out.highest = {std::max(out.highest.x, c.x), std::max(out.highest.y, c.y)};
  }
  return out;
}

bool InBoxes(std::span<const IntgOcrKeptBox> boxes, Point p) {
  return std::ranges::any_of(boxes, [p](const IntgOcrKeptBox& box) {
    const bool nearBy = p.x >= box.lowest.x && p.x <= box.highest.x && p.y >= box.lowest.y && p.y <= box.highest.y;
    return nearBy && IntgOcrPointInBox(box.corners, p);
  });
}

bool InFoundRegion(IntgOcrContext& ctx, Point p) {
  // Asks the session's line test about a single point by making a segment of no length. This
  // overwrites the decode's segment, so a caller can't keep one there across the call.
  ctx.decode->segment = {.start = p, .end = p};
  return IntgLineHitsFoundRegion(*ctx.decode, false);
}

void AddSeedBox(IntgOcrContext& ctx, const IntgOcrBox& box) {
  // A full list drops the box without notice; the cost is that a later probe point may fill the
  // same blob again.
  if (ctx.seedBoxCount < kIntgOcrSeedBoxes) ctx.seedBoxes[static_cast<size_t>(ctx.seedBoxCount++)] = WholePixels(box);
}

}  // namespace

bool IntgOcrInLineBox(const IntgOcrContext& ctx, Point p) {
  return InBoxes(std::span(ctx.lineBoxes).first(static_cast<size_t>(ctx.lineBoxCount)), p);
}

void IntgOcrAddLineBox(IntgOcrContext& ctx, const IntgOcrBox& box) {
  // Once the list is full, further lines are still read but no longer keep later seeds away from
  // themselves.
  if (ctx.lineBoxCount < kIntgOcrLineBoxes) ctx.lineBoxes[static_cast<size_t>(ctx.lineBoxCount++)] = WholePixels(box);
}

// ---------------------------------------------------------------------------------------------------------------
// Flood fill

namespace {

struct FillStack {
  // One place for each cell of the visit map. A pixel is marked before it is pushed and so goes in
  // once per fill at most, which is why the pushes need no bounds check.
  std::array<Point, kIntgOcrFillSide * kIntgOcrFillSide> points{};
  int count = 0;
};
FillStack& Stack() {
  static FillStack stack;
  return stack;
}

struct FillCounters {
  // Lives on between calls, so that a Continue fill appends its boundary points to those of the
  // fill before it, in the same output.
  int boundary = 0;
};
FillCounters& Counters() {
  static FillCounters counters;
  return counters;
}

}  // namespace

// Fills the dark pixels joined by their sides and returns the number of boundary points in out, or
// one of the kIntgOcrFill codes when the blob can't be used. Continue keeps the marks and boundary
// points of the earlier call, while the other modes start afresh. The fill works in a square
// window about windowCentre, and a blob that reaches its edge is given up.
int IntgOcrFloodBlob(IntgOcrContext& ctx, std::span<Point> out, int level, Point start, Point windowCentre,
                     IntgOcrFillMode mode, int minPixels) {
  FillCounters& counters = Counters();
  if (mode != IntgOcrFillMode::Continue) {
    // A new mark makes the whole map unvisited without clearing it: cells that hold 7 count as
    // free once the mark is 8.
    if (++ctx.visitMark == 0) {  // every mark was used: the map starts again from nothing
      std::ranges::fill(ctx.visited, uint16_t{0});
      ctx.visitMark = 1;
    }
    counters = {};
    ctx.fillPixels = 0;
    if (mode == IntgOcrFillMode::ClearOnly) return 0;
  }
  const ImageDescriptor& image = Image();
  if (!InBounds(image, start)) return kIntgOcrFillOutside;
  if (Grey(ctx, start.x, start.y) > level) return kIntgOcrFillNotDark;
  constexpr int kHalf = kIntgOcrFillSide / 2;
  const Point origin{windowCentre.x - kHalf, windowCentre.y - kHalf};
  const uint16_t mark = ctx.visitMark;
  const auto cell = [&](Point p) -> uint16_t* {
    const Point d = p - origin;
    if (d.x < 0 || d.y < 0 || d.x >= kIntgOcrFillSide || d.y >= kIntgOcrFillSide) return nullptr;
    return &ctx.visited[static_cast<size_t>(d.y * kIntgOcrFillSide + d.x)];
  };
  uint16_t* first = cell(start);
  if (first == nullptr) return kIntgOcrFillTouches;
  // A fill that would step outside the visit map or the image touches the edge.
  const Point lowest{std::max(origin.x, image.xMin), std::max(origin.y, image.yMin)};
  const Point highest{std::min(origin.x + kIntgOcrFillSide - 1, image.xMax),
                      std::min(origin.y + kIntgOcrFillSide - 1, image.yMax)};
  const bool inverse = Inverse(ctx);
  const auto dark = [&](Point p) {
    const int v = IntgPixel(image, p.x, p.y);
    return (inverse ? 255 - v : v) <= level;
  };
  constexpr std::array<Point, 4> kNeighbours{{{0, -1}, {-1, 0}, {1, 0}, {0, 1}}};
  FillStack& stack = Stack();
  stack.count = 0;
  // In Continue mode the start may belong to the earlier fill; then nothing is pushed and this
  // call counts no pixels.
  if (*first != mark) {
    *first = mark;
    stack.points[static_cast<size_t>(stack.count++)] = start;
  }
  int pixels = 0;
  while (stack.count > 0) {
    const Point p = stack.points[static_cast<size_t>(--stack.count)];
    ++pixels;
    int solid = 0;
    for (const Point d : kNeighbours) {
      const Point q = p + d;
      // Returns at once, so out may hold some points but ctx.fillPixels is not updated.
      if (q.x < lowest.x || q.x > highest.x || q.y < lowest.y || q.y > highest.y) return kIntgOcrFillTouches;
      uint16_t& visit = ctx.visited[static_cast<size_t>((q.y - origin.y) * kIntgOcrFillSide + (q.x - origin.x))];
      if (visit == mark) {
        ++solid;
        continue;
      }
      if (!dark(q)) continue;
      ++solid;
      visit = mark;
      stack.points[static_cast<size_t>(stack.count++)] = q;
    }
    // A pixel with three or four blob neighbours lies between two opposite ones and can't be a
    // corner of the outline's hull, so the rectangle fit does not need it. Of a 3 x 3 square, the
    // four corners alone are kept.
    if (solid < 3) {
      if (counters.boundary >= kIntgOcrFillMaxBoundary || counters.boundary >= static_cast<int>(out.size())) {
        return kIntgOcrFillTouches;
      }
      out[static_cast<size_t>(counters.boundary++)] = p;
    }
  }
  // Counts the pixels of this call alone, while the boundary count returned below also includes
  // those of the fills it continued.
  ctx.fillPixels = pixels;
  if (pixels < minPixels) return kIntgOcrFillTooSmall;
  return counters.boundary;
}

// ---------------------------------------------------------------------------------------------------------------
// Rectangle fit and box test

namespace {

struct Angle {
  int32_t c;
  int32_t s;
};

// Cosine and sine times 256 at steps from 0 degrees, worked out at compile time. The cosine is
// summed as a power series and the sine is taken as the cosine of the complement; below 90 degrees
// the arguments stay small enough for 30 terms.
template <int kCount>
constexpr std::array<Angle, kCount> AngleTable(int stepDegrees) {
  std::array<Angle, kCount> table{};
  for (int k = 0; k < kCount; ++k) {
    const double radians = k * stepDegrees * std::numbers::pi / 180.0;
    // Rounded to the nearest; std::round is not constexpr in C++20.
    const auto round = [](double v) { return static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5); };
    const auto cosine = [](double x) {
      double term = 1, sum = 1;
      for (int n = 1; n < 30; ++n) {
        term *= -x * x / ((2 * n - 1) * (2 * n));
        sum += term;
      }
      return sum;
    };
    const double c = cosine(radians);
    const double s = cosine(std::numbers::pi / 2 - radians);
    table[static_cast<size_t>(k)] = {round(256 * c), round(256 * s)};
  }
  return table;
}

// A rectangle looks the same after a quarter turn, so angles below 90 degrees cover every
// position.
constexpr auto kCoarseAngles = AngleTable<9>(10);  // 0 to 80 degrees
constexpr auto kFineAngles = AngleTable<45>(2);    // 0 to 88 degrees
static_assert(kCoarseAngles[0].c == 256 && kCoarseAngles[0].s == 0);

}  // namespace

// Tries each angle of the table, measures the points' extent along both turned axes and keeps the
// smallest area. The two point sets are boxed together, and either may be empty. centre is in
// 1/256 pixel and serves as the origin of the rotation, so it need not be the true centre. Returns
// false without points or when the best box has no width.
bool IntgOcrMinAreaRect(std::span<const Point> a, std::span<const Point> b, bool fine, Point centre, IntgOcrBox& box,
                        IntgOcrBoxRecord& record) {
  const std::span<const Angle> angles =
      fine ? std::span<const Angle>(kFineAngles) : std::span<const Angle>(kCoarseAngles);
  const Point cPixels = IntgOcrToWholePixels(centre);
  struct Extent {
    int64_t lo1, hi1, lo2, hi2;
  };
  int64_t bestArea = -1;
  Extent best{};
  Angle bestAngle{};
  for (const Angle angle : angles) {
    Extent e{INT64_MAX, INT64_MIN, INT64_MAX, INT64_MIN};
    const auto take = [&](std::span<const Point> points) {
      for (const Point p : points) {
        const int64_t dx = p.x - cPixels.x;
        const int64_t dy = p.y - cPixels.y;
        // Whole pixels times a cosine scaled by 256 give extents in 1/256 pixel.
        const int64_t u = dx * angle.c + dy * angle.s;
        const int64_t v = -dx * angle.s + dy * angle.c;
        e.lo1 = std::min(e.lo1, u);
        e.hi1 = std::max(e.hi1, u);
        e.lo2 = std::min(e.lo2, v);
        e.hi2 = std::max(e.hi2, v);
      }
    };
    take(a);
    take(b);
    if (e.lo1 > e.hi1) return false;
    // Each side is brought down to quarter pixels before multiplying. On equal areas the first,
    // smaller angle stays.
    const int64_t area = ((e.hi1 - e.lo1) / 64) * ((e.hi2 - e.lo2) / 64);
    if (bestArea < 0 || area < bestArea) {
      bestArea = area;
      best = e;
      bestAngle = angle;
    }
  }
  const int64_t extent1 = best.hi1 - best.lo1;
  const int64_t extent2 = best.hi2 - best.lo2;
  // Extents run from pixel centre to pixel centre, so an upright stroke one pixel wide has an
  // extent of 0 and would divide by zero in the aspect below.
  if (extent1 == 0 || extent2 == 0) return false;
  // Back from the rotated frame, in 1/256 pixel.
  const auto corner = [&](int64_t u, int64_t v) {
    return Point{static_cast<int>(cPixels.x * 256 + (u * bestAngle.c - v * bestAngle.s) / 256),
                 static_cast<int>(cPixels.y * 256 + (u * bestAngle.s + v * bestAngle.c) / 256)};
  };
  // Both orders make the first side the shorter one, but they run round the box in opposite
  // senses, so later steps can't rely on the winding.
  if (extent1 <= extent2) {
    box = {corner(best.lo1, best.lo2), corner(best.hi1, best.lo2), corner(best.hi1, best.hi2),
           corner(best.lo1, best.hi2)};
  } else {
    box = {corner(best.lo1, best.lo2), corner(best.lo1, best.hi2), corner(best.hi1, best.hi2),
           corner(best.hi1, best.lo2)};
  }
  const auto shortSide = static_cast<int32_t>(std::min(extent1, extent2));
  const auto longSide = static_cast<int32_t>(std::max(extent1, extent2));
  // The aspect is in 1/256: a box of 10 by 20 pixels has sides of 2560 and 5120 and an aspect of
  // 512.
  record = {.aspect = static_cast<int32_t>(int64_t{longSide} * 256 / shortSide),
            .shortSide = shortSide,
            .longSide = longSide};
  return true;
}

bool IntgOcrRejectBox(const IntgOcrBox& box) {
  const auto quarterSquared = [](Point a, Point b) {
    const int64_t dx = (b.x - a.x) >> 6;
    const int64_t dy = (b.y - a.y) >> 6;
    return dx * dx + dy * dy;
  };
  constexpr int64_t kShortest = 784;  // 7 pixels, squared in quarter pixels
  constexpr int64_t kLongestRatio = 128;
  const int64_t first = quarterSquared(box[0], box[1]);
  const int64_t second = quarterSquared(box[1], box[2]);
  // Must come before the division: from 784 on, first / 8 is at least 98 and can't be zero.
  if (first < kShortest) return true;
  // Squared lengths, so 128 / 8 = 16 stands for a side ratio of 4: a box 7 pixels wide is refused
  // once it is clearly longer than 28.
  return second / (first / 8) > kLongestRatio;
}

// ---------------------------------------------------------------------------------------------------------------
// Probing beyond a box side

bool IntgOcrProbeFromBox(IntgOcrContext& ctx, const IntgOcrBox& box, int level, int side, int steps, Point& ink) {
  struct Side {
    int from, to;              // the side's corners
    int towardsFrom, towards;  // the probe direction runs from corner towardsFrom to corner towards
  };
  // Sides 0 and 1 look out over the two long sides, in opposite directions along the first side; 2
  // and 3 look out over the short ones.
  constexpr std::array<Side, 4> kSides{{{0, 3, 1, 0}, {1, 2, 0, 1}, {0, 1, 3, 0}, {3, 2, 0, 3}}};
  const Side& s = kSides[static_cast<size_t>(side & 3)];
  const IntgOcrVec from = IntgOcrToFloat(box[static_cast<size_t>(s.from)]);
  const IntgOcrVec to = IntgOcrToFloat(box[static_cast<size_t>(s.to)]);
  const IntgOcrVec dir =
      IntgOcrToFloat(box[static_cast<size_t>(s.towards)]) - IntgOcrToFloat(box[static_cast<size_t>(s.towardsFrom)]);
  const ImageDescriptor& image = Image();
  constexpr std::array<float, 3> kAlong{0.5f, 0.125f, 0.875f};
  for (const float along : kAlong) {
    // Starts a quarter of the box's width outside it and moves on by eighths. For a width of 10
    // pixels that is 2.5 pixels out, then 1.25 per step.
    IntgOcrVec p = from + (to - from) * along + dir * 0.25f;
    const IntgOcrVec step = dir * 0.125f;
    int budget = steps;
    bool inRun = false;
    Point firstDark{}, lastDark{};
    while (budget-- > 0) {
      const Point q = IntgOcrNearest(p);
      // Leaving the image ends the whole probe, including the lines not yet tried.
      if (!InBounds(image, q)) return false;
      const bool dark = Grey(ctx, q.x, q.y) < level;
      if (dark) {
        if (!inRun) {
          inRun = true;
          firstDark = q;
          // The run of ink gets a full budget of its own. If it does not end within that, the next
          // line along the side is tried.
          budget = steps;
        }
        lastDark = q;
      } else if (inRun) {
        const Point mid{(firstDark.x + lastDark.x) / 2, (firstDark.y + lastDark.y) / 2};
        // The middle of the run is the better start for a fill, but rounding can put it on a light
        // pixel; the first dark one is sure.
        ink = Grey(ctx, mid.x, mid.y) < level ? mid : firstDark;
        return true;
      }
      p = p + step;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Neighbour search

namespace {

struct Blob {
  IntgOcrBox box{};
  IntgOcrBoxRecord record;
  int level = 0;
  int boundaryCount = 0;
  std::array<Point, kIntgOcrFillMaxBoundary> boundary{};
};

int64_t SideSquared(Point a, Point b) {
  const int64_t dx = (b.x - a.x) >> 8;
  const int64_t dy = (b.y - a.y) >> 8;
  return dx * dx + dy * dy;
}

// The callers pass squared lengths, so a factor of 9 allows sides three times as long and 49 seven
// times.
bool WithinFactor(int64_t a, int64_t b, int64_t factor) { return a <= factor * b && b <= factor * a; }

// Fills the blob at start and boxes it with the coarse angles; false when it is no character-like blob.
bool BoxBlob(IntgOcrContext& ctx, Point start, int level, Blob& blob) {
  const int count = IntgOcrFloodBlob(ctx, blob.boundary, level, start, start, IntgOcrFillMode::Fresh);
  if (count <= 0) return false;
  blob.boundaryCount = count;
  blob.level = level;
  const std::span<const Point> points = std::span(blob.boundary).first(static_cast<size_t>(count));
  // The start pixel serves as the origin of the fit, scaled to the 1/256 pixel the fit expects.
  if (!IntgOcrMinAreaRect(points, {}, false, start * 256, blob.box, blob.record)) return false;
  return !IntgOcrRejectBox(blob.box);
}

// Probes from one blob over a long side, takes a new level from the contrast at the ink found,
// boxes the blob there and accepts it when its size and distance fit the next character. out is
// overwritten even when the result is false.
bool FindNeighbour(IntgOcrContext& ctx, const Blob& from, Blob& out, int direction) {
  const bool loose = LooseLevels(ctx);
  // The reach grows with the aspect, as narrow characters stand further apart in terms of their
  // own width: 3:1 gives 768 * 20 / 768 = 20 steps, 1.5:1 gives 10.
  int steps = std::clamp(from.record.aspect * 20 / 768, 10, 20);
  if (loose) steps *= 2;
  Point ink;
  if (!IntgOcrProbeFromBox(ctx, from.box, from.level, direction, steps, ink)) return false;
  const auto samples = ContrastSamples(ctx, ink);
  if (!samples || (*samples)[kHighSample] - (*samples)[kLowSample] < kSeedContrast) return false;
  const int mean = ((*samples)[kHighSample] + (*samples)[kLowSample]) / 2;
  const int level =
      loose ? LevelFrom(ctx, (*samples)[0], ((*samples)[0] + (*samples)[kMidSample]) / 2) : (mean == 0 ? 1 : mean);
  // The ink was found with the other blob's level and may be too light for the new one, so the 5 x
  // 5 pixels about it are searched, its own row and column first.
  constexpr std::array<int, 5> kOffsets{0, 1, -1, 2, -2};
  std::optional<Point> start;
  for (const int dy : kOffsets) {
    for (const int dx : kOffsets) {
      const Point q = ink + Point{dx, dy};
      if (!start && InBounds(Image(), q) && Grey(ctx, q.x, q.y) <= level) start = q;
    }
  }
  if (!start || !BoxBlob(ctx, *start, level, out)) return false;
  const int64_t first1 = SideSquared(from.box[0], from.box[1]);
  const int64_t first2 = SideSquared(out.box[0], out.box[1]);
  const int64_t second1 = SideSquared(from.box[1], from.box[2]);
  const int64_t second2 = SideSquared(out.box[1], out.box[2]);
  if (!WithinFactor(first1, first2, 9) || !WithinFactor(second1, second2, 49)) return false;
  const Point c1 = IntgOcrBoxCentre(from.box);
  const Point c2 = IntgOcrBoxCentre(out.box);
  // A centre inside the other box means the same blob again or one lying within the other, not a
  // neighbour.
  if (IntgOcrPointInBox(from.box, c2) || IntgOcrPointInBox(out.box, c1)) return false;
  const Point side1 = from.box[1] - from.box[0];
  const Point side2 = out.box[1] - out.box[0];
  // The first sides must point the same way, or the look back with 1 - direction would move
  // further away instead of returning. Moving the numbering by two corners turns the side round
  // and keeps the shape.
  if (int64_t{side1.x} * side2.x + int64_t{side1.y} * side2.y < 0) {
    std::rotate(out.box.begin(), out.box.begin() + 2, out.box.end());
  }
  const auto reach = [](const IntgOcrBoxRecord& r) {
    return std::clamp(r.longSide * 2 / 3, r.shortSide, 2 * r.shortSide);
  };
  // Sixteenths of a pixel, matched by the factor 256 = 16 * 16 on the squared distance. Two blobs
  // of 10 by 20 pixels reach 5120 * 2 / 3 = 3413, or 213 each, so their centres may lie 426 / 16 =
  // 26.6 pixels apart.
  const int64_t a = reach(from.record) / 16;
  const int64_t b = reach(out.record) / 16;
  const Point d = IntgOcrToWholePixels(c2) - IntgOcrToWholePixels(c1);
  int64_t limit = (a + b) * (a + b);
  if (loose) limit *= 2;
  return (int64_t{d.x} * d.x + int64_t{d.y} * d.y) * 256 <= limit;
}

// Keeps its contents between calls of IntgOcrProbeSeed, which returns after a find in one
// direction and later tries the other from this same blob. The neighbour and the look back have
// blobs of their own so that neither overwrites it.
Blob& FirstBlob() {
  static Blob blob;
  return blob;
}
Blob& NeighbourBlob() {
  static Blob blob;
  return blob;
}
Blob& BackBlob() {
  static Blob blob;
  return blob;
}

// The pair's geometry: one rectangle round both blobs gives the line direction and the character height.
bool SetUpCandidate(IntgOcrContext& ctx, const Blob& first, const Blob& second) {
  IntgOcrBox pair;
  IntgOcrBoxRecord record;
  const Point c1 = IntgOcrBoxCentre(first.box);
  const Point c2 = IntgOcrBoxCentre(second.box);
  const Point middle{(c1.x + c2.x) / 2, (c1.y + c2.y) / 2};
  if (!IntgOcrMinAreaRect(std::span(first.boundary).first(static_cast<size_t>(first.boundaryCount)),
                          std::span(second.boundary).first(static_cast<size_t>(second.boundaryCount)), false, middle,
                          pair, record)) {
    return false;
  }
  const IntgOcrVec spacing = IntgOcrToFloat(c2) - IntgOcrToFloat(c1);
  IntgOcrVec sideA = IntgOcrToFloat(pair[1]) - IntgOcrToFloat(pair[0]);
  IntgOcrVec sideB = IntgOcrToFloat(pair[2]) - IntgOcrToFloat(pair[1]);
  const auto alignment = [&spacing](IntgOcrVec v) {
    return std::fabs(IntgOcrDot(v, spacing)) / std::max(IntgOcrLength(v), 1e-6f);
  };
  // The pair's rectangle may be longer across the line than along it, as with two tall narrow
  // letters, so the sides are told apart by how well they follow the line between the centres.
  if (alignment(sideA) > alignment(sideB)) std::swap(sideA, sideB);
  // sideB runs along the line, sideA across it.
  IntgOcrVec direction = sideB * (1.0f / std::max(IntgOcrLength(sideB), 1e-6f));
  // The fitted sides have no fixed sense: the direction is turned to run from the first character
  // to the second, and the height is then brought to one fixed side of it.
  if (IntgOcrDot(direction, spacing) < 0) direction = direction * -1.0f;
  IntgOcrVec height = sideA;
  if (IntgOcrCross(direction, height) > 0) height = height * -1.0f;
  IntgOcrLineCandidate& cand = ctx.candidate;
  cand.boxes = {first.box, second.box};
  cand.centres = {IntgOcrToFloat(c1), IntgOcrToFloat(c2)};
  cand.direction = direction;
  cand.height = height;
  cand.spacing = spacing;
  cand.level = second.level;
  cand.levels = {first.level, second.level};
  cand.boundaryCount = {first.boundaryCount, second.boundaryCount};
  cand.boundary = {first.boundary, second.boundary};
  // Comes before the line box is stored, so a pair refused here does not block its place for later
  // seeds.
  if (ctx.templates->micrPass && !IntgOcrMicrReferencePoints(ctx)) return false;
  IntgOcrAddLineBox(ctx, pair);
  return true;
}

// The seed's contrast check; false when the seed is finished at once.
bool CheckSeed(IntgOcrContext& ctx) {
  const auto samples = ContrastSamples(ctx, ctx.seeds.spiral.seed);
  if (!samples || (*samples)[kHighSample] - (*samples)[kLowSample] < kSeedContrast) return false;
  // The level lies between the darkest sample and the 21st of 36: with 20 and 180 it is 100, or 20
  // + (240 >> 2) = 80 with the loose option.
  ctx.seeds.level = LevelFrom(ctx, (*samples)[0], ((*samples)[0] + (*samples)[kMidSample]) / 2);
  return true;
}

// Looks for a neighbour of the first blob beyond one of its long sides, confirmed by looking back.
bool PairInDirection(IntgOcrContext& ctx, int direction) {
  const Blob& first = FirstBlob();
  Blob& neighbour = NeighbourBlob();
  if (!FindNeighbour(ctx, first, neighbour, direction)) return false;
  // The neighbour already belongs to a line that was taken as a candidate, so reading from here
  // would repeat it.
  if (IntgOcrInLineBox(ctx, IntgOcrToWholePixels(IntgOcrBoxCentre(neighbour.box)))) return false;
  Blob& back = BackBlob();
  // A true pair is mutual: probing back from the neighbour must land on the first blob again,
  // within 5 pixels in x and in y.
  if (!FindNeighbour(ctx, neighbour, back, 1 - direction)) return false;
  const Point d = IntgOcrToWholePixels(IntgOcrBoxCentre(back.box)) - IntgOcrToWholePixels(IntgOcrBoxCentre(first.box));
  if (std::abs(d.x) >= kBackCheckPixels || std::abs(d.y) >= kBackCheckPixels) return false;
  // Walking forward continues beyond the neighbour, so the candidate's characters lie in line order.
  return direction == 0 ? SetUpCandidate(ctx, neighbour, first) : SetUpCandidate(ctx, first, neighbour);
}

}  // namespace

// Works through the probe points about one seed and can be resumed: it returns 1 with
// ctx.candidate set, and the next call goes on from the probe and phase kept in ctx.seeds. It
// returns 0 with the seed marked finished when no points are left.
int IntgOcrProbeSeed(IntgOcrContext& ctx) {
  IntgOcrSeedSearch& seeds = ctx.seeds;
  if (!seeds.seedChecked) {
    seeds.seedChecked = true;
    if (!CheckSeed(ctx)) {
      seeds.probe = kIntgOcrSeedFinished;
      return 0;
    }
  }
  while (seeds.probe < kProbes) {
    // In a later phase the first blob has been boxed already and one direction tried, so the call
    // goes straight on to what is left.
    if (seeds.phase == 0) {
      const Point p = seeds.spiral.seed + kProbeOffsets[static_cast<size_t>(seeds.probe)];
      const bool skip = InBoxes(std::span(ctx.seedBoxes).first(static_cast<size_t>(ctx.seedBoxCount)), p) ||
                        IntgOcrInLineBox(ctx, p) || InFoundRegion(ctx, p);
      Blob& first = FirstBlob();
      bool usable = !skip && BoxBlob(ctx, p, seeds.level, first);
      if (usable) {
        // Stored before the line test, so that other probe points of this seed on the same blob
        // are skipped even when the blob is refused.
        AddSeedBox(ctx, first.box);
        usable = !IntgOcrInLineBox(ctx, IntgOcrToWholePixels(IntgOcrBoxCentre(first.box)));
      }
      if (!usable) {
        ++seeds.probe;
        continue;
      }
    }
    while (seeds.phase < 2) {
      // Moves the phase on before the search, so that a call resumed after a find takes the other
      // direction instead of finding the same pair again.
      const int direction = seeds.phase++;
      if (PairInDirection(ctx, direction)) return 1;
    }
    seeds.phase = 0;
    ++seeds.probe;
  }
  seeds.probe = kIntgOcrSeedFinished;
  return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Seed spiral

namespace {

constexpr std::array<Point, 4> kSpiralSteps{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};

// At the finer steps, a point of a coarser grid was searched already.
bool VisitedCoarser(Point grid, int step) {
  if (step != 1 && step != 2) return false;
  // The grid counts units of 15 pixels. At step 2 the point (4, 8) was covered by step 4 and is
  // passed over while (4, 2) is probed; at step 1 (2, 6) is passed over too.
  if (grid.x % 4 == 0 && grid.y % 4 == 0) return true;
  return step == 1 && grid.x % 2 == 0 && grid.y % 2 == 0;
}

void AdvanceSpiral(IntgOcrContext& ctx) {
  IntgOcrSeedSearch& seeds = ctx.seeds;
  IntgOcrSpiral& spiral = seeds.spiral;
  const int m = seeds.stepMultiplier;
  do {
    const Point d = kSpiralSteps[static_cast<size_t>(spiral.turn & 3)];
    if (--spiral.legCountdown == 0) {
      ++spiral.turn;
      // The leg grows by one after every second turn: from a countdown of 1 the legs are 1, 1, 2,
      // 2, 3, 3 steps long.
      spiral.legCountdown = spiral.turn / 2 + 1;
    }
    spiral.seed += d * (m * kGridPixels);
    spiral.grid += d * m;
  } while (VisitedCoarser(spiral.grid, m));
  // A new seed starts with no probe done, its contrast unchecked and an empty list of seed boxes;
  // the line boxes stay, as they hold for the whole image.
  seeds.probe = 0;
  seeds.phase = 0;
  seeds.seedChecked = false;
  ctx.seedBoxCount = 0;
}

bool InStageArea(const IntgOcrContext& ctx) {
  const Point p = ctx.seeds.spiral.seed;
  const int stage = ctx.seeds.stage;
  // Stages 0, 1 and 3 search the inner window at 60, 30 and 15 pixels; stages 2 and 4 search the
  // whole image at 60 and 30.
  if (stage == 0 || stage == 1 || stage == 3) return ctx.seeds.inner.Contains(p);
  return InBounds(Image(), p);
}

void EndStage(IntgOcrContext& ctx) {
  IntgOcrSeedSearch& seeds = ctx.seeds;
  // The step multiplier of the stage that follows the one at the index: stage 0 searched with 4,
  // and stage 1 takes 2.
  constexpr std::array<int, 5> kNextStep{2, 4, 1, 2, 1};
  const int stage = seeds.stage;
  // The spiral is kept at the first point outside the inner window, so the later stage with the
  // same step goes on from there into the rest of the image.
  if (stage == 0 || stage == 1 || stage == 3) seeds.saved[static_cast<size_t>(stage)] = seeds.spiral;
  switch (stage) {
    case 1:
      seeds.spiral = seeds.saved[0];
      break;
    case 3:
      seeds.spiral = seeds.saved[1];
      break;
    case 4:
      seeds.spiral = seeds.saved[3];
      break;
    default:  // the finer grid starts again at the centre, which it does not probe again
      seeds.spiral = {.seed = seeds.centre, .turn = 0, .legCountdown = 2, .grid = {}};
      break;
  }
  seeds.stepMultiplier = kNextStep[static_cast<size_t>(stage)];
  const bool restarted = stage == 0 || stage == 2;
  // A restarted spiral stands on the centre, which is marked finished so that the search steps on
  // at once. A resumed one stands on a point that was reached but not yet probed, so it starts
  // there.
  seeds.probe = restarted ? kIntgOcrSeedFinished : 0;
  seeds.phase = 0;
  seeds.seedChecked = false;
  ctx.seedBoxCount = 0;
  if (IntgHostMayContinue() != kIntgHostStop) ++seeds.stage;
}

}  // namespace

// Returns 1 with a candidate, or 0 at the end of a stage, which ends the caller's loop for this
// pass. The next pass of the group then goes on with the next stage, as the state stays in
// ctx.seeds.
int IntgOcrNextCandidate(IntgOcrContext& ctx) {
  IntgOcrSeedSearch& seeds = ctx.seeds;
  if (seeds.stage > kLastStage) return 0;
  for (;;) {
    while (seeds.probe != kIntgOcrSeedFinished) {
      // Tested when the seed is still fresh: a seed inside a region already read is dropped before
      // its contrast is sampled.
      if (seeds.probe == 0 && seeds.phase == 0 && !seeds.seedChecked && InFoundRegion(ctx, seeds.spiral.seed)) {
        seeds.probe = kIntgOcrSeedFinished;
        break;
      }
      if (IntgOcrProbeSeed(ctx) != 0) return 1;
    }
    AdvanceSpiral(ctx);
    if (!InStageArea(ctx)) {
      EndStage(ctx);
      return 0;
    }
  }
}

}  // namespace kestro
