#include "decoders/integrated/core/track/symbol_extent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "decoders/integrated/core/image/line_ends.h"
#include "decoders/integrated/core/math/wrap.h"
#include "decoders/integrated/core/track/bar_edges.h"

namespace kestro {
namespace {

constexpr int kMostSamples = 200;  // a longer segment is searched only in its first 200 samples
constexpr int kShortestSegment = 4;
constexpr int kMostWindow = kMostSamples - 4;
constexpr int kUsualWindow = 12;  // the window that the linear decoders' region test and the trackers use
constexpr int kRestartCount = 8;  // steps after which an oblique pattern makes the search start again
constexpr int kObliqueDrift = 3;  // pixels of drift by then
constexpr float kDiagonalStretch = 1.414f;
constexpr float kHalfDiagonal = 0.707f;

// ---- The edge-pattern follower ----

enum class Reading { Row, Column };  // the samples run along the row y = line, or down the column x = line

struct SearchState {
  Reading reading = Reading::Row;
  int line = 0;
  int start = 0;  // of the first sample along the reading axis
  int step = 0;   // how far start moves per line: -1, 0 or +1
  int length = 0;
};

struct Template {
  std::array<int32_t, kMostSamples> a{};
  int32_t energy = 0;
};

class PatternFollower {
 public:
  PatternFollower(const IntgDecodeContext& ctx, int window, int minEnergy, int maxSteps)
      : image_(ctx.image),
        diagonal_(ctx.line.direction == IntgLineDirection::DiagonalDownRight ||
                  ctx.line.direction == IntgLineDirection::DiagonalDownLeft),
        window_(std::clamp(window, 1, kMostWindow)),
        minEnergy_(minEnergy),
        maxSteps_(maxSteps) {}

  // The strongest window of edges in the first samples of the reading, as the template to follow.
  bool SelectTemplate(SearchState& s, Template& t) const {
    s.length = std::min(s.length, kMostSamples);
    if (s.length < kShortestSegment) return false;
    if (!ReadingInside(s)) return false;
    // Only the samples read are used: the buffers need no clearing.
    std::array<int32_t, kMostSamples> b;
    Read(s, s.start, s.length, b.data());
    std::array<int32_t, kMostSamples> g;
    for (int i = 0; i + 2 < s.length; ++i) g[i] = (b[i] - b[i + 2]) * (b[i] - b[i + 2]);
    s.start += BestWindowOffset(std::span(g).first(static_cast<size_t>(s.length - 2)));
    const int far = s.start + window_;
    if (s.reading == Reading::Row ? far >= image_.xMax : image_.checkRows && far >= image_.yMax) return false;
    Read(s, s.start, window_ + 2, b.data());
    t.energy = 0;
    for (int i = 0; i < window_; ++i) {
      t.a[i] = b[i] - b[i + 2];
      t.energy += t.a[i] * t.a[i];
    }
    return t.energy >= minEnergy_;
  }

  // Follows the template up the lines (side -1) and down them (side +1): where it fades on each side.
  std::array<Point, 2> Follow(SearchState s, const Template& t) const {
    const SearchState origin = s;
    int anchor = s.start;
    int counter = 0;
    bool restarted = false;
    std::array<Point, 2> sides{};
    for (int side = -1; side <= 1; side += 2) {
      s.line = origin.line;
      s.start = origin.start;
      bool restart = false;
      while (maxSteps_ <= 0 || counter <= maxSteps_) {
        s.line += side;
        s.start += s.step;
        if (!StepInside(s)) break;
        const int shift = BestShift(s, t);
        if (shift == kLost) {
          if (side < 0 && !restarted && std::abs(s.start - Expected(anchor, s.step, counter)) >= counter - 2) {
            restarted = true;
          }
          break;
        }
        s.start += shift;
        ++counter;
        if (counter == kRestartCount && !restarted) {
          const int p = Expected(anchor, s.step, kRestartCount);
          if (std::abs(s.start - p) > kObliqueDrift) {
            // The bars run obliquely to the assumed direction: follow them with a drift and start again.
            if (diagonal_) {
              s.step = 0;
            } else {
              s.step = (side < 0 && s.start > p) || (side > 0 && s.start < p) ? 1 : -1;
            }
            restarted = true;
            counter = 0;
            restart = true;
            break;
          }
        }
      }
      if (restart) {
        side = -3;  // the loop's increment makes it -1 again
        continue;
      }
      if (s.step != 0) s.step = -s.step;
      anchor = s.start;
      sides[side < 0 ? 0 : 1] = PointAt(s, s.start + (window_ >> 1));
    }
    return sides;
  }

