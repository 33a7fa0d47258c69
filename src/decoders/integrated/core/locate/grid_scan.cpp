#include "decoders/integrated/core/locate/grid_scan.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <span>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/locate/l_corner.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"

namespace kestro {
namespace {

constexpr int32_t kSmallestSide = 65;
constexpr int32_t kBandStep = 64;    // pixels the bands move outward per run call
constexpr int32_t kBandMargin = 32;  // a band is scanned while its centre stays this far inside
constexpr int32_t kCentreSpacing = 12;
constexpr int kCentreLines = 5;
constexpr int32_t kCentreFirst = -24;  // from the band centre
constexpr int kGroupSize = 5;
constexpr int kWideReach = 3;  // pixels right of the last gradient value that the wide gradient reads
constexpr int32_t kSmoothStepAcross = 2 * kIntgFixedOne;
constexpr int32_t kSmoothestStep = 100;  // grey levels between neighbouring samples along a segment
constexpr int32_t kLeastStepContrast = 20;
constexpr float kBandReach = 2.0f;
constexpr float kCentreReach = 1.0f;
constexpr int kHistogramBins = 32;
constexpr int32_t kMostGradientThreshold = 200;

// One scan line of a band and how its edges are linked to the line before.
struct LinePlan {
  int32_t position = 0;     // the row of a row line, the column of a column line
  int32_t firstSample = 0;  // along the line
  int32_t firstOffset = 0;  // of the band's first line from the band centre
  int lines = 0;
  int32_t sampleLimit = 0;  // gradient positions k are examined while k < sampleLimit - 1
  int32_t spacing = 0;      // between lines; also the largest lateral shift of a linked edge
  int groups = 0;           // of the gradient
  int smoothSamples = 0;    // two pixels apart across the line: the segment's length
};

struct BandPlans {
  LinePlan band;
  LinePlan centre;
  int32_t centreLimit = 0;  // the centre band is scanned while the band centre lies this near the scan centre
};

// Positions of the edges of the previous and the current line, by polarity.
struct LineEdges {
  std::vector<int32_t> falling;
  std::vector<int32_t> rising;
};

struct GridScanModule {
  IntgGridScanState scan;
  int32_t cx = 0;  // the scan centre
  int32_t cy = 0;
  Point wideCentre;  // where the bands are centred after the first, in the wide mode
  bool wide = false;
  bool narrowCentre = false;                    // the fine centre band is scanned
  std::array<BandPlans, 2> plans{};             // by axis
  std::array<std::vector<int32_t>, 2> buckets;  // by axis: the bucket of each position along a line
  std::vector<int32_t> gradient;
  std::array<LineEdges, 2> edges;  // previous and current line
  int k = 1;
  int sign = 1;
  std::array<int32_t, 2> bandCentre{};  // the row of the row band, the column of the column band
  std::array<bool, 2> active{};
};

GridScanModule module;

constexpr size_t Axis(IntgScanAxis axis) { return static_cast<size_t>(axis); }

// A position along a scan line and the line's position across it, in the image.
Point ToImage(IntgScanAxis axis, int32_t along, int32_t line) {
  return axis == IntgScanAxis::Rows ? Point{along, line} : Point{line, along};
}
int32_t Along(IntgScanAxis axis, Point p) { return axis == IntgScanAxis::Rows ? p.x : p.y; }

// The pairs of buckets nearest the centre first: by a + b, then by a.
struct BucketPair {
  int a;
  int b;
};
constexpr std::array<BucketPair, kIntgPairedBuckets * kIntgPairedBuckets> kPairOrder = [] {
  std::array<BucketPair, kIntgPairedBuckets * kIntgPairedBuckets> order{};
  size_t i = 0;
  for (int sum = 0; sum <= 2 * (kIntgPairedBuckets - 1); ++sum) {
    for (int a = 0; a < kIntgPairedBuckets; ++a) {
      const int b = sum - a;
      if (b >= 0 && b < kIntgPairedBuckets) order[i++] = {a, b};
    }
  }
  return order;
}();
static_assert(kPairOrder[1].a == 0 && kPairOrder[1].b == 1 && kPairOrder[2].a == 1 && kPairOrder[2].b == 0);

void Append(IntgSegmentList& list, int32_t index, int32_t IntgEdgeSegment::* link) {
  if (list.tail == kIntgNoSegment) {
    list.head = index;
  } else {
    module.scan[list.tail].*link = index;
  }
  list.tail = index;
}

// The grey step at a point across the edge, along the line: strong enough for the polarity.
bool StepContrast(const ImageDescriptor& image, IntgScanAxis axis, Point at, int polarity) {
  std::array<int32_t, 7> p{};
  if (axis == IntgScanAxis::Rows) {
    IntgReadRow(image, at.x - 3, at.y, p);
  } else {
    IntgReadColumn(image, at.x, at.y - 3, p);
  }
  const int32_t t = std::max(module.scan.gradientThreshold >> 1, kLeastStepContrast);
  constexpr int kMid = 3;
  if (polarity > 0) return p[kMid + 1] - p[kMid - 2] > t || p[kMid + 2] - p[kMid - 1] > t;
  return p[kMid - 2] - p[kMid + 1] > t || p[kMid - 1] - p[kMid + 2] > t;
}

// The grey values along the segment change smoothly: it is one straight edge, not a crossing of several. The line
// runs a pixel on the edge's near side at the segment's own slope, so that it stays beside the edge over the
// segment's length.
bool IsSmooth(const ImageDescriptor& image, IntgScanAxis axis, Point p0, int32_t shift, const LinePlan& plan) {
  const auto lateral = static_cast<int32_t>(int64_t{shift} * kSmoothStepAcross / plan.spacing);
  const Point start = axis == IntgScanAxis::Rows ? Point{p0.x - 1, p0.y} : Point{p0.x, p0.y - 1};
  const IntgPoint step =
      axis == IntgScanAxis::Rows ? IntgPoint{lateral, kSmoothStepAcross} : IntgPoint{kSmoothStepAcross, lateral};
  std::array<int32_t, kIntgWidestSpacing / 2> samples{};
  const auto line = std::span(samples).first(static_cast<size_t>(std::clamp(plan.smoothSamples, 1, 32)));
  IntgSampleLine(image, {start.x * kIntgFixedOne, start.y * kIntgFixedOne}, step, line);
  for (size_t i = 1; i < line.size(); ++i) {
    if (std::abs(line[i] - line[i - 1]) > kSmoothestStep) return false;
  }
  return true;
}

void StoreSegment(IntgScanAxis axis, IntgSegmentGrid& grid, const LinePlan& plan, Point p0, Point p1, int polarity) {
  IntgGridScanState& scan = module.scan;
  if (static_cast<int>(scan.segments.size()) >= kIntgMostSegments) return;
  const int32_t shift = Along(axis, p1) - Along(axis, p0);
  const int32_t slope = axis == IntgScanAxis::Rows ? plan.spacing + shift : plan.spacing - shift;
  const int32_t index = static_cast<int32_t>(scan.segments.size());
  scan.segments.push_back({p0, p1, slope, polarity, kIntgNoSegment, kIntgNoSegment});
  const int bucket = module.buckets[Axis(axis)][static_cast<size_t>(Along(axis, p1))];
  Append(grid.Bucket(axis, bucket), index, &IntgEdgeSegment::bucketNext);
  // Row segments meet the column segments of later calls; column ones are filed at the end of this call.
  if (axis == IntgScanAxis::Rows) Append(grid.Slope(axis, bucket, slope), index, &IntgEdgeSegment::slopeNext);
}

// Segments from the edges of one polarity on two neighbouring lines.
void LinkEdges(const ImageDescriptor& image, IntgScanAxis axis, IntgSegmentGrid& grid, const LinePlan& plan,
               int32_t previousLine, std::span<const int32_t> previous, std::span<const int32_t> current,
               int polarity) {
  const int32_t s = plan.spacing;
  size_t first = 0;
  for (const int32_t a1 : current) {
    while (first < previous.size() && previous[first] < a1 - s) ++first;
    for (size_t i = first; i < previous.size() && previous[i] <= a1 + s; ++i) {
      const int32_t a0 = previous[i];
      const Point p0 = ToImage(axis, a0, previousLine);
      const Point p1 = ToImage(axis, a1, plan.position);
      const Point mid{(p0.x + p1.x) >> 1, (p0.y + p1.y) >> 1};
      const Point nearFirst{(3 * p0.x + p1.x + 2) >> 2, (3 * p0.y + p1.y + 2) >> 2};
      const Point nearSecond{(p0.x + 3 * p1.x + 1) >> 2, (p0.y + 3 * p1.y + 1) >> 2};
      if (!StepContrast(image, axis, mid, polarity) || !StepContrast(image, axis, nearFirst, polarity) ||
          !StepContrast(image, axis, nearSecond, polarity)) {
        continue;
      }
      if (!IsSmooth(image, axis, p0, a1 - a0, plan)) continue;
      StoreSegment(axis, grid, plan, p0, p1, polarity);
    }
  }
}

// The strong gradient peaks of one line: falling edges at maxima, rising ones at minima.
void FindLineEdges(const ImageDescriptor& image, IntgScanAxis axis, const LinePlan& plan, LineEdges& out) {
  out.falling.clear();
  out.rising.clear();
  const int32_t length = axis == IntgScanAxis::Rows ? image.width : image.height;
  const int32_t first = std::max(plan.firstSample, 0);
  const int groups = std::clamp((length - first - kWideReach - 1) / kGroupSize, 0, plan.groups);
  const int computed = kGroupSize * groups;
  const auto d = std::span(module.gradient).first(static_cast<size_t>(computed));
  if (axis == IntgScanAxis::Rows) {
    IntgRowGradientWide(image, first, plan.position, groups, d);
  } else {
    IntgColumnGradientWide(image, plan.position, first, groups, d);
  }
  const int32_t g = module.scan.gradientThreshold;
  // Value k - 2 is centred on sample k; the test reads one value beyond it, and only values that were computed.
  const int32_t limit = std::min(plan.sampleLimit - 1, computed + 1);
  for (int32_t k = 3; k < limit; ++k) {
    const int32_t v = d[k - 2];
    if (v > g && v > d[k - 3] && v >= d[k - 1]) out.falling.push_back(first + k);
    if (v < -g && v < d[k - 3] && v <= d[k - 1]) out.rising.push_back(first + k);
  }
}

void ScanBand(const ImageDescriptor& image, IntgScanAxis axis, IntgSegmentGrid& grid, LinePlan plan, int32_t centre,
              int32_t firstOffset) {
  const int32_t lineCount = axis == IntgScanAxis::Rows ? image.height : image.width;
  int32_t previousLine = 0;
  bool havePrevious = false;
  for (int j = 0; j < plan.lines; ++j) {
    plan.position = centre + firstOffset + j * plan.spacing;
    if (plan.position < 0 || plan.position >= lineCount) {
      havePrevious = false;
      continue;
    }
    FindLineEdges(image, axis, plan, module.edges[1]);
    if (havePrevious) {
      LinkEdges(image, axis, grid, plan, previousLine, module.edges[0].falling, module.edges[1].falling, -1);
      LinkEdges(image, axis, grid, plan, previousLine, module.edges[0].rising, module.edges[1].rising, +1);
    }
    std::swap(module.edges[0], module.edges[1]);
    previousLine = plan.position;
    havePrevious = true;
  }
}

void FileColumnSegments(IntgSegmentGrid& grid) {
  for (int bucket = 0; bucket < kIntgSegmentBuckets; ++bucket) {
    for (int32_t i = grid.Bucket(IntgScanAxis::Columns, bucket).head; i != kIntgNoSegment;
         i = module.scan[i].bucketNext) {
      Append(grid.Slope(IntgScanAxis::Columns, bucket, module.scan[i].slope), i, &IntgEdgeSegment::slopeNext);
    }
  }
}

void ClearBuckets(IntgSegmentGrid& grid) {
  for (auto& lists : grid.buckets) lists.fill({});
}

// Narrow mode: two band lines 64 apart and a fine centre band; wide mode: lines across the whole frame.
void BuildPlans(const ImageDescriptor& image, const IntgSettings& settings) {
  const bool keepsCentre = settings.On(IntgSetting::GridScanKeepsCentre);
  const bool fullPlans = settings.On(IntgSetting::FullScanPlans);
  module.wide = !(settings.On(IntgSetting::NarrowScanPlans) && (keepsCentre || !fullPlans));
  module.narrowCentre = (!fullPlans || keepsCentre) && settings[IntgSetting::NarrowScanPlans] == 1;
  for (const IntgScanAxis axis : {IntgScanAxis::Rows, IntgScanAxis::Columns}) {
    // Rows run along the width, columns along the height.
    const int32_t length = axis == IntgScanAxis::Rows ? image.width : image.height;
    const int32_t centre = axis == IntgScanAxis::Rows ? module.cx : module.cy;
    const int32_t across = axis == IntgScanAxis::Rows ? image.height : image.width;
    BandPlans& p = module.plans[Axis(axis)];
    if (!module.wide) {
      p.band = {.firstSample = 10,
                .firstOffset = -32,
                .lines = 2,
                .sampleLimit = length - 25,
                .spacing = 64,
                .groups = (length - 24) / kGroupSize,
                .smoothSamples = 32};
      const int32_t sixteenth = length >> 4;
      p.centre = {.firstSample = std::max(centre - 3 * sixteenth, 10),
                  .firstOffset = kCentreFirst,
                  .lines = kCentreLines,
                  .sampleLimit = 6 * sixteenth - 5,
                  .spacing = kCentreSpacing,
                  .groups = (6 * sixteenth - 4) / kGroupSize,
                  .smoothSamples = 6};
      p.centreLimit = 3 * (across >> 4);
      continue;
    }
    int32_t spacing = 64;
    int lines = 2;
    if (!fullPlans || keepsCentre) {
      if (settings[IntgSetting::GridScanWideSpacing] == 1) spacing = 32, lines = 3;
      if (settings[IntgSetting::GridScanWideSpacing] == 2) spacing = 16, lines = 5;
    }
    p.band = {.firstSample = 5,
              .firstOffset = -32,
              .lines = lines,
              .sampleLimit = length - 10,
              .spacing = spacing,
              .groups = (length - 14) / kGroupSize,
              .smoothSamples = spacing / 2};
    p.centreLimit = ((across + 1) >> 1) - 5;
  }
}

}  // namespace

void IntgGridScanReserve(int32_t width, int32_t height) {
  const size_t longest = static_cast<size_t>(std::max(width, height));
  module.gradient.reserve(longest);
  for (auto& e : module.edges) {
    e.falling.reserve(longest);
    e.rising.reserve(longest);
  }
  module.scan.segments.reserve(kIntgMostSegments);
  module.buckets[Axis(IntgScanAxis::Rows)].reserve(static_cast<size_t>(width));
  module.buckets[Axis(IntgScanAxis::Columns)].reserve(static_cast<size_t>(height));
}

namespace {

// Everything a run call uses, so that it allocates nothing.
bool AllocateWork(const ImageDescriptor& image) {
  try {
    const size_t longest = static_cast<size_t>(std::max(image.width, image.height));
    module.gradient.assign(longest, 0);
    for (auto& e : module.edges) {
      e.falling.reserve(longest);
      e.rising.reserve(longest);
    }
    module.scan.segments.clear();
    module.scan.segments.reserve(kIntgMostSegments);
    module.buckets[Axis(IntgScanAxis::Rows)].assign(static_cast<size_t>(image.width), 0);
    module.buckets[Axis(IntgScanAxis::Columns)].assign(static_cast<size_t>(image.height), 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The buffers are emptied but keep their memory: a decode of a frame no larger than the last allocates nothing.
void Release() {
  if (const auto free = IntgEntries().dmFreeBuffers) free();
  module.scan.segments.clear();
  for (auto& table : module.buckets) table.clear();
  module.gradient.clear();
  for (auto& e : module.edges) {
    e.falling.clear();
    e.rising.clear();
  }
}

// Bands are paired round the whole frame: the row band goes cy, cy + 64, cy - 64, ...; the column band cx, cx - 64,
// cx + 64, ....
void MoveBands() {
  const Point centre = module.wide ? module.wideCentre : Point{module.cx, module.cy};
  const int32_t offset = module.sign * kBandStep * module.k;
  module.bandCentre[Axis(IntgScanAxis::Rows)] = centre.y + offset;
  module.bandCentre[Axis(IntgScanAxis::Columns)] = centre.x - offset;
  const auto inside = [](int32_t c, int32_t size) { return kBandMargin < c && c < size - kBandMargin - 1; };
  module.active[Axis(IntgScanAxis::Rows)] = inside(module.bandCentre[0], module.scan.height);
  module.active[Axis(IntgScanAxis::Columns)] = inside(module.bandCentre[1], module.scan.width);
  if (module.sign < 0) ++module.k;
  module.sign = -module.sign;
}

void ScanBands(const ImageDescriptor& image) {
  for (const IntgScanAxis axis : {IntgScanAxis::Rows, IntgScanAxis::Columns}) {
    if (!module.active[Axis(axis)]) continue;
    const BandPlans& p = module.plans[Axis(axis)];
    const int32_t centre = module.bandCentre[Axis(axis)];
    ScanBand(image, axis, module.scan.grids[0], p.band, centre, p.band.firstOffset);
    const int32_t scanCentre = axis == IntgScanAxis::Rows ? module.cy : module.cx;
    if (module.narrowCentre && std::abs(centre - scanCentre) < p.centreLimit) {
      ScanBand(image, axis, module.scan.grids[1], p.centre, centre, p.centre.firstOffset);
    }
  }
}

// Nearest the centre first; true when the host said stop or a decoder asked to end the call.
bool PairBands(IntgDecodeContext& ctx) {
  IntgGridScanState& scan = module.scan;
  for (const auto [a, b] : kPairOrder) {
    if (IntgHostMayContinue() == kIntgHostStop) return true;
    for (const IntgScanAxis outer : {IntgScanAxis::Rows, IntgScanAxis::Columns}) {
      const int32_t bandSpacing = module.plans[Axis(outer)].band.spacing;
      for (size_t g = 0; g < scan.grids.size(); ++g) {
        IntgSegmentGrid& grid = scan.grids[g];
        const bool centre = g == 1;
        if (IntgPairSegments(ctx, scan, outer, grid.Bucket(outer, a), grid, b, centre ? kCentreSpacing : bandSpacing,
                             centre ? kCentreReach : kBandReach)) {
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace

const SubEngineTable kIntgGridScanSubEngine{IntgGridScanInit, IntgGridScanRun, IntgGridScanDestroy};

void IntgBucketWeights(int32_t* table, int n) {
  const int h = n >> 1;
  const int32_t step = h == 0 ? 0 : kIntgFixedOne / h;
  int32_t v = kIntgFixedOne;
  int32_t w = 0;
  for (int i = 0; i < n; ++i) {
    if (i < h) {
      v -= step;
      table[i] = v >> 8;
    } else {
      w += step;
      table[i] = w >> 8;
    }
  }
}

int32_t IntgGridGradientThreshold(const ImageDescriptor& image) {
  const int32_t w = image.width;
  if (w < 4) return kMostGradientThreshold;
  std::vector<int32_t> row(static_cast<size_t>(w - 1));
  IntgReadRow(image, 0, image.height >> 1, row);
  std::array<int32_t, kHistogramBins> histogram{};
  for (int32_t i = 1; i <= w - 3; ++i) {
    const int32_t bin = std::abs((row[i] - row[i + 1]) >> 3);
    if (bin < kHistogramBins) ++histogram[bin];
  }
  const int32_t target = ((w - 3 - histogram[0]) * 7) >> 3;
  int32_t sum = 0;
  for (int b = 1; b < kHistogramBins; ++b) {
    sum += histogram[b];
    if (sum > target) return std::min((b + 2) * 8, kMostGradientThreshold);
  }
  return kMostGradientThreshold;
}

bool IntgGridScanInit(IntgDecodeParams& request) {
  IntgSettings& settings = IntgEngineSettings();
  // The grid-growing reader always looks for symbols of 8 to 144 modules.
  settings[IntgSetting::DataMatrixMinModules] = 8;
  settings[IntgSetting::DataMatrixMaxModules] = 144;
  IntgGridScanDestroy(request);
  const ImageDescriptor image = IntgGetImageDescriptor();
  IntgGridScanState& scan = module.scan;
  scan.width = image.width;
  scan.height = image.height;
  scan.minContrast = settings.Bit(IntgSetting::DataMatrixLowContrast, 0) ? 20 : 30;
  scan.thresholdsChosen = false;
  module.cx = image.centreX;
  module.cy = image.centreY;
  module.wideCentre = {image.width >> 1, image.height >> 1};
  if (const auto alloc = IntgEntries().dmAllocBuffers; alloc != nullptr && !alloc(image)) return false;

  scan.corners.Clear();
  scan.runCount = 0;
  module.k = 1;
  module.sign = 1;
  module.active = {true, true};
  module.bandCentre = {module.cy, module.cx};
  BuildPlans(image, settings);

  if (!AllocateWork(image)) return false;
  for (IntgSegmentGrid& grid : scan.grids) grid = {};
  IntgBucketWeights(module.buckets[0].data(), image.width);
  IntgBucketWeights(module.buckets[1].data(), image.height);
  scan.gradientThreshold = image.width >= kSmallestSide && image.height >= kSmallestSide
                               ? IntgGridGradientThreshold(image)
                               : kMostGradientThreshold;
  return true;
}

bool IntgGridScanRun(IntgDecodeContext& ctx) {
  IntgGridScanState& scan = module.scan;
  if (scan.width < kSmallestSide || scan.height < kSmallestSide) return false;
  if (!module.active[0] && !module.active[1]) return false;
  if (!scan.thresholdsChosen) {
    IntgSelectThresholdMode(ctx.threshold, 1, scan.minContrast);
    scan.thresholdsChosen = true;
  }
  if (scan.runCount > 0) scan.corners.Clear();

  ScanBands(ctx.image);
  if (PairBands(ctx)) return true;
  for (IntgSegmentGrid& grid : scan.grids) {
    FileColumnSegments(grid);
    ClearBuckets(grid);
  }
  MoveBands();
  ++scan.runCount;
  IntgHostMayContinue();  // lets the host see progress; the next call or the session acts on a stop
  return true;
}

void IntgGridScanDestroy(IntgDecodeParams&) { Release(); }

}  // namespace kestro
