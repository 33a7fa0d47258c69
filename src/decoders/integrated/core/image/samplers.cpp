#include "decoders/integrated/core/image/samplers.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "decoders/integrated/core/math/wrap.h"

namespace kestro {

constexpr std::array<std::array<int32_t, 4>, 16> kCubicWeights = {{
    {0, 65536, 0, 0},
    {-2027, 65168, 2647, -252},
    {-3485, 63659, 5948, -585},
    {-4427, 61073, 9893, -1003},
    {-4920, 57514, 14445, -1503},
    {-5040, 53122, 19528, -2073},
    {-4867, 48064, 25032, -2693},
    {-4477, 42528, 30817, -3331},
    {-3944, 36712, 36712, -3944},
    {-3331, 30817, 42528, -4477},
    {-2693, 25032, 48064, -4867},
    {-2073, 19528, 53122, -5040},
    {-1503, 14445, 57514, -4920},
    {-1003, 9893, 61073, -4427},
    {-585, 5948, 63659, -3485},
    {-252, 2647, 65168, -2027},
}};

const std::array<std::array<int32_t, 4>, 16> kIntgCubicWeightsRow = kCubicWeights;

namespace {

// The column weights are the row weights divided by four, halves rounded away from zero.
constexpr std::array<std::array<int32_t, 4>, 16> QuarterWeights(const std::array<std::array<int32_t, 4>, 16>& row) {
  std::array<std::array<int32_t, 4>, 16> column{};
  for (int phase = 0; phase < 16; ++phase) {
    for (int tap = 0; tap < 4; ++tap) {
      const int32_t w = row[phase][tap];
      column[phase][tap] = w >= 0 ? (w + 2) / 4 : -((-w + 2) / 4);
    }
  }
  return column;
}

}  // namespace

const std::array<std::array<int32_t, 4>, 16> kIntgCubicWeightsColumn = QuarterWeights(kCubicWeights);
static_assert(QuarterWeights(kCubicWeights)[5] == std::array<int32_t, 4>{-1260, 13281, 4882, -518});
static_assert(QuarterWeights(kCubicWeights)[12] == std::array<int32_t, 4>{-376, 3611, 14379, -1230});

namespace {

constexpr int32_t kFraction = kIntgQ10One - 1;
constexpr int kRowWeightRound = 2048;  // the row sums drop 12 bits
constexpr int kPhaseShift = 6;         // bits of the q10 position below the sixteenth-pixel phase

// A position in 1/1024 pixel.
struct Q10 {
  int64_t x;
  int64_t y;
};

Q10 FromFixed(IntgPoint p) { return {p.x >> 2, p.y >> 2}; }
Q10 FromFloat(IntgPointF p) { return {SaturatingTrunc(p.x * 1024.0f), SaturatingTrunc(p.y * 1024.0f)}; }
Q10 Offset(Q10 p, int32_t d) { return {p.x + d, p.y + d}; }

// The rows of the frame as the interpolators reach them: through the row mask, or, when every row is taken as it is,
// by a plain pointer walk that a line chooses once for all its samples.
struct MaskedRows {
  const ImageDescriptor& image;
  const uint8_t* operator()(int32_t y) const {
    return image.pixels + static_cast<int64_t>(static_cast<uint32_t>(y) & image.rowMask) * image.stride;
  }
  const uint8_t* At(int32_t y, int32_t x) const { return (*this)(y) + x; }
  // Column x of row y + 1, given `at`, column x of row y.
  const uint8_t* Below(const uint8_t* /*at*/, int32_t y, int32_t x) const { return (*this)(y + 1) + x; }
};

struct PlainRows {
  const uint8_t* pixels;
  int64_t stride;
  const uint8_t* operator()(int32_t y) const { return pixels + y * stride; }
  // A pixel inside the frame lies less than its byte size, a 32-bit count, from the first.
  const uint8_t* At(int32_t y, int32_t x) const { return pixels + (y * static_cast<int32_t>(stride) + x); }
  const uint8_t* Below(const uint8_t* at, int32_t /*y*/, int32_t /*x*/) const { return at + stride; }
};

template <typename Use>
void WithRows(const ImageDescriptor& image, Use use) {
  if (image.rowMask == ~0u) {
    use(PlainRows{image.pixels, image.stride});
  } else {
    use(MaskedRows{image});
  }
}

// The floor of the bilinear value at (x, y) in 1/1024 pixel, which the caller keeps a pixel inside the image.
template <typename Rows>
[[gnu::always_inline]] inline int32_t Bilinear(const Rows& rows, int32_t x, int32_t y) {
  const int32_t cx = x >> kIntgQ10Bits;
  const int32_t cy = y >> kIntgQ10Bits;
  const int32_t fx = x & kFraction;
  const int32_t fy = y & kFraction;
  const uint8_t* above = rows.At(cy, cx);
  const uint8_t* below = rows.Below(above, cy, cx);
  // Along the two rows, then between them: the same sum as the four weighted corners, in fewer steps.
  const int32_t top = (above[0] << kIntgQ10Bits) + fx * (above[1] - above[0]);
  const int32_t bottom = (below[0] << kIntgQ10Bits) + fx * (below[1] - below[0]);
  return ((top << kIntgQ10Bits) + fy * (bottom - top)) >> (2 * kIntgQ10Bits);
}

// On a whole row (phase 0) the column weights give only the row itself, so a line along a row reads one; at every
// other phase all four rows count.
constexpr bool OnlyPhaseZeroSkipsRows(const std::array<std::array<int32_t, 4>, 16>& column) {
  if (column[0][0] != 0 || column[0][1] == 0 || column[0][2] != 0 || column[0][3] != 0) return false;
  for (size_t phase = 1; phase < column.size(); ++phase) {
    for (const int32_t w : column[phase]) {
      if (w == 0) return false;
    }
  }
  return true;
}
constexpr std::array<std::array<int32_t, 4>, 16> kColumnWeights = QuarterWeights(kCubicWeights);
static_assert(OnlyPhaseZeroSkipsRows(kColumnWeights));

// The four pixels p[0..3] of one row under the row weights, rounded to the 12 bits the row sums drop.
[[gnu::always_inline]] inline int32_t RowTaps(const uint8_t* p, const std::array<int32_t, 4>& h) {
  return (kRowWeightRound + h[0] * p[0] + h[1] * p[1] + h[2] * p[2] + h[3] * p[3]) >> 12;
}

// Grey x 256, clamped below at 0; the caller keeps the 4 x 4 neighbourhood inside the image.
template <typename Rows>
[[gnu::always_inline]] inline int32_t Bicubic(const Rows& rows, int32_t x, int32_t y) {
  const int32_t cx = x >> kIntgQ10Bits;
  const int32_t cy = y >> kIntgQ10Bits;
  const auto& h = kCubicWeights[static_cast<size_t>((x >> kPhaseShift) & 15)];
  const int rowPhase = (y >> kPhaseShift) & 15;
  int32_t sum = 0;
  if (rowPhase == 0) {
    sum = kColumnWeights[0][1] * RowTaps(rows.At(cy, cx - 1), h);
  } else {
    const auto& v = kColumnWeights[static_cast<size_t>(rowPhase)];
    const uint8_t* row0 = rows.At(cy - 1, cx - 1);
    const uint8_t* row1 = rows.Below(row0, cy - 1, cx - 1);
    const uint8_t* row2 = rows.Below(row1, cy, cx - 1);
    const uint8_t* row3 = rows.Below(row2, cy + 1, cx - 1);
    sum = v[0] * RowTaps(row0, h) + v[1] * RowTaps(row1, h) + v[2] * RowTaps(row2, h) + v[3] * RowTaps(row3, h);
  }
  return sum < 0 ? 0 : sum >> kIntgQ10Bits;
}

template <typename Rows>
int32_t Nearest(const Rows& rows, int32_t x, int32_t y) {
  return rows(y >> kIntgQ10Bits)[x >> kIntgQ10Bits];
}

bool Fits(Q10 p) {
  constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
  constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
  return p.x >= kLow && p.x <= kHigh && p.y >= kLow && p.y <= kHigh;
}

// The positions whose samples need no test, as one box: a method's window, within the 32 bits that positions keep.
// A line asks it for both its ends, so it is worked out once a line rather than twice from the descriptor.
struct Q10Box {
  int64_t xLow, xHigh, yLow, yHigh;
  bool Contains(Q10 p) const { return p.x >= xLow && p.x <= xHigh && p.y >= yLow && p.y <= yHigh; }
};

// The window `margin` pixels in from every bound (rows only when they are tested); `slack` widens its upper ends for a
// method that cuts positions down to a grid before testing them.
[[gnu::always_inline]] inline Q10Box InsideBox(const ImageDescriptor& image, int margin, int64_t slack) {
  constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
  constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
  const auto low = [&](int32_t bound) { return std::max(int64_t{bound + margin} * kIntgQ10One, kLow); };
  const auto high = [&](int32_t bound) { return std::min(int64_t{bound - margin} * kIntgQ10One + slack, kHigh); };
  Q10Box box{low(image.xMin), high(image.xMax), kLow, kHigh};
  if (image.checkRows) {
    box.yLow = low(image.yMin);
    box.yHigh = high(image.yMax);
  }
  return box;
}

// What a method needs of the image: its window for whole lines, its own test per sample, its value, and the value
// its off-image samples start from. The window is that of its point sampler's test (`IntgOutsideImage10`,
// `IntgOutsideBicubicWindow`).
struct BilinearMethod {
  static Q10Box Inside(const ImageDescriptor& image) { return InsideBox(image, 1, 0); }
  static bool Accepted(const ImageDescriptor& image, int32_t cx, int32_t cy) {
    return cx >= image.xMin && cx < image.xMax - 1 && (!image.checkRows || (cy >= image.yMin && cy < image.yMax - 1));
  }
  template <typename Rows>
  static int32_t Value(const Rows& rows, int32_t x, int32_t y) {
    return Bilinear(rows, x, y);
  }
  static constexpr int32_t kDarkestStart = 256;
};

struct NearestMethod {
  static Q10Box Inside(const ImageDescriptor& image) { return InsideBox(image, 1, 0); }
  static bool Accepted(const ImageDescriptor& image, int32_t cx, int32_t cy) {
    return cx >= image.xMin && cx <= image.xMax && (!image.checkRows || (cy >= image.yMin && cy <= image.yMax));
  }
  template <typename Rows>
  static int32_t Value(const Rows& rows, int32_t x, int32_t y) {
    return Nearest(rows, x, y);
  }
  static constexpr int32_t kDarkestStart = 256;
};

struct BicubicMethod {
  // The window test cuts a position down to a sixteenth of a pixel, 64 units: it passes up to 63 beyond the bound.
  static Q10Box Inside(const ImageDescriptor& image) { return InsideBox(image, 2, kIntgQ10One / 16 - 1); }
  static bool Accepted(const ImageDescriptor& image, int32_t cx, int32_t cy) {
    return cx - 1 > image.xMin && cx + 1 < image.xMax &&
           (!image.checkRows || (cy - 1 > image.yMin && cy + 1 < image.yMax));
  }
  template <typename Rows>
  static int32_t Value(const Rows& rows, int32_t x, int32_t y) {
    return Bicubic(rows, x, y);
  }
  static constexpr int32_t kDarkestStart = std::numeric_limits<int32_t>::max();
};

// What a line sampler does with each value: store it, or add it to what the output holds (32-bit words wrapping), so
// that lines laid side by side are summed without a buffer between them.
enum class Into { Store, Add };

template <Into kInto>
[[gnu::always_inline]] inline void Put(int32_t& out, int32_t v) {
  if constexpr (kInto == Into::Store) {
    out = v;
  } else {
    out = WrapAdd(out, v);
  }
}

// A whole line: untested when both ends lie in the window (a straight line between them stays inside), zeros when
// both lie outside, and otherwise tested sample by sample, the rejected ones taking the darkest accepted value.
template <typename Method, Into kInto = Into::Store>
void SampleAlong(const ImageDescriptor& image, Q10 start, Q10 step, std::span<int32_t> out) {
  const int n = static_cast<int>(out.size());
  if (n == 0) return;
  const Q10 last{start.x + step.x * (n - 1), start.y + step.y * (n - 1)};
  const Q10Box inside = Method::Inside(image);
  const int ends = !inside.Contains(start) + !inside.Contains(last);
  if (ends == 2) {
    if constexpr (kInto == Into::Store) std::fill(out.begin(), out.end(), 0);
    return;
  }
  if (ends == 0) {
    // Every position lies between the two ends, so none leaves 32 bits.
    int32_t x = static_cast<int32_t>(start.x);
    int32_t y = static_cast<int32_t>(start.y);
    const int32_t dx = static_cast<int32_t>(step.x);
    const int32_t dy = static_cast<int32_t>(step.y);
    WithRows(image, [&](const auto& rows) {
      for (int i = 0; i < n; ++i, x = WrapAdd(x, dx), y = WrapAdd(y, dy)) Put<kInto>(out[i], Method::Value(rows, x, y));
    });
    return;
  }
  const auto at = [&](int i) { return Q10{start.x + step.x * i, start.y + step.y * i}; };
  const auto accepted = [&](Q10 p) {
    return Fits(p) && Method::Accepted(image, static_cast<int32_t>(p.x >> kIntgQ10Bits),
                                       static_cast<int32_t>(p.y >> kIntgQ10Bits));
  };
  const auto value = [&](Q10 p) {
    return Method::Value(MaskedRows{image}, static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
  };
  if constexpr (kInto == Into::Store) {
    constexpr int32_t kRejected = -1;
    int32_t darkest = Method::kDarkestStart;
    for (int i = 0; i < n; ++i) {
      const Q10 p = at(i);
      if (!accepted(p)) {
        out[i] = kRejected;
        continue;
      }
      out[i] = value(p);
      darkest = std::min(darkest, out[i]);
    }
    std::replace(out.begin(), out.end(), kRejected, darkest);
  } else {
    // The darkest accepted value is known only once the whole line is read: a short line is stored first, a longer
    // one has its accepted samples read twice.
    constexpr int kStoredFirst = 512;
    if (n <= kStoredFirst) {
      std::array<int32_t, kStoredFirst> line;
      SampleAlong<Method>(image, start, step, std::span(line).first(static_cast<size_t>(n)));
      for (int i = 0; i < n; ++i) Put<kInto>(out[i], line[static_cast<size_t>(i)]);
      return;
    }
    int32_t darkest = Method::kDarkestStart;
    for (int i = 0; i < n; ++i) {
      if (const Q10 p = at(i); accepted(p)) darkest = std::min(darkest, value(p));
    }
    for (int i = 0; i < n; ++i) {
      const Q10 p = at(i);
      Put<kInto>(out[i], accepted(p) ? value(p) : darkest);
    }
  }
}

}  // namespace

namespace {

// One sample through the rows that the image allows, as a line chooses them.
template <typename Value>
int32_t AtPoint(const ImageDescriptor& image, Value value) {
  int32_t v = 0;
  WithRows(image, [&](const auto& rows) { v = value(rows); });
  return v;
}

}  // namespace

int32_t IntgSampleBilinear(const ImageDescriptor& image, IntgPoint p) {
  const int32_t x = p.x >> 2;
  const int32_t y = p.y >> 2;
  if (IntgOutsideImage10(image, x, y)) return 0;
  return AtPoint(image, [&](const auto& rows) { return Bilinear(rows, x, y); });
}

int32_t IntgSampleNearest(const ImageDescriptor& image, IntgPoint p) {
  const int32_t x = (p.x >> 2) + kIntgQ10One / 2;
  const int32_t y = (p.y >> 2) + kIntgQ10One / 2;
  return IntgOutsideImage10(image, x, y) ? 0 : Nearest(MaskedRows{image}, x, y);
}

int32_t IntgSampleBicubic(const ImageDescriptor& image, IntgPoint p) {
  const int32_t x = WrapAdd(p.x, 32) >> 2;
  const int32_t y = WrapAdd(p.y, 32) >> 2;
  if (IntgOutsideBicubicWindow(image, x, y)) return 0;
  return AtPoint(image, [&](const auto& rows) { return Bicubic(rows, x, y); });
}

int32_t IntgSampleBicubicF(const ImageDescriptor& image, IntgPointF p) {
  const Q10 q = Offset(FromFloat(p), 32);
  if (!Fits(q)) return 0;
  const int32_t x = static_cast<int32_t>(q.x);
  const int32_t y = static_cast<int32_t>(q.y);
  if (IntgOutsideBicubicWindow(image, x, y)) return 0;
  return AtPoint(image, [&](const auto& rows) { return Bicubic(rows, x, y); });
}

void IntgSampleLine(const ImageDescriptor& image, IntgPoint start, IntgPoint step, std::span<int32_t> out) {
  SampleAlong<BilinearMethod>(image, FromFixed(start), FromFixed(step), out);
}

void IntgSampleLineNearest(const ImageDescriptor& image, IntgPoint start, IntgPoint step, std::span<int32_t> out) {
  SampleAlong<NearestMethod>(image, Offset(FromFixed(start), kIntgQ10One / 2), FromFixed(step), out);
}

void IntgSampleLineBicubic(const ImageDescriptor& image, IntgPoint start, IntgPoint step, std::span<int32_t> out) {
  SampleAlong<BicubicMethod>(image, {(int64_t{start.x} + 32) >> 2, (int64_t{start.y} + 32) >> 2}, FromFixed(step), out);
}

void IntgSampleLineF(const ImageDescriptor& image, IntgPointF start, IntgPointF step, std::span<int32_t> out) {
  SampleAlong<BilinearMethod>(image, FromFloat(start), FromFloat(step), out);
}

void IntgSampleLineNearestF(const ImageDescriptor& image, IntgPointF start, IntgPointF step, std::span<int32_t> out) {
  SampleAlong<NearestMethod>(image, Offset(FromFloat(start), kIntgQ10One / 2), FromFloat(step), out);
}

void IntgSampleLineBicubicF(const ImageDescriptor& image, IntgPointF start, IntgPointF step, std::span<int32_t> out) {
  SampleAlong<BicubicMethod>(image, Offset(FromFloat(start), 32), FromFloat(step), out);
}

void IntgAddSampleLineF(const ImageDescriptor& image, IntgPointF start, IntgPointF step, std::span<int32_t> sum) {
  SampleAlong<BilinearMethod, Into::Add>(image, FromFloat(start), FromFloat(step), sum);
}

void IntgAddSampleLineBicubicF(const ImageDescriptor& image, IntgPointF start, IntgPointF step,
                               std::span<int32_t> sum) {
  SampleAlong<BicubicMethod, Into::Add>(image, Offset(FromFloat(start), 32), FromFloat(step), sum);
}

int IntgSampleSegment(const ImageDescriptor& image, IntgPoint a, IntgPoint b, std::span<int32_t> out) {
  const int32_t dx = b.x - a.x;
  const int32_t dy = b.y - a.y;
  const int n =
      std::min<int64_t>(std::max(std::abs(int64_t{dx}), std::abs(int64_t{dy})) + 1, static_cast<int64_t>(out.size()));
  IntgSampleSegmentSteps(image, a.x, a.y, dx, dy, out.first(n));
  return n;
}

void IntgSampleSegmentSteps(const ImageDescriptor& image, int32_t x, int32_t y, int32_t dx, int32_t dy,
                            std::span<int32_t> out) {
  if (out.empty()) return;
  const auto direct = [&](int32_t px, int32_t py) {
    return static_cast<int32_t>(image.pixels[static_cast<int64_t>(py) * image.stride + px]);
  };
  const auto sign = [](int32_t v) { return v > 0 ? 1 : -1; };
  if (dx == 0 && dy == 0) {
    std::fill(out.begin(), out.end(), direct(x, y));
    return;
  }
  if (dx == 0) return IntgReadColumnStep(image, x, y, sign(dy), out);
  if (dy == 0) return IntgReadRowStep(image, x, y, sign(dx), out);
  // One pixel per step along the major axis, blending the pixel beside it along the minor axis by the fraction
  // the line has moved across.
  const bool alongX = std::abs(dx) > std::abs(dy);
  const int32_t major = alongX ? std::abs(dx) : std::abs(dy);
  const int32_t minor = alongX ? std::abs(dy) : std::abs(dx);
  const int32_t fraction = static_cast<int32_t>((int64_t{minor} << kIntgQ10Bits) / major);
  const int32_t mx = alongX ? sign(dx) : 0;
  const int32_t my = alongX ? 0 : sign(dy);
  const int32_t nx = alongX ? 0 : sign(dx);
  const int32_t ny = alongX ? sign(dy) : 0;
  int32_t px = x;
  int32_t py = y;
  out[0] = direct(px, py);
  int32_t a = fraction;
  for (size_t i = 1; i < out.size(); ++i) {
    px += mx;
    py += my;
    out[i] = ((kIntgQ10One - a) * direct(px, py) + a * direct(px + nx, py + ny)) >> kIntgQ10Bits;
    a += fraction;
    if (a > kIntgQ10One) {
      a -= kIntgQ10One;
      px += nx;
      py += ny;
    }
  }
}

void IntgClipPointToBox(IntgPoint& p, IntgPoint q, IntgPoint lo, IntgPoint hi) {
  // Moves p along the line to q onto the bound it passes: first in x, then in y.
  const auto clip = [](int32_t& along, int32_t& across, int32_t qAlong, int32_t qAcross, int32_t bound) {
    if (along != qAlong) {
      across += static_cast<int32_t>(int64_t{along - bound} * (qAcross - across) / (along - qAlong));
    }
    along = bound;
  };
  if (p.x < lo.x) {
    clip(p.x, p.y, q.x, q.y, lo.x);
  } else if (p.x > hi.x) {
    clip(p.x, p.y, q.x, q.y, hi.x);
  }
  if (p.y < lo.y) {
    clip(p.y, p.x, q.y, q.x, lo.y);
  } else if (p.y > hi.y) {
    clip(p.y, p.x, q.y, q.x, hi.y);
  }
}

void IntgClipLineToImage(const ImageDescriptor& image, IntgPoint& a, IntgPoint b) {
  IntgClipPointToBox(a, b, {1, 1}, {image.xMax - 1, image.yMax - 1});
}

}  // namespace kestro