  static Point PointAt(const SearchState& s, int along) {
    return s.reading == Reading::Column ? Point{s.line, along} : Point{along, s.line};
  }

 private:
  static constexpr int kLost = 99;

  int Expected(int anchor, int step, int counter) const { return diagonal_ ? anchor + step * counter : anchor; }

  bool ReadingInside(const SearchState& s) const {
    if (s.reading == Reading::Row) {
      return image_.xMin <= s.start && s.start <= image_.xMax - s.length &&
             (!image_.checkRows || (image_.yMin <= s.line && s.line <= image_.yMax));
    }
    return image_.xMin <= s.line && s.line <= image_.xMax &&
           (!image_.checkRows || (image_.yMin <= s.start && s.start <= image_.yMax - s.length));
  }

  bool StepInside(const SearchState& s) const {
    const int far = s.start + window_ + 1;
    if (s.reading == Reading::Row) {
      return s.start > image_.xMin && far < image_.xMax &&
             (!image_.checkRows || (image_.yMin <= s.line && s.line <= image_.yMax));
    }
    return image_.xMin <= s.line && s.line <= image_.xMax &&
           (!image_.checkRows || (s.start > image_.yMin && far < image_.yMax));
  }

  // The grey values from `from` along the reading, as `IntgReadRow` and `IntgReadColumn` give them. It stands here
  // because every step of the follower reads a few samples, and a call per reading cost more than the reading.
  void Read(const SearchState& s, int from, int n, int32_t* out) const {
    if (s.reading == Reading::Row) {
      const uint8_t* p =
          image_.pixels + static_cast<int64_t>(static_cast<uint32_t>(s.line) & image_.rowMask) * image_.stride + from;
      for (int i = 0; i < n; ++i) out[i] = p[i];
    } else if (image_.rowMask == ~0u) {
      const int64_t stride = image_.stride;
      const uint8_t* p = image_.pixels + static_cast<int64_t>(from) * stride + s.line;
      for (int i = 0; i < n; ++i) out[i] = p[i * stride];
    } else {
      for (int i = 0; i < n; ++i) out[i] = IntgPixel(image_, s.line, from + i);
    }
  }

  // The offset of the window of largest edge energy, the lowest on ties; 0 when the window is longer than the
  // energies.
  int BestWindowOffset(std::span<const int32_t> g) const {
    const int n = static_cast<int>(g.size());
    if (window_ > n) return 0;
    int64_t sum = 0;
    for (int i = 0; i < window_; ++i) sum += g[i];
    int64_t best = sum;
    int bestOffset = 0;
    for (int j = 1; j + window_ <= n; ++j) {
      sum += g[j + window_ - 1] - g[j - 1];
      if (sum > best) {
        best = sum;
        bestOffset = j;
      }
    }
    return bestOffset;
  }

  // How far the template moved on this line (-1, 0, +1), or kLost.
  int BestShift(const SearchState& s, const Template& t) const {
    std::array<uint32_t, kMostSamples> d;  // only the edges taken are used
    Edges(s, s.start - 1, window_ + 2, d.data());
    const std::array<uint32_t, 3> sums = window_ == kUsualWindow
                                             ? ShiftSums<kUsualWindow>(d.data(), t.a.data(), window_)
                                             : ShiftSums<0>(d.data(), t.a.data(), window_);
    // The first of the largest, as the sums are compared as signed words.
    int best = 0;
    for (int j = 1; j < 3; ++j) {
      if (static_cast<int32_t>(sums[j]) > static_cast<int32_t>(sums[best])) best = j;
    }
    if (t.energy > 4 * static_cast<int64_t>(static_cast<int32_t>(sums[best]))) return kLost;
    return best - 1;
  }

