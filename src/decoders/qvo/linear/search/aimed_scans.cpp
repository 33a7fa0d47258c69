/*
 * Turns a point in the working image into decode attempts, along two paths. One path sums Sobel
 * gradients in a window to find the bar angle and the band the symbol fills, lays parallel lines
 * over that band, and ends with profiles averaged over neighbouring lines. The other takes
 * straight edge segments from a window copy, scans parallel lines along the direction they give,
 * and ends with level rows. Both work on the shared engine state, so a temporary change to its
 * image, linear mask or reread state has to be undone before control goes on. A status of 0 means
 * nothing was decoded, and an exhausted line budget ends a scan whatever the status.
 */
#include "decoders/qvo/linear/search/aimed_scans.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "decoders/qvo/api/group_stores.h"
#include "decoders/qvo/geometry/lines.h"
#include "decoders/qvo/imaging/maths.h"
#include "decoders/qvo/imaging/pixel_lanes.h"
#include "decoders/qvo/linear/context.h"

namespace kestro::qvo {

namespace {

// Whole degrees serve as array indices after adding 90, so -90 lands in bin 0 and 90 in bin 180.
constexpr int kAngles = 181;  // -90 .. 90
constexpr int kNarrowRange = 15, kWideRange = 35;
constexpr int kBinReach = 4;  // the sliding window of nine angle bins
// Compared with 11/16 of the mean gradient; below this the threshold becomes 0, which callers read
// as "no usable bars here".
constexpr int kLeastMeanMagnitude = 20;
constexpr int kStrongAngle = 15;  // degrees from the dominant one for the column extents
// In rows: how far a strong pixel may lie from the extent reached so far before it stops counting
// as part of the same symbol.
constexpr int kExtentGap = 6;
constexpr int kEdgeNoise = 5;
constexpr int kEngineModelSharpened = 19;

// Row-major over the window. The outermost rows and columns stay 0, because a Sobel component
// needs all eight neighbours. An angle is meaningful only where the magnitude has been checked
// first: outside the middle rows, weak pixels keep angle 0. Magnitudes are squared, so thresholds
// compared with them must be squared too.
struct Gradients {
  int width = 0, height = 0;
  std::vector<int16_t> angles;
  std::vector<uint32_t> magnitudes;
  int At(int x, int y) const { return y * width + x; }
};

// The Sobel components of one row of a window, from the rows above, at and below it, at columns 1 .. width - 2.
// Eight columns go at a time in 16-bit lanes (each component lies within +-1020), the rest one by one.
void SobelRow(const uint8_t* up, const uint8_t* at, const uint8_t* down, int width, int16_t* gx, int16_t* gy) {
  using namespace pixel_lanes;
  int x = 1;
  // The bound keeps the load at x + 1 within the row. With eight lanes and a width of 101, twelve
  // rounds cover columns 1 to 96, and the loop below finishes 97 to 99.
  for (; x + kPixelLanes <= width - 1; x += kPixelLanes) {
    const PixelLanes upLeft = LoadPixels(up + x - 1), upRight = LoadPixels(up + x + 1);
    const PixelLanes downLeft = LoadPixels(down + x - 1), downRight = LoadPixels(down + x + 1);
    // Each lane needs a sign and values up to 1020, so eight-bit lanes would not do. The results
    // go out through memcpy, which puts no alignment demand on gx + x.
    const PixelLanes across =
        (upRight - upLeft) + 2 * (LoadPixels(at + x + 1) - LoadPixels(at + x - 1)) + (downRight - downLeft);
    const PixelLanes along =
        (downLeft - upLeft) + 2 * (LoadPixels(down + x) - LoadPixels(up + x)) + (downRight - upRight);
    std::memcpy(gx + x, &across, sizeof across);
    std::memcpy(gy + x, &along, sizeof along);
  }
  for (; x < width - 1; ++x) {
    gx[x] = int16_t((up[x + 1] - up[x - 1]) + 2 * (at[x + 1] - at[x - 1]) + (down[x + 1] - down[x - 1]));
    gy[x] = int16_t((down[x - 1] - up[x - 1]) + 2 * (down[x] - up[x]) + (down[x + 1] - up[x + 1]));
  }
}

// Sobel gradients of the window; the dominant angle and the threshold of strong gradients (squared).
int GradientDirection(const QvoImageContext& image, const QvoWindow& w, Gradients& g, int range, bool narrow,
                      uint32_t& threshold) {
  // Both arrays are refilled with zeros on each call, so pixels that are skipped later read as
  // weak.
  g.width = w.Width();
  g.height = w.Height();
  g.angles.assign(size_t(g.width) * size_t(g.height), 0);
  g.magnitudes.assign(size_t(g.width) * size_t(g.height), 0);
  const QvoRowRange middle = QvoMiddleWindow(g.height);
  std::array<uint64_t, kAngles> sums{};
  std::array<uint32_t, kAngles> counts{};
  std::vector<int16_t> rowGx(size_t(g.width)), rowGy(size_t(g.width));  // the components of one row
  // The rows of the middle give the histogram and so the threshold. The others serve only the band's extents,
  // which read an angle only where the magnitude passes the threshold: they come after it, and only there.
  const auto gradientRow = [&](int y, bool inMiddle, uint32_t strongFrom) {
    // The rows above, at and below y, each at the window column x.
    const uint8_t* up = &image.workPixels[size_t(w.y0 + y - 1) * image.workWidth + size_t(w.x0)];
    const uint8_t* at = up + image.workWidth;
    const uint8_t* down = at + image.workWidth;
    uint32_t* magnitudes = &g.magnitudes[size_t(g.At(0, y))];
    int16_t* angles = &g.angles[size_t(g.At(0, y))];
    SobelRow(up, at, down, g.width, rowGx.data(), rowGy.data());
    for (int x = 1; x < g.width - 1; ++x) {
      const int gx = rowGx[x], gy = rowGy[x];
      // At most 2 * 1020 * 1020 = 2080800, which fits an int. The value stays squared, and a root
      // is taken just for the histogram.
      const uint32_t m = uint32_t(gx * gx + gy * gy);
      magnitudes[x] = m;
      if (!inMiddle) {
        if (m > strongFrom) angles[x] = int16_t(ImgSlopeAngleDeg(gy, gx));
        continue;
      }
      const int angle = ImgSlopeAngleDeg(gy, gx);
      angles[x] = int16_t(angle);
      // Bins add up gradient strength rather than pixel counts, so a few sharp bar edges outweigh
      // many faint noise pixels. The separate count is needed afterwards for the mean strength.
      sums[size_t(angle + 90)] += ImgIntSqrt(m);
      ++counts[size_t(angle + 90)];
    }
  };
  for (int y = std::max(middle.low, 1); y < std::min(middle.high, g.height - 1); ++y) gradientRow(y, true, 0);
  int dominant = 0;
  uint64_t best = 0;
  uint64_t bestSum = 0;
  uint32_t bestCount = 0;
  // Scores each candidate angle by the nine bins around it, so bars whose edges spread over a few
  // degrees still form one peak. On equal sums the strict comparison keeps the first, most
  // negative angle.
  for (int centre = -range; centre <= range; ++centre) {
    uint64_t sum = 0;
    uint32_t count = 0;
    for (int k = -kBinReach; k <= kBinReach; ++k) {
      const int bin = std::clamp(centre + k, -90, 90) + 90;
      sum += sums[size_t(bin)];
      count += counts[size_t(bin)];
    }
    if (sum > best || centre == -range) {
      if (sum > best || centre == -range) best = sum, dominant = centre, bestSum = sum, bestCount = count;
    }
  }
  // The mean strength covers just the winning nine bins, rounded to nearest; the count guards the
  // division when they are empty.
  const uint32_t mean = bestCount ? uint32_t((bestSum + bestCount / 2) / bestCount) : 0;
  // Takes 11/16 of the mean, rounded. A mean of 100 gives 69 and a squared threshold of 4761; a
  // mean of 28 gives 19, which is below the least value and becomes 0; 29 gives 20 and is kept.
  uint32_t t = (11 * mean + 8) >> 4;
  if (t < kLeastMeanMagnitude) t = 0;
  threshold = t * t;
  // Without strong gradients there are no extents to find.
  if (!narrow && threshold != 0)
    for (int y = 1; y < g.height - 1; ++y)
      if (y < middle.low || y >= middle.high) gradientRow(y, false, threshold);
  return dominant;
}

// Averages the positions of strong pixels within two degrees of the angle. The dominant angle
// comes from a window of nine bins, so its own near neighbours can be empty; then no pixel
// qualifies and a default point is returned.
QvoPoint GradientCentroid(const Gradients& g, int row0, int row1, int angle, uint32_t threshold) {
  int64_t sx = 0, sy = 0, n = 0;
  for (int y = std::max(row0, 0); y < std::min(row1, g.height); ++y)
    for (int x = 1; x < g.width - 1; ++x) {
      const size_t at = size_t(g.At(x, y));
      if (g.magnitudes[at] > threshold && std::abs(g.angles[at] - angle) <= 2) sx += x, sy += y, ++n;
    }
  if (n == 0) return {};
  return {int32_t((sx + n / 2) / n), int32_t((sy + n / 2) / n)};
}

// A failed fit still carries a usable row, 20 rows from the centre row, and the caller uses it for
// the band's reach. The angle means something only when found is true.
struct BandEdge {
  bool found = false;
  int angle = 180;
  int row = 0;
};

// A band edge fitted through boundary points, dropping the two farthest points while the fit is loose.
BandEdge FitBandEdge(std::vector<QvoPoint> points, int cx, int range, int height, bool upper, int centreRow) {
  BandEdge edge;
  edge.row = upper ? centreRow - 20 : centreRow + 20;
  if (points.size() < 3) return edge;
  const size_t f = points.size();
  // Used here as y = (a * x + b) / 2048, unless xOverY is set; then the line is too steep for this
  // form and the edge is given up.
  QvoFittedLine fit = QvoFitLine32(points);
  const auto distance = [&](QvoPoint p) {
    // Perpendicular distance to a * x - 2048 * y + b = 0; 1 << 22 is 2048 squared.
    const double d = (double(fit.a) * p.x - 2048.0 * p.y + fit.b) / std::sqrt(double(fit.a) * fit.a + (1 << 22));
    return std::abs(d);
  };
  // Trimming stops once too few of the original f points are left, so a line cannot be forced onto
  // a small remnant. With f = 24 the count goes 24, 22, 20, 18, 16, 14 and ends there, since 14 *
  // 12 = 168 no longer exceeds 174.
  while (points.size() > 9 && points.size() * 12 > 7 * f + 6 && !fit.xOverY) {
    std::vector<double> d;
    for (const QvoPoint p : points) d.push_back(distance(p));
    if (*std::max_element(d.begin(), d.end()) < kEdgeNoise) break;
    // Both points are chosen by the distances to the same fit; refitting comes after the pair.
    // Points and distances must be erased together to keep their indices matched.
    for (int drop = 0; drop < 2; ++drop) {
      const auto worst = std::max_element(d.begin(), d.end()) - d.begin();
      points.erase(points.begin() + worst);
      d.erase(d.begin() + worst);
    }
    fit = QvoFitLine32(points);
  }
  if (fit.xOverY) return edge;
  // After trimming, a single point more than 4 pixels off still rejects the edge, which leaves the
  // default row in place.
  for (const QvoPoint p : points)
    if (distance(p) > 4) return edge;
  const int angle = ImgSlopeAngleDeg(fit.a, 2048);
  if (angle < -range || angle > range) return edge;
  // The edge's row at the centre column, with 1024 added to round. For a = 205, b = 20480 and cx =
  // 50 this is 31754 >> 11 = 15.
  const int row = (cx * fit.a + fit.b + 1024) >> 11;
  // A nearly level edge within the outermost rows follows the window's border, so it is not taken
  // as the end of the symbol.
  if (std::abs(angle) <= 2 && ((upper && row < 5) || (!upper && row > height - 1 - 6))) return edge;
  edge.found = true;
  edge.angle = angle;
  edge.row = row;
  return edge;
}

// Needs a nonzero threshold from GradientDirection. The narrow form takes a fixed reach and never
// looks at rows outside the middle, which matters because their gradients were not computed.
QvoBand EstimateBand(const Gradients& g, int dominant, uint32_t threshold, int range, bool narrow) {
  QvoBand band;
  band.gradientAngle = dominant;
  const QvoRowRange middle = QvoMiddleWindow(g.height);
  band.centre = GradientCentroid(g, middle.low, middle.high, dominant, threshold);
  band.direction = dominant;
  if (narrow) {
    const int h = g.height;
    // Reaches 48 rows each way, or one less than half the height in low windows: a height of 81
    // gives -39 to 39.
    band.lower = h / 2 < 50 ? 1 - h / 2 : -48;
    band.upper = h / 2 < 50 ? h / 2 - 1 : 48;
    return band;
  }
  const int cy = band.centre.y;
  // Every column starts at the centre row, so a column still holding cy afterwards saw no strong
  // pixel it could connect to.
  std::vector<int> up(size_t(g.width), cy), down(size_t(g.width), cy);
  const auto strong = [&](int x, int y) {
    const size_t at = size_t(g.At(x, y));
    return g.magnitudes[at] > threshold && std::abs(g.angles[at] - dominant) <= kStrongAngle;
  };
  // Walks outward one row at a time, so an extent can bridge small gaps but not jump to a separate
  // pattern. From a centre row of 100, a strong pixel at row 95 is accepted, while one at row 94
  // with nothing between is not. Neighbouring columns count as links too, which lets a tilted edge
  // be followed.
  const auto grow = [&](std::vector<int>& extent, int step) {
    for (int y = cy + step; y >= 1 && y < g.height - 1; y += step)
      for (int x = 1; x < g.width - 1; ++x) {
        const bool far = std::abs(extent[size_t(x)] - y) >= kExtentGap &&
                         std::abs(extent[size_t(x - 1)] - y) >= kExtentGap &&
                         std::abs(extent[size_t(x + 1)] - y) >= kExtentGap;
        if (strong(x, y) && !far) extent[size_t(x)] = y;
      }
  };
  grow(up, -1);
  grow(down, +1);
  std::vector<QvoPoint> upperPoints, lowerPoints;
  for (int x = 1; x < g.width - 1; ++x) {
    const int u = up[size_t(x)], d = down[size_t(x)];
    // Keeps the columns that reach at least as far as both neighbours. Columns that stopped short,
    // for instance in a space between bars, would pull the fitted edge inward.
    if (u != cy && u <= up[size_t(x - 1)] && u <= up[size_t(x + 1)]) upperPoints.push_back({x, u});
    if (d != cy && d >= down[size_t(x - 1)] && d >= down[size_t(x + 1)]) lowerPoints.push_back({x, d});
  }
  const BandEdge top = FitBandEdge(upperPoints, band.centre.x, range, g.height, true, cy);
  const BandEdge bottom = FitBandEdge(lowerPoints, band.centre.x, range, g.height, false, cy);
  // With both edges, their mean angle replaces the dominant one and the centre row moves midway
  // between them. With one edge just the direction changes, and with none the gradient estimate
  // stands.
  if (top.found && bottom.found) {
    band.direction = (top.angle + bottom.angle + 1) >> 1;
    band.centre.y = (top.row + bottom.row) / 2;
  } else if (top.found) {
    band.direction = top.angle;
  } else if (bottom.found) {
    band.direction = bottom.angle;
  }
  // Offsets are taken from the centre row after it may have moved, and reach at least 20 rows each
  // way. Edges at rows 40 and 120 give centre 80 and -40 to 40; with just the upper one at 40 and
  // a centre of 100, the band is -60 to 20.
  band.lower = std::min(top.row - band.centre.y, -20);
  band.upper = std::max(bottom.row - band.centre.y, 20);
  return band;
}

// A decode that read a symbol the reread stage holds back until another line reads it the same: the stage counted
// the read (its counter moved) and waits.
bool AwaitsConfirmation(const QvoEngine& engine, uint16_t counterBefore) {
  const uint16_t counter = engine.reread.live.counter;
  // The waiting bit alone is not enough: it may still be set from an earlier line, so the counter
  // must also have changed during this decode.
  return engine.result.kind == QvoResultKind::None && (counter & reread_counter::kWaiting) && counter != counterBefore;
}

// When true, scans stay centred on the caller's point; otherwise the estimated centre of the bars
// replaces it. The estimated direction is used in both cases.
bool ScanPatternSelectsPoint(const QvoEngine& engine) {
  return StoreByte(engine.protocol, qvo_group::kReread, reread_store::kAimSelection) != 0 &&
         StoreByte(engine.protocol, qvo_group::kDecodeCore, decode_core::kAimScanMode) != 1;
}

// A line through p with the slope of `degrees`, cut to the image; false when an end would leave it.
bool LineAcross(const QvoImageContext& image, QvoPoint p, int degrees, std::array<int32_t, 4>& line) {
  const double slope = ImgTanDeg(degrees);
  const int w = image.workWidth, h = image.workHeight;
  const int yLeft = int(std::lround(p.y - slope * p.x));
  const int yRight = int(std::lround(p.y + slope * (w - 1 - p.x)));
  QvoPoint a{0, yLeft}, b{w - 1, yRight};
  // An end above or below the image slides along the line to the border row. With p = (100, 20)
  // and slope 0.5 the left end would be at row -30, so it becomes (60, 0). A level line has no
  // such crossing, hence the test before the division.
  if (a.y < 0 || a.y >= h) {
    const int y = a.y < 0 ? 0 : h - 1;
    a = {slope == 0 ? 0 : int(std::lround(p.x + (y - p.y) / slope)), y};
  }
  if (b.y < 0 || b.y >= h) {
    const int y = b.y < 0 ? 0 : h - 1;
    b = {slope == 0 ? w - 1 : int(std::lround(p.x + (y - p.y) / slope)), y};
  }
  // A crossing outside the columns means the line misses the image on that side.
  if (a.x < 0 || a.x >= w || b.x < 0 || b.x >= w) return false;
  line = {a.x, a.y, b.x, b.y};
  return true;
}

// Parallel lines at offsets 0, -s, +s, -2s ... within half the band; the first nonzero status.
int ScanParallel(QvoEngine& engine, QvoPoint base, int direction, int half, int spacing, int margin) {
  // The guide and the retry word live for the whole set of parallel lines, so what one line leaves
  // in them is there for the next. QvoScanAimRows, in contrast, starts both afresh for each row.
  QvoLineGuide guide;
  uint32_t retried = 0;
  // Works from the middle outward, where a hit is likeliest. With half 48, margin 4 and spacing 5,
  // k runs from 0 to 40, which makes 17 lines at most.
  for (int k = 0; k < half - margin; k += spacing) {
    for (const int offset : {-k, k}) {
      if (k == 0 && offset != 0) continue;
      std::array<int32_t, 4> line{};
      if (!LineAcross(engine.image, {base.x, base.y + offset}, direction, line)) continue;
      QvoPoll(engine);
      int status = QvoScanLineSegment(engine, line[0], line[1], line[2], line[3], 0, &guide, nullptr, false);
      status = QvoFollowUpLineDecode(engine, status, line[0], line[1], line[2], line[3], &retried, &guide);
      // Negative statuses end the scan here too. An exhausted budget can return 0, so callers must
      // test budgetExhausted themselves before trying anything further.
      if (status != 0 || engine.lineScan.budgetExhausted) return status;
      // Both offsets are 0 in the first round; without this the middle line would be scanned
      // twice.
      if (k == 0) break;
    }
  }
  return 0;
}

}  // namespace

// A half-open range: up to 100 rows around the middle, never the first or last row. For n = 201 it
// is 50 to 150, for n = 60 it is 1 to 59.
QvoRowRange QvoMiddleWindow(int n) {
  constexpr int kMiddleRows = 100;
  if (n < kMiddleRows + 2) return {1, n - 1};
  return {(n - kMiddleRows) / 2, (n - kMiddleRows) / 2 + kMiddleRows};
}

// Stretches the samples in place to 0..4095, rounding to nearest. With values from 100 to 300, a
// sample of 200 becomes 409600 / 200 = 2048. A flat profile has no contrast to stretch and is left
// unchanged.
void QvoNormalizeProfile12(std::span<uint32_t> samples) {
  if (samples.empty()) return;
  const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
  // Copied out of the iterators before the loop, which overwrites the very elements they point to.
  const uint32_t least = *low, range = *high - *low;
  if (range == 0) return;
  constexpr uint32_t kTop = 4095;
  for (uint32_t& s : samples) s = uint32_t((uint64_t(s - least) * kTop + range / 2) / range);
}

bool QvoPointWithinSpan(const QvoEngine& engine, QvoPoint a, QvoPoint b, QvoPoint p) {
  // The tolerance widens the span by a share of the image the lines are laid in.
  const int percent = StoreByte(engine.protocol, qvo_group::kReread, reread_store::kTolerancePercent);
  const int margin = engine.image.workWidth * percent / 100;
  // With a width of 640 and 10 percent the margin is 64, so a span of 100 to 200 accepts x from 69
  // to 231.
  const int low = std::min(a.x, b.x) - margin / 2, high = std::max(a.x, b.x) + margin / 2;
  return p.x > low && p.x < high;
}

void QvoSetLinearAim(QvoEngine& engine, int x, int y) { engine.lineScan.scanCentre = {x, y}; }

QvoBand QvoEstimateBarDirection(const QvoImageContext& image, const QvoWindow& window, bool narrow) {
  Gradients g;
  uint32_t threshold = 0;
  const int range = narrow ? kNarrowRange : kWideRange;
  const int dominant = GradientDirection(image, window, g, range, narrow, threshold);
  // No strong gradients: the band falls back to the middle of the window and its default or fixed
  // reach, and the narrow form also falls back to level lines.
  if (threshold == 0) {
    QvoBand band;
    band.gradientAngle = dominant;
    band.centre = {window.Width() / 2, window.Height() / 2};
    band.direction = dominant;
    if (narrow) {
      const int h = g.height;
      band.lower = h / 2 < 50 ? 1 - h / 2 : -48;
      band.upper = h / 2 < 50 ? h / 2 - 1 : 48;
      band.direction = 0;
    }
    return band;
  }
  return EstimateBand(g, dominant, threshold, range, narrow);
}

// Runs the parallel lines first and turns to the averaged profiles only when they return 0 with
// budget left. Returns 0 at once without pixels or when the image is too small.
int QvoScanAroundPoint(QvoEngine& engine, int x, int y, bool narrow, std::span<uint8_t> /*work*/) {
  const QvoImageContext& image = engine.image;
  if (!image.workPixels || image.workWidth < 3 || image.workHeight < 3) return 0;
  constexpr int kHalfWidth = 50, kHalfHeight = 100;
  // At most 101 by 201 pixels, cut to the image. A point far enough outside leaves fewer than
  // three columns or rows, too few for a gradient, and ends the call with 0.
  const QvoWindow window{std::max(x - kHalfWidth, 0), std::max(y - kHalfHeight, 0),
                         std::min(x + kHalfWidth, image.workWidth - 1),
                         std::min(y + kHalfHeight, image.workHeight - 1)};
  if (window.Width() < 3 || window.Height() < 3) return 0;
  QvoBand band = QvoEstimateBarDirection(image, window, narrow);
  QvoPoint centre{x, y};
  if (!ScanPatternSelectsPoint(engine)) {
    centre = {window.x0 + band.centre.x, window.y0 + band.centre.y};
  } else {
    band.lower = -20;
    band.upper = 20;
  }
  // An uneven band is scanned about its own middle. For -60 to 20 the base moves up 20 rows and
  // half is 40. The averaged decode below still uses the centre itself.
  const QvoPoint base{centre.x, centre.y + ((band.lower + band.upper + 1) >> 1)};
  const int half = (band.upper - band.lower + 1) >> 1;
  constexpr int kCloseHalf = 12, kLinesPerHalf = 8, kEdgeMargin = 4;
  // Small bands are scanned row by row. Larger ones spread about eight steps over each half: 48
  // gives (48 - 4) >> 3 = 5 rows.
  const int spacing = half < kCloseHalf ? 1 : std::max((half - kEdgeMargin) >> 3, 1);
  (void)kLinesPerHalf;
  const int status = ScanParallel(engine, base, band.direction, half, spacing, kEdgeMargin);
  if (status != 0 || engine.lineScan.budgetExhausted) return status;
  constexpr int kNarrowOffset = 8;
  return QvoDecodeAngledBand(engine, centre.x, centre.y, band.direction, band.gradientAngle,
                             narrow ? kNarrowOffset : half / 2);
}

namespace {

// Adds the bilinear samples of the line k cross steps from ref to the band's sums, from t0 on along u. The clipping
// of the caller keeps every sample and its three neighbours inside the image. The weights have 11 fraction bits, so
// the weighted sum of four grey levels stays below 2^30 and is formed row by row in 32 bits.
void AccumulateBilinearLine(const QvoImageContext& image, QvoPoint ref, QvoPoint u, QvoPoint w, int k, int t0,
                            std::span<uint32_t> sums) {
  constexpr uint32_t kOne = 2048, kFraction = kOne - 1;
  const uint8_t* pixels = image.workPixels;
  const size_t stride = image.workWidth;
  // Positions are pixels times 2048, in 64 bits because a step times an index is added to them.
  // One step of k moves about one pixel along w.
  int64_t fx = (int64_t(ref.x) << 11) + int64_t(w.x) * k + int64_t(u.x) * t0;
  int64_t fy = (int64_t(ref.y) << 11) + int64_t(w.y) * k + int64_t(u.y) * t0;
  for (uint32_t& sum : sums) {
    const uint8_t* p = pixels + size_t(fy >> 11) * stride + size_t(fx >> 11);
    // The low 11 bits are the way to the next pixel: a fraction of 512 weighs the left pixel 1536
    // and the right one 512, a mix of 3/4 and 1/4.
    const uint32_t ax = uint32_t(fx) & kFraction, ay = uint32_t(fy) & kFraction;
    const uint32_t top = p[0] * (kOne - ax) + p[1] * ax;
    const uint32_t bottom = p[stride] * (kOne - ax) + p[stride + 1] * ax;
    // The two weights multiply to 2^22, so the shift brings each sample back to 0..255, rounded.
    // Fifteen lines therefore add up to at most 3825.
    sum += (top * (kOne - ay) + bottom * ay + (1u << 21)) >> 22;
    fx += u.x;
    fy += u.y;
  }
}

}  // namespace

// Tries up to three bands, each averaged once and then decoded through three filters with two edge
// methods: 18 decodes at most. The first nonzero status ends the search, negative ones included.
int QvoDecodeAngledBand(QvoEngine& engine, int cx, int cy, int a, int b, int d) {
  const QvoImageContext& image = engine.image;
  const int width = image.workWidth, height = image.workHeight;
  // Unit steps along the line and across it, 2048 one pixel.
  const QvoPoint u{ImgCosDeg(a) * 2048 / 1000, ImgCosDeg(a - 90) * 2048 / 1000};
  // Perpendicular to b, not to a. With b the gradient angle, the lines are stacked along the bars
  // even when the scan direction differs from it, so averaging removes noise without blurring the
  // bars.
  const QvoPoint w{-ImgCosDeg(b - 90) * 2048 / 1000, ImgCosDeg(b) * 2048 / 1000};
  constexpr int kLines = 7;
  // The reread state before and after the first read of a symbol that waits for a second agreeing line. Every later
  // decode of these profiles starts from the state before it, so that reading the same pixels again cannot confirm
  // the read; one read of it is left when the band ends.
  std::optional<QvoRereadSnapshot> beforeWaiting, afterWaiting;
  // Every return after a decode must pass through here. Without a positive status, the one pending
  // read is put back, so a later line can still confirm it.
  const auto leave = [&](int status) {
    if (status <= 0 && afterWaiting) engine.reread.live = *afterWaiting;
    return status;
  };
  for (const int offset : {0, -d, d}) {
    const QvoPoint ref{cx + ((w.x * offset) >> 11), cy + ((w.y * offset) >> 11)};
    // The range of t along u for which all fifteen lines stay inside.
    const int rowLow = u.y == 0 ? 8 : 1, rowHigh = u.y == 0 ? height - 10 : height - 3;
    // Starts wide open, and each of the fifteen lines narrows it from both axes, so one range of t
    // fits them all.
    double tLow = -1e9, tHigh = 1e9;
    bool empty = false;
    for (int k = -kLines; k <= kLines; ++k) {
      const double px = ref.x + double(w.x) * k / 2048, py = ref.y + double(w.y) * k / 2048;
      const auto limit = [&](double p, double step, double lo, double hi) {
        // Without movement along this axis the line is either inside for every t or for none.
        if (step == 0) {
          if (p < lo || p > hi) empty = true;
          return;
        }
        // Solves p + t * step for both limits and rounds inward to whole steps. With p = 50, step
        // 1 and limits 1 to 637, t runs from -49 to 587. The steps can be negative, hence the
        // swap.
        double t0 = (lo - p) / step, t1 = (hi - p) / step;
        if (t0 > t1) std::swap(t0, t1);
        tLow = std::max(tLow, std::ceil(t0));
        tHigh = std::min(tHigh, std::floor(t1));
      };
      limit(px, u.x / 2048.0, 1, width - 3);
      limit(py, u.y / 2048.0, rowLow, rowHigh);
    }
    if (empty || tHigh <= tLow) continue;
    // Both limits are whole numbers with tHigh above tLow, so the range holds at least two
    // samples. Beyond kQvoMaxGreySamples the far end is cut off.
    const int t0 = int(tLow), n = std::min(int(tHigh - tLow) + 1, kQvoMaxGreySamples);
    std::vector<uint32_t> sums(static_cast<size_t>(n), 0u);
    for (int k = -kLines; k <= kLines; ++k) AccumulateBilinearLine(image, ref, u, w, k, t0, sums);
    QvoNormalizeProfile12(sums);
    std::vector<uint8_t> profile(static_cast<size_t>(n), uint8_t{0});
    // Image positions of the first and last sample on the middle line; decoded sample indices are
    // mapped back between them.
    const QvoPoint first{ref.x + int((int64_t(u.x) * t0) >> 11), ref.y + int((int64_t(u.y) * t0) >> 11)};
    const QvoPoint last{ref.x + int((int64_t(u.x) * (t0 + n - 1)) >> 11),
                        ref.y + int((int64_t(u.y) * (t0 + n - 1)) >> 11)};
    // Filter 0 is the plain profile, 1 sharpens and 2 smooths, each scaling 12 bits down to 8. A
    // sample of 2048 between neighbours of 1024 becomes 128, 192 and 96. The first and last
    // samples lack a neighbour and keep the plain value.
    for (int filter = 0; filter < 3; ++filter) {
      for (int i = 0; i < n; ++i) {
        const int s = int(sums[size_t(i)]);
        int v = s >> 4;
        if (i > 0 && i + 1 < n) {
          const int before = int(sums[size_t(i) - 1]), after = int(sums[size_t(i) + 1]);
          if (filter == 1) v = (4 * s - before - after + 16) >> 5;
          if (filter == 2) v = (before + 2 * s + after + 2) >> 6;
        }
        // Sharpening can overshoot both ways: a 0 between two samples of 4095 comes out negative
        // and would wrap without the clamp.
        profile[size_t(i)] = uint8_t(std::clamp(v, 0, 255));
      }
      if (filter == 2 && engine.api.engineModel == kEngineModelSharpened) {
        // The centre tap plus twice the five side taps is 368 - 240 = 128, and 128 / 2048 is 1/16,
        // so flat areas keep the same scale as the other filters. The five samples at either end
        // keep their smoothed values.
        constexpr std::array<int, 6> kTaps = {368, 18, -101, 17, -25, -29};
        for (int i = 5; i + 5 < n; ++i) {
          int64_t acc = int64_t(kTaps[0]) * sums[size_t(i)];
          for (int k = 1; k <= 5; ++k) acc += int64_t(kTaps[size_t(k)]) * (sums[size_t(i - k)] + sums[size_t(i + k)]);
          profile[size_t(i)] = uint8_t(std::clamp<int64_t>(acc >> 11, 0, 255));
        }
      }
      for (int method = 0; method < 2; ++method) {
        // Reset for the first decode alone; the second goes on from the counter the first one
        // leaves, so the two must run in this order.
        if (method == 0) engine.lineMethod.edgeMethodCounter = -1;
        QvoLineGeometry& geometry = engine.lineGeometry;
        // Written anew before each decode, since the previous attempt worked on the same engine
        // state. sampleCount holds the last index, n - 1, not the number of samples.
        geometry.segment = {first.x, first.y, last.x, last.y};
        geometry.sampleCount = n - 1;
        geometry.decodeFound = 0;
        engine.elements.decodedStart = engine.elements.decodedEnd = {};
        // Takes the PDF417 and MicroPDF row bits out for this decode. All bits are set again right
        // after it, before any return, so later line scans do not inherit the reduced mask.
        QvoSetLinearMask(engine, QvoLinearEnabledMask(engine) & ~(linear_bit::kPdf417Rows | linear_bit::kMicroPdfRows));
        QvoSegmentDecodeRecord record;
        record.result = &engine.result;
        uint32_t postalRun = 0;
        QvoPoll(engine);
        if (beforeWaiting) engine.reread.live = *beforeWaiting;
        const QvoRereadSnapshot before = engine.reread.live;
        int status = QvoDecodeProfile(engine, profile, &record, 0, postalRun);
        QvoSetLinearMask(engine, linear_bit::kAll);
        constexpr int kPartContinues = -254;
        // Treated as no result, so that the remaining filters, methods and offsets are still
        // tried.
        if (status == kPartContinues) status = 0;
        if (status == 0 && !afterWaiting && AwaitsConfirmation(engine, before.counter)) {
          beforeWaiting = before;
          afterWaiting = engine.reread.live;
        }
        if (status != 0) {
          const int m = n - 1;
          // Maps a sample index to the image by its share of the way from first to last, adding m
          // / 2 to round.
          const auto at = [&](int i) {
            return QvoPoint{first.x + ((last.x - first.x) * i + m / 2) / m,
                            first.y + ((last.y - first.y) * i + m / 2) / m};
          };
          // Positions are reported only when both indices lie strictly past the first sample and
          // inside the profile; otherwise the decoded ends stay cleared and the corners are left
          // alone.
          if (record.startIndex > 0 && record.startIndex < n && record.endIndex > 0 && record.endIndex < n && m > 0) {
            const QvoPoint p = at(record.startIndex), q = at(record.endIndex);
            engine.elements.decodedStart = p;
            engine.elements.decodedEnd = q;
            engine.result.geometry.corners[0] = {uint16_t(std::max(p.x, 0)), uint16_t(std::max(p.y, 0))};
            engine.result.geometry.corners[1] = {uint16_t(std::max(q.x, 0)), uint16_t(std::max(q.y, 0))};
          }
          return leave(status);
        }
      }
    }
  }
  return leave(0);
}

// Scans up to three full-width rows and stops early only on a positive status or a spent budget. A
// negative status is passed over for the next row; the status of the last row scanned is what
// remains, or 0 if no row lies in the image.
int QvoScanAimRows(QvoEngine& engine, QvoPoint centre) {
  const int width = engine.image.workWidth, height = engine.image.workHeight;
  int status = 0;
  for (const int row : {centre.y, centre.y + 2, centre.y - 2}) {
    if (row < 0 || row >= height) continue;
    uint32_t retried = 0;
    QvoLineGuide guide;
    QvoPoll(engine);
    status = QvoScanLineSegment(engine, 0, row, width - 1, row, 0, &guide, nullptr, true);
    status = QvoFollowUpLineDecode(engine, status, 0, row, width - 1, row, &retried, &guide);
    if (status > 0 || engine.lineScan.budgetExhausted) return status;
  }
  return status;
}

namespace {

// Direction 0 also stands for an exactly level estimate. The caller then skips the tilted lines
// and goes straight to the level rows, still around the centre found here.
struct AimDirection {
  int direction = 0;  // 0: none
  QvoPoint centre;    // in the window
  int bandHeight = 0;
};

// The direction across the bars from the straight edges of the window: their mid-points on the left and on the right.
AimDirection EstimateAimDirection(QvoEngine& engine, const QvoWindow& w, std::span<uint8_t> copy) {
  AimDirection out;
  QvoImageContext& image = engine.image;
  out.bandHeight = w.Height();
  const size_t bytes = size_t(w.Width()) * size_t(w.Height());
  std::vector<uint8_t> own;
  // The caller's buffer is used if it can hold the window; otherwise own provides the space and
  // must live as long as copy points into it.
  if (copy.size() < bytes) {
    own.resize(bytes);
    copy = own;
  }
  for (int y = 0; y < w.Height(); ++y)
    std::copy_n(&image.workPixels[size_t(w.y0 + y) * image.workWidth + size_t(w.x0)], w.Width(),
                &copy[size_t(y) * size_t(w.Width())]);
  // The edge map is built from engine.image, so the copy takes its place for that one call and
  // segments come out in window coordinates. The context must be restored before any return, since
  // copy may point into a local vector.
  const QvoImageContext saved = image;
  image.workPixels = copy.data();
  image.workWidth = uint16_t(w.Width());
  image.workHeight = uint16_t(w.Height());
  image.scaleMode = QvoScaleMode::Copy;
  image.scaleFactor = 1;
  image.cropOffset = {w.x0, w.y0};
  constexpr int kEdgeMode = 2, kGradient = 6, kLength = 8;
  const uint32_t count = std::min<uint32_t>(QvoBuildEdgeMap(engine, kEdgeMode, kGradient, kLength), kQvoMaxSegments);
  image = saved;
  image.cropOffset = {};
  if (count <= 1) return out;
  const auto& segments = engine.work.segments.segments;
  constexpr int kLowAngle = 31, kHighAngle = 149, kNear = 14;
  std::array<int, 180> histogram{};
  for (uint32_t i = 0; i < count; ++i) {
    const QvoEdgeSegment& s = segments[i];
    const int angle = ImgLineAngleDeg(s.y1 - s.y0, s.x1 - s.x0);
    // Keeps edges within 59 degrees of vertical; the same test keeps the index inside the
    // histogram.
    if (angle >= kLowAngle && angle <= kHighAngle) ++histogram[size_t(angle)];
  }
  const auto peak = std::max_element(histogram.begin(), histogram.end());
  // Without any edge in that range, upright bars are assumed.
  const int mode = *peak == 0 ? 90 : int(peak - histogram.begin());
  std::vector<QvoPoint> left, right, all;
  int longest = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const QvoEdgeSegment& s = segments[i];
    const int angle = ImgLineAngleDeg(s.y1 - s.y0, s.x1 - s.x0);
    if (std::abs(angle - mode) > kNear) continue;
    const QvoPoint mid{(s.x0 + s.x1) / 2, (s.y0 + s.y1) / 2};
    all.push_back(mid);
    longest = std::max(longest, int(std::hypot(s.x1 - s.x0, s.y1 - s.y0)));
    // Left means the first two fifths of the width, right the last two. In a window 251 wide that
    // is x up to 100 and from 151; mid-points between count only for the line fit.
    if (5 * mid.x < 2 * w.Width()) left.push_back(mid);
    if (5 * mid.x > 3 * w.Width()) right.push_back(mid);
  }
  const auto mean = [](const std::vector<QvoPoint>& points) {
    int64_t x = 0, y = 0;
    for (const QvoPoint p : points) x += p.x, y += p.y;
    const int64_t n = std::max<int64_t>(int64_t(points.size()), 1);
    return QvoPoint{int32_t(x / n), int32_t(y / n)};
  };
  constexpr size_t kGroup = 7, kFitPoints = 30;
  QvoPoint a, b;
  // Eight or more mid-points on both sides make the two means steady enough to join directly.
  if (left.size() > kGroup && right.size() > kGroup) {
    a = mean(left), b = mean(right);
  } else {
    const std::span<const QvoPoint> fitted(all.data(), std::min(all.size(), kFitPoints));
    const QvoFittedLine fit = QvoFitLine32(fitted);
    if (fit.xOverY || (left.size() < 2 && right.size() < 2)) return out;
    // The side with fewer points, the right one on a tie, is replaced by a point on the line
    // fitted through the mid-points; the other keeps its mean. The check above ensures that the
    // kept side has at least two points.
    const bool replaceRight = right.size() <= left.size() || right.size() < 2;
    std::vector<QvoPoint>& replaced = replaceRight ? right : left;
    int64_t sumX = 0;
    for (const QvoPoint p : replaced) sumX += p.x;
    const int x = replaced.size() >= 2 ? int(sumX / int64_t(replaced.size())) : int(sumX);
    const QvoPoint onLine{x, std::clamp(int((int64_t(fit.a) * x + fit.b) >> 11), 0, w.Height() - 1)};
    a = replaceRight ? mean(left) : onLine;
    b = replaceRight ? onLine : mean(right);
    // With few edges the length of the longest bar edge sets the band height instead of the window
    // height.
    out.bandHeight = std::min(longest, int(saved.workHeight));
  }
  const int direction = ImgLineAngleDeg(b.y - a.y, b.x - a.x);
  // A line this steep cannot run across bars that were themselves taken as near vertical, so it
  // counts as no direction.
  if (direction >= kLowAngle && direction <= kHighAngle) return out;
  out.direction = direction == 0 ? 0 : direction;
  out.centre = {(a.x + b.x) / 2, (a.y + b.y) / 2};
  return out;
}

}  // namespace

