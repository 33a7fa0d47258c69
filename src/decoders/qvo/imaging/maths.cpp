/*
 * Provides the geometry and small linear algebra of the imaging code. Trigonometric tables in
 * whole degrees are computed at compile time from the series below, and the degree functions fold
 * their angle into the range a table covers. ImgRectToQuad fits the fixed-point coefficients that
 * ImgProjective::Map applies to single points. The fitting, intersection and inversion functions
 * report degenerate input through their return value and write their output only on success.
 */
#include "decoders/qvo/imaging/maths.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace kestro {
namespace {

// Series good to far below a thousandth on the ranges the tables use.
constexpr double SinSeries(double x) {
  // Each term follows from the one before, so no factorial or power is computed. The standard sine
  // cannot be relied on in a constant expression.
  double term = x;
  double sum = x;
  for (int k = 1; k < 16; ++k) {
    term *= -x * x / ((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}
constexpr double CosSeries(double x) {
  double term = 1;
  double sum = 1;
  for (int k = 1; k < 16; ++k) {
    term *= -x * x / ((2 * k - 1) * (2 * k));
    sum += term;
  }
  return sum;
}
// atan(x) for 0 <= x <= 1, through atan(x) = 2 atan(x / (1 + sqrt(1 + x^2))) and a series on the halved argument.
constexpr double SqrtNewton(double v) {
  double r = v > 1 ? v : 1;
  for (int k = 0; k < 40; ++k) r = (r + v / r) / 2;
  return r;
}
constexpr double AtanUnit(double x) {
  // For x up to 1, t is at most 0.4142, so the powers shrink at least by a factor of 0.172 per
  // step. At x = 1 the plain series would converge very slowly.
  const double t = x / (1 + SqrtNewton(1 + x * x));
  double term = t;
  double sum = t;
  for (int k = 1; k < 40; ++k) {
    term *= -t * t;
    sum += term / (2 * k + 1);
  }
  return 2 * sum;
}
// The cast cuts towards zero, so the half takes the sign of v: -2.5 becomes -3.
constexpr int RoundToInt(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }
constexpr double kRadiansPerDegree = std::numbers::pi / 180;

// Whole degrees of atan(i / 64).
constexpr auto kArctan64 = [] {
  std::array<int, 65> table{};
  for (int i = 0; i <= 64; ++i) table[i] = RoundToInt(AtanUnit(i / 64.0) / kRadiansPerDegree);
  return table;
}();
static_assert(kArctan64[0] == 0 && kArctan64[64] == 45);

constexpr auto kCos1000 = [] {
  std::array<int, 91> table{};
  for (int d = 0; d <= 90; ++d) table[d] = RoundToInt(1000 * CosSeries(d * kRadiansPerDegree));
  return table;
}();
static_assert(kCos1000[0] == 1000 && kCos1000[60] == 500 && kCos1000[90] == 0);

// tan x 1000; 90 degrees is held as 100.
constexpr auto kTan1000 = [] {
  std::array<int, 91> table{};
  for (int d = 0; d < 90; ++d) {
    const double r = d * kRadiansPerDegree;
    table[d] = RoundToInt(1000 * SinSeries(r) / CosSeries(r));
  }
  table[90] = 100000;
  return table;
}();
static_assert(kTan1000[45] == 1000);

}  // namespace

const std::array<int, 65> kImgArctan64 = kArctan64;

int ImgAtan2Deg(int y, int x) {
  if (x == 0 && y == 0) return 0;
  // The result runs from -180 to 180 and can be either end: (0, -1) gives 180, while y = -1 with x
  // = -1000 rounds to -180.
  return static_cast<int>(std::lround(std::atan2(static_cast<double>(y), static_cast<double>(x)) / kRadiansPerDegree));
}

double ImgTanDeg(int degrees) {
  // The tangent repeats after 180 degrees and changes sign about 90: -45 folds to 135, which gives
  // minus the entry for 45, or -1.
  int folded = degrees % 180;
  if (folded < 0) folded += 180;
  if (folded <= 90) return kTan1000[folded] / 1000.0;
  return -kTan1000[180 - folded] / 1000.0;
}

int ImgCosDeg(int degrees) {
  // The result is the cosine x 1000: 240 degrees gives minus the entry for 60, or -500.
  int folded = degrees % 360;
  if (folded < 0) folded += 360;
  if (folded <= 90) return kCos1000[folded];
  if (folded <= 180) return -kCos1000[180 - folded];
  if (folded <= 270) return -kCos1000[folded - 180];
  return kCos1000[360 - folded];
}

ImgPoint ImgProjective::Map(int64_t u, int64_t v) const {
  const int64_t w = W(u, v);
  if (w == 0) return {};
  const auto rounded = [w](int64_t n) { return static_cast<int>(ImgDiv64(n + (n < 0 ? -(w / 2) : w / 2), w)); };
  return w > 0 ? ImgPoint{rounded(X(u, v)), rounded(Y(u, v))} : ImgPoint{rounded(-X(u, v)), rounded(-Y(u, v))};
}

// The corners are x, y pairs for (u0, v0), (u1, v0), (u1, v1) and (u0, v1), in that order. Returns
// 1, or -1 with map unchanged.
int ImgRectToQuad(int u0, int v0, int u1, int v1, std::span<const int32_t, 8> corners, ImgProjective& map,
                  int tolerance) {
  if (u1 == u0 || v1 == v0) return -1;
  const double x0 = corners[0], y0 = corners[1], x1 = corners[2], y1 = corners[3];
  const double x2 = corners[4], y2 = corners[5], x3 = corners[6], y3 = corners[7];
  // The unit square onto the quad: x = (a s + b t + c) / (g s + h t + 1).
  const double sx = x0 - x1 + x2 - x3;
  const double sy = y0 - y1 + y2 - y3;
  double a, b, c = x0, d, e, f = y0, g = 0, h = 0;
  // Both sums are 0 for a parallelogram, which needs no perspective terms. Within the tolerance
  // the third corner is ignored and missed by (sx, sy): with (0,0), (10,0), (11,10), (0,10) and
  // tolerance 1 it lands on (10,10).
  if (std::abs(sx) <= tolerance && std::abs(sy) <= tolerance) {
    a = x1 - x0;
    b = x3 - x0;
    d = y1 - y0;
    e = y3 - y0;
  } else {
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double den = dx1 * dy2 - dx2 * dy1;
    if (den == 0) return -1;
    g = (sx * dy2 - dx2 * sy) / den;
    h = (dx1 * sy - sx * dy1) / den;
    a = x1 - x0 + g * x1;
    b = x3 - x0 + h * x3;
    d = y1 - y0 + g * y1;
    e = y3 - y0 + h * y3;
  }
  if (a * e - b * d == 0) return -1;
  // Then s = (u - u0) / du and t = (v - v0) / dv.
  const double du = u1 - u0, dv = v1 - v0;
  const double A = a / du, B = b / dv, C = c - a * u0 / du - b * v0 / dv;
  const double D = d / du, E = e / dv, F = f - d * u0 / du - e * v0 / dv;
  const double G = g / du, H = h / dv, I = 1 - g * u0 / du - h * v0 / dv;
  // The denominator must keep one sign over the rectangle, or the quad folds over.
  const double w00 = G * u0 + H * v0 + I, w10 = G * u1 + H * v0 + I;
  const double w11 = G * u1 + H * v1 + I, w01 = G * u0 + H * v1 + I;
  // The denominator is linear in u and v, so its smallest value over the rectangle is at a corner
  // and four tests are enough. The negated form also rejects NaN.
  if (!(w00 > 0 && w10 > 0 && w11 > 0 && w01 > 0)) return -1;
  // A common factor cancels in the quotient. This one brings the mean corner denominator to 2^30,
  // so that small perspective terms survive rounding to integers.
  const double scale = std::ldexp(1.0, 30) / ((w00 + w10 + w11 + w01) / 4);
  const auto fixed = [scale](double v) { return static_cast<int64_t>(std::llround(v * scale)); };
  map = {fixed(A), fixed(B), fixed(C), fixed(D), fixed(E), fixed(F), fixed(G), fixed(H), fixed(I)};
  return 1;
}

namespace {

// Takes a and b in either order, ends included: for 3 between 5 and 1 both factors are -2. When a
// equals b, only that value passes.
bool Between(double v, double a, double b) { return (v - a) * (b - v) >= 0; }

}  // namespace

bool ImgLineIntersect(ImgPoint p0, ImgPoint p1, ImgPoint p2, ImgPoint p3, ImgPoint& out, bool inSegments) {
  const int64_t dx1 = p1.x - p0.x, dy1 = p1.y - p0.y, dx2 = p3.x - p2.x, dy2 = p3.y - p2.y;
  const int64_t det = dx1 * dy2 - dy1 * dx2;
  if (det == 0) return false;
  // p = p0 + t (p1 - p0) with t = num / det.
  const int64_t num = int64_t{p2.x - p0.x} * dy2 - int64_t{p2.y - p0.y} * dx2;
  const auto coordinate = [&](int64_t origin, int64_t delta) {
    // Stays in integers up to one final division. With n = 7 and det = -2, half is 1 and 8 / -2
    // gives -4, which is -3.5 rounded.
    const int64_t n = origin * det + num * delta;
    const int64_t half = n < 0 ? -(std::llabs(det) / 2) : std::llabs(det) / 2;  // away from zero
    return static_cast<int>((n + half) / det);
  };
  const ImgPoint p{coordinate(p0.x, dx1), coordinate(p0.y, dy1)};
  // Tests the rounded point, so a crossing at 10.3 still counts for a segment that ends at 10.
  // ImgLineIntersectF tests the unrounded parameters instead.
  if (inSegments &&
      !(Between(p.x, p0.x, p1.x) && Between(p.y, p0.y, p1.y) && Between(p.x, p2.x, p3.x) && Between(p.y, p2.y, p3.y))) {
    return false;
  }
  out = p;
  return true;
}

bool ImgLineIntersectF(ImgVec2f p0, ImgVec2f p1, ImgVec2f p2, ImgVec2f p3, ImgVec2f& out, bool inSegments) {
  const double dx1 = p1.x - p0.x, dy1 = p1.y - p0.y, dx2 = p3.x - p2.x, dy2 = p3.y - p2.y;
  const double det = dx1 * dy2 - dy1 * dx2;
  if (det == 0) return false;
  const double t = ((p2.x - p0.x) * dy2 - (p2.y - p0.y) * dx2) / det;
  const double s = ((p2.x - p0.x) * dy1 - (p2.y - p0.y) * dx1) / det;
  if (inSegments && (t < 0 || t > 1 || s < 0 || s > 1)) return false;
  out = {static_cast<float>(p0.x + t * dx1), static_cast<float>(p0.y + t * dy1)};
  return true;
}

uint32_t ImgVec2Length(ImgPoint a) {
  // The products are taken in 64 bits because the square of a component above 46340 does not fit
  // an int.
  const double length = std::sqrt(static_cast<double>(int64_t{a.x} * a.x + int64_t{a.y} * a.y));
  return static_cast<uint32_t>(std::lround(length));
}

float ImgVec3fNorm(ImgVec3f a) { return std::sqrt(ImgVec3fDot(a, a)); }

bool ImgMatInvert(std::span<double> m, int n) {
  if (n <= 0 || m.size() < static_cast<size_t>(n) * n) return false;
  std::vector<double> lu(m.begin(), m.begin() + n * n);
  std::vector<int> pivot(n);
  const auto at = [n](std::vector<double>& v, int r, int c) -> double& { return v[r * n + c]; };
  for (int k = 0; k < n; ++k) {
    // Taking the largest entry as pivot limits rounding errors and copes with a zero on the
    // diagonal, as in the rows (0, 1) and (1, 0).
    int best = k;
    for (int r = k + 1; r < n; ++r) {
      if (std::abs(at(lu, r, k)) > std::abs(at(lu, best, k))) best = r;
    }
    if (at(lu, best, k) == 0) return false;
    pivot[k] = best;
    if (best != k) {
      // Whole rows are swapped, including the multipliers stored left of column k. That is what
      // allows the solver below to apply all the swaps to a column before it starts substituting.
      for (int c = 0; c < n; ++c) std::swap(at(lu, k, c), at(lu, best, c));
    }
    for (int r = k + 1; r < n; ++r) {
      at(lu, r, k) /= at(lu, k, k);
      for (int c = k + 1; c < n; ++c) at(lu, r, c) -= at(lu, r, k) * at(lu, k, c);
    }
  }
  // Solve L U x = P e_j for each column j.
  std::vector<double> inverse(n * n);
  std::vector<double> column(n);
  for (int j = 0; j < n; ++j) {
    std::fill(column.begin(), column.end(), 0.0);
    column[j] = 1;
    for (int k = 0; k < n; ++k) std::swap(column[k], column[pivot[k]]);
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < r; ++c) column[r] -= at(lu, r, c) * column[c];
    }
    for (int r = n - 1; r >= 0; --r) {
      for (int c = r + 1; c < n; ++c) column[r] -= at(lu, r, c) * column[c];
      column[r] /= at(lu, r, r);
    }
    for (int r = 0; r < n; ++r) inverse[r * n + j] = column[r];
  }
  std::copy(inverse.begin(), inverse.end(), m.begin());
  return true;
}

void ImgMatMul(std::span<const double> a, std::span<const double> b, std::span<double> c, int n, int m, int p) {
  // The product is built in its own buffer, so c may be the same matrix as a or b.
  std::vector<double> product(static_cast<size_t>(n) * p, 0.0);
  for (int r = 0; r < n; ++r) {
    for (int k = 0; k < m; ++k) {
      for (int col = 0; col < p; ++col) product[r * p + col] += a[r * m + k] * b[k * p + col];
    }
  }
  std::copy(product.begin(), product.end(), c.begin());
}

}  // namespace kestro