  // The line's edges from `from`: the grey differences b[i] - b[i + 2] of the readings that `Read` gives, as the
  // 32-bit words that the shift sums multiply.
  void Edges(const SearchState& s, int from, int n, uint32_t* d) const {
    const auto take = [&](const auto& grey) {
      for (int i = 0; i < n; ++i) d[i] = static_cast<uint32_t>(grey(i) - grey(i + 2));
    };
    if (s.reading == Reading::Row) {
      const uint8_t* p =
          image_.pixels + static_cast<int64_t>(static_cast<uint32_t>(s.line) & image_.rowMask) * image_.stride + from;
      take([p](int i) { return int32_t{p[i]}; });
    } else if (image_.rowMask == ~0u) {
      const int64_t stride = image_.stride;
      const uint8_t* p = image_.pixels + static_cast<int64_t>(from) * stride + s.line;
      take([p, stride](int i) { return int32_t{p[i * stride]}; });
    } else {
      take([&](int i) { return IntgPixel(image_, s.line, from + i); });
    }
  }

  // The template a against the line's edges d at the three shifts; the sums wrap as 32-bit products do.
  // Instantiated for the window that the decoders ask for, so that its loops have a known length.
  template <int kFixedWindow>
  static std::array<uint32_t, 3> ShiftSums(const uint32_t* d, const int32_t* a, int window) {
    const int w = kFixedWindow > 0 ? kFixedWindow : window;
    std::array<uint32_t, 3> sums{};
    for (int i = 0; i < w; ++i) {
      const auto ai = static_cast<uint32_t>(a[i]);
      sums[0] += ai * d[i];
      sums[1] += ai * d[i + 1];
      sums[2] += ai * d[i + 2];
    }
    return sums;
  }