// Estimates the direction in a window of at most 251 by 101 pixels, scans parallel lines if there
// is one, and then the level rows. A work buffer of 25351 bytes is enough for the largest window.
int QvoScanAroundAimPoint(QvoEngine& engine, int x, int y, std::span<uint8_t> work) {
  const QvoImageContext& image = engine.image;
  if (!image.workPixels || image.workWidth < 3 || image.workHeight < 3) return 0;
  constexpr int kHalfWidth = 125, kHalfHeight = 50;
  const int half = std::min((image.workHeight - 1) / 2, kHalfHeight);
  const QvoWindow window{std::max(x - kHalfWidth, 0), std::max(y - half, 0),
                         std::min(x + kHalfWidth, image.workWidth - 1), std::min(y + half, image.workHeight - 1)};
  const AimDirection aim = EstimateAimDirection(engine, window, work);
  const bool atPoint = ScanPatternSelectsPoint(engine);
  QvoPoint centre = atPoint ? QvoPoint{x, y} : QvoPoint{window.x0 + aim.centre.x, window.y0 + aim.centre.y};
  if (aim.direction != 0) {
    // With aim selection on and scan mode 0, lines lie one row apart in a ten-row band: half is 6,
    // so k runs 0 to 5 for up to 11 lines. An estimated band of 101 rows also gets up to 11,
    // spaced 10 apart.
    const bool fixedBand = StoreByte(engine.protocol, qvo_group::kReread, reread_store::kAimSelection) != 0 &&
                           StoreByte(engine.protocol, qvo_group::kDecodeCore, decode_core::kAimScanMode) == 0;
    constexpr int kFixedBand = 10;
    const int band = fixedBand ? kFixedBand : aim.bandHeight;
    const int spacing = fixedBand ? 1 : (band > 4 ? (band + 5) / 10 : 1);
    // Directions near 180 degrees are slight tilts the other way.
    const int direction = aim.direction > 90 ? aim.direction - 180 : aim.direction;
    const int status = ScanParallel(engine, centre, direction, band / 2 + 1, std::max(spacing, 1), 0);
    if (status != 0 || engine.lineScan.budgetExhausted) return status;
  }
  // A centre of (0, 0) means the estimate gave none, and adding the window origin would have put
  // the rows at its corner; the caller's point is used instead.
  if (!atPoint && aim.centre.x == 0 && aim.centre.y == 0) centre = {x, y};
  return QvoScanAimRows(engine, centre);
}

}  // namespace kestro::qvo