  const ImageDescriptor& image_;
  bool diagonal_;
  int window_;
  int minEnergy_;
  int maxSteps_;
};

// The first reading of a segment by its scan direction. A diagonal tries a row and a column and keeps the one with
// the more energetic template.
struct Setup {
  SearchState state;
  Template pattern;
  bool found = false;
  bool leftEndFirst = false;  // which corner takes side -1's point
};

Setup SetUpSearch(const IntgDecodeContext& ctx, const IntgScanSegment& seg, const PatternFollower& follower) {
  const Point a = seg.start, b = seg.end;
  Setup setup;
  SearchState& s = setup.state;
  bool r = false;
  switch (ctx.line.direction) {
    case IntgLineDirection::Horizontal:
      s = {Reading::Row, a.y, std::min(a.x, b.x), 0, std::abs(b.x - a.x)};
      r = b.x <= a.x;
      setup.found = follower.SelectTemplate(s, setup.pattern);
      break;
    case IntgLineDirection::Vertical:
      s = {Reading::Column, a.x, std::min(a.y, b.y), 0, std::abs(b.y - a.y)};
      r = b.y > a.y;
      setup.found = follower.SelectTemplate(s, setup.pattern);
      break;
    case IntgLineDirection::DiagonalDownRight:
    case IntgLineDirection::DiagonalDownLeft: {
      const bool downRight = ctx.line.direction == IntgLineDirection::DiagonalDownRight;
      const Point m{(a.x + b.x) >> 1, (a.y + b.y) >> 1};
      const int length = static_cast<int>(static_cast<float>(std::abs(b.y - a.y)) * kDiagonalStretch);
      const int step = downRight ? 1 : -1;
      SearchState row{Reading::Row, m.y, m.x - (length >> 1), step, length};
      Template rowPattern;
      const bool rowFound = follower.SelectTemplate(row, rowPattern);
      const int capped = std::min(row.length, kMostSamples);
      s = {Reading::Column, m.x, m.y - (capped >> 1), step, capped};
      const bool columnFound = follower.SelectTemplate(s, setup.pattern);
      const int32_t rowEnergy = rowFound ? rowPattern.energy : -1;
      const int32_t columnEnergy = columnFound ? setup.pattern.energy : -1;
      setup.found = rowFound || columnFound;
      const bool rowChosen = setup.found && rowEnergy > columnEnergy;
      if (rowChosen) {
        s = row;
        setup.pattern = rowPattern;
      }
      r = !downRight || !rowChosen;
      if (b.y < a.y) r = !r;
      break;
    }
  }
  if (ctx.params != nullptr && ctx.params->layout != 0) r = !r;
  setup.leftEndFirst = r;
  return setup;
}

// ---- Search segments around a read cell ----

int Trunc(float v) { return SaturatingTrunc(v); }

bool Diagonal(const IntgDecodeContext& ctx) {
  return ctx.line.direction == IntgLineDirection::DiagonalDownRight ||
         ctx.line.direction == IntgLineDirection::DiagonalDownLeft;
}

// The search window and the segment's reading order for a cell search of the scan segment's length.
struct CellSearch {
  int length = 0;
  bool reversed = false;
};

// The search segment is as long as the scan segment and read the same way.
CellSearch SearchLike(const IntgDecodeContext& ctx) {
  const Point a = ctx.segment.start, b = ctx.segment.end;
  CellSearch search;
  search.length = ctx.line.direction == IntgLineDirection::Vertical ? std::abs(a.y - b.y) : std::abs(a.x - b.x);
  search.reversed = ctx.line.direction == IntgLineDirection::Horizontal ? a.x > b.x : a.y > b.y;
  return search;
}

int WindowOf(const IntgDecodeContext& ctx, int length) {
  const int searched = Diagonal(ctx) ? Trunc(static_cast<float>(length) * kDiagonalStretch) : length;
  return std::min(searched, 12);
}

// Follows the bars across the placed search segment into corners ck and ck+1.
bool SearchCell(IntgDecodeContext& ctx, const CellSearch& search, IntgScanSegment& out, int k) {
  if (search.reversed) std::swap(out.start, out.end);
  constexpr int kMinEnergy = 100, kMostSteps = 500;
  const std::span<Point, 2> corners(ctx.quad.c.data() + k, 2);
  return IntgFindSymbolExtent(ctx, out, corners, WindowOf(ctx, search.length), kMinEnergy, kMostSteps);
}

// Keeps [lo, hi] of one axis inside the limits, moving both ends alike: first away from the high limit, then from the
// low one. a is the end that the high limit tests.
void ClampHighThenLow(int& a, int& b, int length, int lowLimit, int highLimit, int lowEnd, int highEnd, int lowSpan) {
  if (a >= highLimit) {
    a = highEnd;
    b = highEnd - length;
  }
  if (b < lowLimit) {
    b = lowEnd;
    a = lowEnd + lowSpan;
  }
}

void ClampRowsFromZero(const ImageDescriptor& image, IntgScanSegment& out, int length) {
  if (!image.checkRows) return;
  if (out.start.y < 0) {
    out.start.y = 0;
    out.end.y = length;
  }
  if (out.end.y >= image.height - 4) {
    out.end.y = image.height - 5;
    out.start.y = image.height - 5 - length;
  }
}

}  // namespace

bool IntgFindSymbolExtent(const IntgDecodeContext& ctx, const IntgScanSegment& seg, std::span<Point, 2> corners,
                          int window, int minEnergy, int maxSteps) {
  const PatternFollower follower(ctx, window, minEnergy, maxSteps);
  const Setup setup = SetUpSearch(ctx, seg, follower);
  const int upper = setup.leftEndFirst ? 1 : 0;  // the corner that takes side -1's point
  if (!setup.found) {
    // A stub two pixels long across the scan line, so that callers see a failed search as a tiny symbol.
    const SearchState& s = setup.state;
    SearchState above = s, below = s;
    above.line -= 1;
    below.line += 1;
    corners[upper] = PatternFollower::PointAt(above, s.start + s.step);
    corners[1 - upper] = PatternFollower::PointAt(below, s.start - s.step);
    return false;
  }
  const std::array<Point, 2> sides = follower.Follow(setup.state, setup.pattern);
  corners[upper] = sides[0];
  corners[1 - upper] = sides[1];
  return true;
}

bool IntgIsRegionDecoded(IntgDecodeContext& ctx, int window) {
  if (IntgLineHitsFoundRegion(ctx, false)) return true;
  constexpr int kMinEnergy = 25, kMostSteps = 500;
  if (!IntgFindSymbolExtent(ctx, ctx.segment, std::span<Point, 2>(ctx.quad.c.data(), 2), window, kMinEnergy,
                            kMostSteps)) {
    return true;
  }
  constexpr float kShortestBars = 100.0f;  // squared pixels
  const float dx = static_cast<float>(ctx.quad[0].x - ctx.quad[1].x);
  const float dy = static_cast<float>(ctx.quad[0].y - ctx.quad[1].y);
  return dx * dx + dy * dy < kShortestBars;
}

namespace {

constexpr unsigned kBothEnds = kIntgLineStart | kIntgLineEnd;
constexpr int32_t kEndPeak = 2;
constexpr int kEndSamples = 9;

// The half cross segment u: the scan segment projected onto the normal of the side c0-c1. Diagonal scans work in
// the frame of their own axis.
IntgPointF HalfCrossSegment(const IntgDecodeContext& ctx) {
  const IntgLineF& scan = ctx.refined.scan;
  float dx = static_cast<float>(ctx.quad[1].x - ctx.quad[0].x);
  float dy = static_cast<float>(ctx.quad[1].y - ctx.quad[0].y);
  const IntgLineDirection mode = ctx.line.direction;
  if (dx == 0 && dy == 0) {
    // No bar direction is known: the bars are taken square to the scan segment, which then crosses them already.
    return {0.5f * (scan.end.x - scan.start.x), 0.5f * (scan.end.y - scan.start.y)};
  }
  if (mode == IntgLineDirection::DiagonalDownRight) {
    const float tx = kHalfDiagonal * (dx + dy), ty = kHalfDiagonal * (dy - dx);
    dx = tx;
    dy = ty;
  } else if (mode == IntgLineDirection::DiagonalDownLeft) {
    const float tx = kHalfDiagonal * (dx - dy), ty = kHalfDiagonal * (dx + dy);
    dx = tx;
    dy = ty;
  }
  float d = mode == IntgLineDirection::Vertical ? -dx * (scan.end.y - scan.start.y) : dy * (scan.end.x - scan.start.x);
  if (Diagonal(ctx)) d *= kDiagonalStretch;
  const float v = d / (dx * dx + dy * dy) * 0.5f;
  IntgPointF u{dy * v, -dx * v};
  if (mode == IntgLineDirection::DiagonalDownRight) {
    u = {kHalfDiagonal * (u.x - u.y), kHalfDiagonal * (u.x + u.y)};
  } else if (mode == IntgLineDirection::DiagonalDownLeft) {
    u = {kHalfDiagonal * (u.x + u.y), kHalfDiagonal * (u.y - u.x)};
  }
  return u;
}

// The scan segment as floats, first refined onto its edges when asked. Answers the first refinement's bits, or
// kBothEnds when it moved both ends (or was not asked for).
unsigned ScanLineRefined(IntgDecodeContext& ctx, bool refine, float factor) {
  ctx.refined.scan = {{static_cast<float>(ctx.segment.start.x), static_cast<float>(ctx.segment.start.y)},
                      {static_cast<float>(ctx.segment.end.x), static_cast<float>(ctx.segment.end.y)}};
  if (!refine) return kBothEnds;
  return IntgRefineLineEnds(ctx.image, ctx.refined.scan, kBothEnds, kEndPeak, kEndSamples, factor);
}

int MakeCrossSegment(IntgDecodeContext& ctx, bool refine, float factor, IntgPointF u) {
  const IntgLineF& scan = ctx.refined.scan;
  const IntgPointF m{0.5f * (scan.start.x + scan.end.x), 0.5f * (scan.start.y + scan.end.y)};
  ctx.refined.cross = {{m.x - u.x, m.y - u.y}, {m.x + u.x, m.y + u.y}};
  if (!refine) return kIntgCrossSegmentMade;
  return static_cast<int>(IntgRefineLineEnds(ctx.image, ctx.refined.cross, kBothEnds, kEndPeak, kEndSamples, factor)) +
         kIntgCrossSegmentMade;
}

IntgPoint Extension(const IntgLine& seg, const IntgEdgeTraceSpec& trace) {
  if (trace.moduleCount == 0) return {};
  const auto part = [&](int32_t from, int32_t to) {
    return static_cast<int32_t>(static_cast<int64_t>(WrapSub(to, from)) * trace.extendBy / trace.moduleCount);
  };
  return {part(seg.start.x, seg.end.x), part(seg.start.y, seg.end.y)};
}

int Slot(const IntgEdgeTraceSpec& trace) { return std::clamp(trace.slot, 0, 2); }

}  // namespace

int IntgRefineCorners(IntgDecodeContext& ctx, bool refine, float factor) {
  const unsigned first = ScanLineRefined(ctx, refine, factor);
  if (first != kBothEnds) return static_cast<int>(first);
  return MakeCrossSegment(ctx, refine, factor, HalfCrossSegment(ctx));
}

int IntgRefineCornersRotated(IntgDecodeContext& ctx, float factor, float angle) {
  const unsigned first = ScanLineRefined(ctx, true, factor);
  if (first != kBothEnds) return static_cast<int>(first);
  const IntgPointF u = HalfCrossSegment(ctx);
  const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
  const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
  return MakeCrossSegment(ctx, true, factor, {c * u.x + s * u.y, c * u.y - s * u.x});
}

bool IntgMapModuleToImage(IntgDecodeContext& ctx, const IntgLineF& line, IntgScanSegment& out, int k) {
  const Point c{Trunc(0.5f * (line.start.x + line.end.x)), Trunc(0.5f * (line.start.y + line.end.y))};
  const ImageDescriptor& image = ctx.image;
  const CellSearch search = SearchLike(ctx);
  const int length = search.length, h = length >> 1;
  Point& p = out.start;
  Point& q = out.end;
  switch (ctx.line.direction) {
    case IntgLineDirection::Horizontal:
      p = {c.x - h, c.y};
      q = {p.x + length, c.y};
      ClampHighThenLow(q.x, p.x, length, image.xMin, image.xMax - 3, image.xMin, image.xMax - 4, length - 1);
      break;
    case IntgLineDirection::Vertical:
      p = {c.x, c.y - h};
      q = {c.x, p.y + length};
      if (image.checkRows) {
        ClampHighThenLow(q.y, p.y, length, image.yMin, image.yMax - 3, image.yMin, image.yMax - 4, length - 1);
      }
      break;
    case IntgLineDirection::DiagonalDownRight:
      p = {c.x - h, c.y - h};
      q = {p.x + length, p.y + length};
      ClampHighThenLow(q.x, p.x, length, image.xMin, image.xMax - 3, image.xMin, image.xMax - 4, length - 1);
      ClampRowsFromZero(image, out, length);
      break;
    case IntgLineDirection::DiagonalDownLeft:
      p = {c.x + h, c.y - h};
      q = {p.x - length, p.y + length};
      ClampHighThenLow(p.x, q.x, length, image.xMin, image.xMax - 3, image.xMin, image.xMax - 4, length);
      ClampRowsFromZero(image, out, length);
      break;
  }
  return SearchCell(ctx, search, out, k);
}

bool IntgMapModuleToImage2(IntgScanSegment& out, IntgPointF point, IntgDecodeContext& ctx) {
  const Point c{Trunc(point.x), Trunc(point.y)};
  const ImageDescriptor& image = ctx.image;
  const int width = image.width;
  const CellSearch search = SearchLike(ctx);
  const int length = search.length, h = length >> 1;
  Point& p = out.start;
  Point& q = out.end;
  // Columns kept in [0, width - 5]: first away from the left border, then from the right one.
  const auto clampColumns = [&](int& low, int& high) {
    if (low < 0) {
      low = 0;
      high = length;
    }
    if (high >= width - 4) {
      high = width - 5;
      low = width - 5 - length;
    }
  };
  switch (ctx.line.direction) {
    case IntgLineDirection::Horizontal:
      q = {c.x + h, c.y};
      p = {q.x - length, c.y};
      clampColumns(p.x, q.x);
      break;
    case IntgLineDirection::Vertical:
      q = {c.x, c.y + h};
      p = {c.x, q.y - length};
      ClampRowsFromZero(image, out, length);
      break;
    case IntgLineDirection::DiagonalDownRight:
      p = {c.x + h - length, c.y + h - length};
      q = {c.x + h, c.y + h};
      clampColumns(p.x, q.x);
      ClampRowsFromZero(image, out, length);
      break;
    case IntgLineDirection::DiagonalDownLeft:
      p = {c.x - h + length, c.y + h - length};
      q = {c.x - h, c.y + h};
      if (c.x - h < 0) {  // the test is on the centre's side, not on the end
        q.x = 0;
        p.x = length;
      }
      if (p.x >= width - 4) {
        p.x = width - 5;
        q.x = width - 5 - length;
      }
      ClampRowsFromZero(image, out, length);
      break;
  }
  return SearchCell(ctx, search, out, 2);
}

void IntgExtendSegment(IntgLine& seg, IntgEdgeTraceSpec& trace) {
  if (!trace.extendInput || trace.extendBy == 0) return;
  const IntgPoint d = Extension(seg, trace);
  IntgPoint& moved = trace.extendEnd ? seg.end : seg.start;
  moved = IntgPointAdd(moved, d);
  trace.extendBy = 0;
}

void IntgStoreTracedCorners(IntgDecodeContext& ctx, const IntgEdgeTraceSpec& trace) {
  const int slot = Slot(trace);
  for (int i = 0; i < 2; ++i) {
    const IntgLine& edge = ctx.edges.edgeLines[static_cast<size_t>(i)];
    IntgPoint p = trace.useEnd ? edge.end : edge.start;
    if (trace.extendBy != 0 && trace.useEnd == trace.extendEnd) p = IntgPointAdd(p, Extension(edge, trace));
    const IntgPoint pixel = IntgPointRound(p);
    ctx.quad[slot + i] = {pixel.x, pixel.y};
  }
  if (ctx.params != nullptr && ctx.params->layout != 0) std::swap(ctx.quad[slot], ctx.quad[slot + 1]);
}

bool IntgStepAlongEdge(IntgDecodeContext& ctx, const IntgLineF& seg, IntgEdgeTraceSpec& trace) {
  IntgLine fixed{IntgPointFromFloat(seg.start), IntgPointFromFloat(seg.end)};
  IntgExtendSegment(fixed, trace);
  if (!IntgRefineBarEdges(fixed, ctx, trace.traceSteps)) return false;
  const int slot = Slot(trace);
  for (int i = 0; i < 2; ++i) {
    const IntgLine& edge = ctx.edges.edgeLines[static_cast<size_t>(i)];
    const IntgPoint p = trace.useEnd ? edge.end : edge.start;
    ctx.edges.sidePoints[static_cast<size_t>(slot + i)] = {p.x >> kIntgFixedBits, p.y >> kIntgFixedBits};
  }
  const Point d = ctx.edges.sidePoints[static_cast<size_t>(slot)] - ctx.edges.sidePoints[static_cast<size_t>(slot + 1)];
  constexpr int kNearestSides = 24;  // squared pixels
  return d.x * d.x + d.y * d.y > kNearestSides;
}

}  // namespace kestro
