// The Aztec bullseye search. On a scan line, five runs of about one module round a centre run; confirmed by the
// same runs down the column through it, along the row through the corrected centre, and along the two diagonals;
// then radial profiles find the light ring three modules out, whose square gives the module vectors.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/locate/row_scan.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/report.h"
#include "decoders/integrated/core/session/request.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/aztec/aztec.h"
#include "decoders/integrated/matrix/aztec/context.h"

namespace kestro {
namespace {

constexpr int kSmallWidth = 19;  // pixels across the five central runs
constexpr int kShortestCut = 15;
constexpr int kLongestCut = 300;
constexpr int kNotifyModeMessage = 14;
constexpr int kMinContrast = 30;

using Stage = bool (*)(IntgAztecContext& az, std::span<const int32_t, 6> e);

// The five runs between six signed edges: at least 8 pixels together, within [2, limit] times the centre run, the
// outer pairs alike.
bool CheckRuns(std::span<const int32_t, 6> e, int limit) {
  std::array<int32_t, 5> r{};
  for (size_t i = 0; i < r.size(); ++i) r[i] = std::abs(e[i + 1]) - std::abs(e[i]);
  const int32_t total = std::abs(e[5]) - std::abs(e[0]);
  if (total <= 8 || total < 2 * r[2] || total > limit * r[2]) return false;
  const auto within = [](int32_t a, int32_t b, int32_t num, int32_t den) {
    return a * den <= b * num && b * den <= a * num;
  };
  if (!within(r[0], r[4], 2, 1) || !within(r[1], r[3], 2, 1)) return false;
  if (!within(r[0] + r[4], r[1] + r[3], 3, 1) && !within(r[0] + r[1], r[3] + r[4], 3, 2)) return false;
  return true;
}

// Walks the edge list for the three run patterns of a bullseye's middle and hands each to the next stage.
bool ScanRuns(IntgAztecContext& az, std::span<const int32_t> edges, int limit, Stage next) {
  uint32_t history = 0;
  for (size_t i = 0; i < edges.size(); ++i) {
    history = (history << 1 | (edges[i] < 0 ? 1 : 0)) & 0xFF;
    const auto tryEdges = [&](std::initializer_list<int> back) {
      std::array<int32_t, 6> e{};
      size_t k = 0;
      for (const int b : back) e[k++] = edges[i - static_cast<size_t>(b)];
      return CheckRuns(e, limit) && next(az, e);
    };
    // Eight alternating edges also hold the six of the second pattern: where the first fails, a blurred centre
    // module may have left the six about a single wide centre run.
    if (i >= 7 && history == 0xAA && tryEdges({7, 6, 5, 2, 1, 0})) return true;
    if (i >= 5 && (history & 0x3F) == 0x2A && tryEdges({5, 4, 3, 2, 1, 0})) return true;
    if (i >= 6 && (history & 0x77) == 0x52 && tryEdges({6, 5, 4, 2, 1, 0})) return true;
  }
  return false;
}

}  // namespace

int IntgRepairEdgeAlternation(std::span<int32_t> edges, int count, std::span<const int32_t> gradient, int32_t offset) {
  std::array<int32_t, kIntgAztecMostEdges> repaired{};
  size_t n = 0;
  const auto at = [&](int32_t edge) { return std::abs(edge) - offset; };
  const auto slope = [&](int i) {
    return i >= 0 && static_cast<size_t>(i) < gradient.size() ? gradient[static_cast<size_t>(i)] : 0;
  };
  for (int k = 0; k < count; ++k) {
    const int32_t edge = edges[static_cast<size_t>(k)];
    if (n == 0 || (edge < 0) != (repaired[n - 1] < 0)) {
      if (n < repaired.size()) repaired[n++] = edge;
      continue;
    }
    // Two edges of one direction: one too many when the slope keeps its sign between them, else one missing at
    // the slope's opposite extreme.
    const int from = at(repaired[n - 1]);
    const int to = at(edge);
    const int32_t sign = slope(from) >= 0 ? 1 : -1;
    int extreme = -1;
    int32_t most = 0;
    for (int i = from + 1; i < to; ++i) {
      const int32_t opposite = -sign * slope(i);
      if (opposite > most) {
        most = opposite;
        extreme = i;
      }
    }
    if (extreme < 0) {
      if (std::abs(slope(to)) > std::abs(slope(from))) repaired[n - 1] = edge;
      continue;
    }
    // An edge's sign is the opposite of its slope's.
    const int32_t inserted = sign > 0 ? extreme + offset : -(extreme + offset);
    if (n < repaired.size()) repaired[n++] = inserted;
    if (n < repaired.size()) repaired[n++] = edge;
  }
  std::copy_n(repaired.begin(), std::min(n, edges.size()), edges.begin());
  return static_cast<int>(std::min(n, edges.size()));
}

namespace {

// The signed edges of a profile: falling differences into dark negative, in the pass's polarity.
int ProfileEdges(const IntgAztecContext& az, std::span<const int32_t> values,
                 std::array<int32_t, kIntgAztecMostEdges>& edges, int32_t origin) {
  std::array<int32_t, kIntgAztecMostEdges> gradient{};
  const int n = static_cast<int>(values.size());
  if (!az.small) {
    // Pair sums three apart, placed two pixels on.
    const int m = n - 4;
    for (int i = 0; i < m; ++i) {
      const int32_t s0 = values[static_cast<size_t>(i)] + values[static_cast<size_t>(i + 1)];
      const int32_t s3 = values[static_cast<size_t>(i + 3)] + values[static_cast<size_t>(i + 4)];
      gradient[static_cast<size_t>(i)] = az.inverted ? s0 - s3 : s3 - s0;
    }
    const int count = IntgFindProfileEdges(gradient.data(), edges.data(), origin + 2, m, IntgEdgeMode::Normal);
    if (!IntgEngineSettings().On(IntgSetting::PrefilteredImage)) return count;
    // The stretched grey scale breaks some runs with extra or lost edges.
    return IntgRepairEdgeAlternation(std::span(edges), count,
                                     std::span<const int32_t>(gradient).first(static_cast<size_t>(m)), origin + 2);
  }
  const int m = n - 1;
  for (int i = 0; i < m; ++i) {
    const int32_t d = values[static_cast<size_t>(i + 1)] - values[static_cast<size_t>(i)];
    gradient[static_cast<size_t>(i)] = az.inverted ? -d : d;
  }
  return IntgFindProfileEdges(gradient.data(), edges.data(), origin, m, IntgEdgeMode::SmallRings);
}

IntgPointF operator+(IntgPointF a, IntgPointF b) { return {a.x + b.x, a.y + b.y}; }
IntgPointF operator-(IntgPointF a, IntgPointF b) { return {a.x - b.x, a.y - b.y}; }
IntgPointF operator*(float k, IntgPointF a) { return {k * a.x, k * a.y}; }

// Along each of eight directions the light ring three modules out on both sides; four squares through them, the one
// with the most contrast across its sides kept.
bool LocateSquare(IntgAztecContext& az) {
  constexpr int kDirections = 8;
  constexpr int kSamples = 45;
  constexpr int kLead = 22;
  const ImageDescriptor& image = az.decodeContext->image;
  const float step = static_cast<float>(az.width) / 25.0f;
  const IntgPointF centre = 0.25f * (az.cutEnds[0] + az.cutEnds[1] + az.cutEnds[2] + az.cutEnds[3]);
  std::array<IntgPointF, 2 * kDirections> points{};
  for (int d = 0; d < kDirections; ++d) {
    const float angle = std::numbers::pi_v<float> * static_cast<float>(d) / kDirections;
    const IntgPointF dir{step * std::cos(angle), step * std::sin(angle)};
    std::array<int32_t, kSamples> s{};
    IntgSampleLineBicubicF(image, centre - static_cast<float>(kLead) * dir, dir, s);
    if (az.inverted) {
      for (int32_t& v : s) v = 255 * 256 - v;
    }
    const auto [lo, hi] = std::minmax_element(s.begin() + 10, s.begin() + 35);
    if (*hi - *lo < kMinContrast * 256) return false;
    const int32_t mid = (*lo + *hi) / 2;
    // The changes along the profile, as the index of the first sample past each.
    std::array<int, kSamples> changes{};
    int count = 0;
    for (int i = 1; i < kSamples; ++i) {
      if ((s[static_cast<size_t>(i)] > mid) != (s[static_cast<size_t>(i - 1)] > mid))
        changes[static_cast<size_t>(count++)] = i;
    }
    // The dark run over the centre: its edges are changes k + 3 and k + 4; the light ring three out lies between
    // changes k and k + 1 and between k + 6 and k + 7.
    const auto middle = [&](int a) {
      return 0.5f * static_cast<float>(changes[static_cast<size_t>(a)] + changes[static_cast<size_t>(a + 1)]) - 0.5f;
    };
    const auto darkAfter = [&](int change) {
      return s[static_cast<size_t>(changes[static_cast<size_t>(change)])] <= mid;
    };
    const auto at = [&](int change) { return changes[static_cast<size_t>(change)]; };
    const auto keep = [&](int nearRun, int farRun) {
      points[static_cast<size_t>(d)] = centre + (middle(nearRun) - kLead) * dir;
      points[static_cast<size_t>(d + kDirections)] = centre + (middle(farRun) - kLead) * dir;
    };
    bool found = false;
    for (int k = 0; k + 7 < count && !found; ++k) {
      if (darkAfter(k + 3) && at(k + 3) <= 24 && at(k + 4) >= 20) {
        keep(k, k + 6);
        found = true;
      }
    }
    // A profile that passes beside the centre module sees the light first ring over the centre instead; the third
    // ring lies two changes out on either side.
    for (int k = 0; k + 5 < count && !found; ++k) {
      if (!darkAfter(k + 2) && at(k + 2) <= 22 && at(k + 3) > 21) {
        keep(k, k + 4);
        found = true;
      }
    }
    if (!found) return false;
  }
  // Going round: direction d's near point at angle d, its far point at angle d + 180 degrees.
  std::array<IntgPointF, 2 * kDirections> ring{};
  for (int d = 0; d < kDirections; ++d) {
    ring[static_cast<size_t>(d)] = points[static_cast<size_t>(d + kDirections)];
    ring[static_cast<size_t>(d + kDirections)] = points[static_cast<size_t>(d)];
  }
  float bestScore = -1e30f;
  std::array<IntgPointF, 4> best{};
  for (int k = 0; k < 4; ++k) {
    std::array<IntgPointF, 4> corners{};
    for (int side = 0; side < 4; ++side) {
      const auto p = [&](int i) { return ring[static_cast<size_t>((k + 4 * side + i) % 16)]; };
      const auto q = [&](int i) { return ring[static_cast<size_t>((k + 4 * (side + 1) + i) % 16)]; };
      const auto corner = IntgIntersectPointsF(p(0), p(2), q(0), q(2));
      // Nearly parallel sides meet too far out for a pixel position.
      if (!corner || !IntgPointFromFloatChecked(*corner)) return false;
      corners[static_cast<size_t>(side)] = *corner;
    }
    float score = 0;
    const IntgPointF c = 0.25f * (corners[0] + corners[1] + corners[2] + corners[3]);
    for (int side = 0; side < 4; ++side) {
      const IntgPointF a = corners[static_cast<size_t>(side)], b = corners[static_cast<size_t>((side + 1) % 4)];
      // A seventh of the side inward, square to it.
      const IntgPointF seventh = (1.0f / 7.0f) * (b - a);
      IntgPointF inward{-seventh.y, seventh.x};
      const IntgPointF m = 0.5f * (a + b);
      if (inward.x * (c.x - m.x) + inward.y * (c.y - m.y) < 0) inward = (-1.0f) * inward;
      for (int j = 0; j < 7; ++j) {
        const IntgPointF on = a + (static_cast<float>(j) + 0.5f) * seventh;
        const IntgPointF in = on + inward;
        score += static_cast<float>(IntgSampleBicubicF(image, on) - IntgSampleBicubicF(image, in)) *
                 (az.inverted ? -1.0f : 1.0f);
      }
    }
    if (score > bestScore) {
      bestScore = score;
      best = corners;
    }
  }
  az.centre = 0.25f * (best[0] + best[1] + best[2] + best[3]);
  const IntgPointF d1 = (1.0f / 6.0f) * (best[2] - best[0]);
  const IntgPointF d2 = (1.0f / 6.0f) * (best[3] - best[1]);
  az.axisX = 0.5f * (d1 + (-1.0f) * d2);
  az.axisY = 0.5f * (d1 + d2);
  return true;
}

bool LocateBullseye(IntgAztecContext& az) {
  IntgDecodeContext& ctx = *az.decodeContext;
  ctx.segment = {{az.scanX, az.scanRow}, {az.scanX, az.scanRow}};
  if (IntgLineHitsFoundRegion(ctx, false)) return false;
  if (!LocateSquare(az)) return false;
  // From the centre outward: each ring's corners are sought where the previous ring's square predicts them.
  for (int ring = 1; ring <= 3; ++ring) IntgAztecRefineRing(az, ring);
  const bool modeRead = IntgDecodeAztecSymbol(az);
  if (modeRead && IntgHostNotify(kNotifyModeMessage) == kIntgHostStop) IntgAbandonDecode();
  // A bullseye whose mode message does not read lets the scan line go on: on a full-range bullseye every run is one
  // module, and the first window of runs that passes the cuts may lie about a ring beside the centre.
  return modeRead;
}

// The central run of a diagonal cut straddles the profile's middle sample, by a quarter of the two runs' lengths
// about it, or by their whole length on the diagonal of a small bullseye.
bool CentredBy(std::span<const int32_t, 6> e, int32_t scale) {
  constexpr int32_t kTwiceMiddle = 101;
  const int32_t p1 = std::abs(e[1]), p2 = std::abs(e[2]), p3 = std::abs(e[3]), p4 = std::abs(e[4]);
  return std::abs(p2 + p3 - kTwiceMiddle) * scale <= (p3 - p1) + (p4 - p2);
}
// The cut's end points: the middles of its outermost runs.
bool KeepEnds(IntgAztecContext& az, std::span<const int32_t, 6> e) {
  const auto middle = [&](size_t a) { return static_cast<float>((std::abs(e[a]) + std::abs(e[a + 1])) >> 1); };
  const size_t first = az.antiCut ? 2 : 0;
  az.cutEnds[first] = az.cutOrigin + middle(0) * az.cutStep;
  az.cutEnds[first + 1] = az.cutOrigin + middle(4) * az.cutStep;
  return true;
}
bool Centred(IntgAztecContext& az, std::span<const int32_t, 6> e) { return CentredBy(e, 4) && KeepEnds(az, e); }
bool CentredLoosely(IntgAztecContext& az, std::span<const int32_t, 6> e) { return CentredBy(e, 1) && KeepEnds(az, e); }

constexpr int kDiagonalSamples = 101;

// Signed as the row lists of the first pass are: into the symbol's light negative.
int32_t DiagonalEdge(const IntgAztecContext& az, int i, bool intoLight) {
  return (az.inverted ? !intoLight : intoLight) ? -i : i;
}

// A small bullseye's rings are a module or less of blurred grey, which may stay on one side of the central samples'
// mid grey: the profile is cut into its monotone stretches, between neighbouring turning points, and a stretch is an
// edge when it passes the mid of the whole profile's extremes, at the first sample beyond it.
int SmallRingEdges(const IntgAztecContext& az, std::span<const int32_t, kDiagonalSamples> s,
                   std::array<int32_t, kDiagonalSamples>& edges) {
  const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
  const int32_t mid = (*lo + *hi) / 2;
  int count = 0;
  int from = 0;  // the stretch's first sample: the last turning point
  int direction = 0;
  const auto endStretch = [&](int to) {
    const int32_t a = s[static_cast<size_t>(from)], b = s[static_cast<size_t>(to)];
    if (std::min(a, b) > mid || std::max(a, b) <= mid) return;
    const bool intoLight = b > a;
    int at = from + 1;
    while (at < to && (s[static_cast<size_t>(at)] > mid) != intoLight) ++at;
    edges[static_cast<size_t>(count++)] = DiagonalEdge(az, at, intoLight);
  };
  for (int i = 1; i < kDiagonalSamples; ++i) {
    const int32_t d = s[static_cast<size_t>(i)] - s[static_cast<size_t>(i - 1)];
    if (d == 0) continue;
    const int now = d > 0 ? 1 : -1;
    if (direction != 0 && now != direction) {
      endStretch(i - 1);
      from = i - 1;
    }
    direction = now;
  }
  endStretch(kDiagonalSamples - 1);
  return count;
}

// A sample is light above the mid grey of the central samples; on a stretched grey scale the threshold moves a
// quarter of the way to the extreme away from the state last seen, so that noise about it makes no edges.
int DiagonalEdges(const IntgAztecContext& az, std::span<const int32_t, kDiagonalSamples> s,
                  std::array<int32_t, kDiagonalSamples>& edges) {
  if (az.small) return SmallRingEdges(az, s, edges);
  constexpr int kMiddle = kDiagonalSamples / 2;
  constexpr int kCentral = 10;  // samples either side of the middle
  const auto [lo, hi] = std::minmax_element(s.begin() + kMiddle - kCentral, s.begin() + kMiddle + kCentral + 1);
  const int32_t mid = (*lo + *hi) / 2;
  const int32_t hysteresis = IntgEngineSettings().On(IntgSetting::PrefilteredImage) ? (*hi - mid) / 4 : 0;
  int count = 0;
  bool light = s[0] > mid;
  for (int i = 1; i < kDiagonalSamples; ++i) {
    const int32_t threshold = light ? mid - hysteresis : mid + hysteresis;
    const bool now = s[static_cast<size_t>(i)] > threshold;
    if (now == light) continue;
    light = now;
    edges[static_cast<size_t>(count++)] = DiagonalEdge(az, i, light);
  }
  return count;
}

// The cuts along the diagonals through the centre.
bool DiagonalCut(IntgAztecContext& az, bool anti) {
  constexpr int kSamples = kDiagonalSamples;
  constexpr int kMiddle = kSamples / 2;
  const ImageDescriptor& image = az.decodeContext->image;
  const float step = static_cast<float>(az.width) / 64.0f;
  const IntgPointF dir{step, anti ? -step : step};
  const IntgPointF centre{static_cast<float>(az.centreX), static_cast<float>(az.centreY)};
  std::array<int32_t, kSamples> s{};
  az.antiCut = anti;
  az.cutOrigin = centre - static_cast<float>(kMiddle) * dir;
  az.cutStep = dir;
  if (az.small) {
    IntgSampleLineBicubicF(image, az.cutOrigin, dir, s);
  } else {
    IntgSampleLineF(image, az.cutOrigin, dir, s);
  }
  std::array<int32_t, kSamples> edges{};
  const int count = DiagonalEdges(az, s, edges);
  const bool loose = az.small && !anti;
  return ScanRuns(az, std::span(edges).first(static_cast<size_t>(count)), az.small ? 5 : 3,
                  loose ? CentredLoosely : Centred);
}

bool CrossCheck(IntgAztecContext& az, std::span<const int32_t, 6> e) {
  // The row profile's edges stand where the grey changes, unlike the scan line's, which lie two pixels before it.
  const int32_t x = (std::abs(e[2]) + std::abs(e[3])) / 2;
  if (std::abs(2 * x - 2 * az.centreX) > 2 * std::abs(az.centreY - az.scanRow) + 3) return false;
  if (IntgHostMayContinue() == kIntgHostStop) IntgAbandonDecode();
  az.centreX = x;
  az.width = std::abs(e[5]) - std::abs(e[0]);
  if (az.width < kSmallWidth) az.small = true;
  if (IntgEngineSettings().On(IntgSetting::RegisterOnly)) return false;
  if (!DiagonalCut(az, false) || !DiagonalCut(az, true)) return false;
  return LocateBullseye(az);
}

bool HorizontalCheck(IntgAztecContext& az, std::span<const int32_t, 6> e) {
  const int32_t top = std::abs(e[2]), bottom = std::abs(e[3]);
  if (az.scanRow < top || az.scanRow > bottom) return false;
  az.centreY = (top + bottom) / 2;
  const int32_t w = std::abs(e[5]) - std::abs(e[0]);
  if (w < kSmallWidth) az.small = true;
  const ImageDescriptor& image = az.decodeContext->image;
  const int32_t x0 = std::max(az.centreX - w, image.xMin), x1 = std::min(az.centreX + w, image.xMax);
  if (x1 - x0 < kShortestCut) return false;
  std::array<int32_t, kIntgAztecMostEdges> values{};
  const int n = std::min(x1 - x0, kLongestCut);
  IntgReadRow(image, x0, az.centreY, std::span(values).first(static_cast<size_t>(n)));
  std::array<int32_t, kIntgAztecMostEdges> edges{};
  const int count = ProfileEdges(az, std::span(values).first(static_cast<size_t>(n)), edges, x0);
  return ScanRuns(az, std::span(edges).first(static_cast<size_t>(count)), az.small ? 5 : 3, CrossCheck);
}

bool VerticalCheck(IntgAztecContext& az, std::span<const int32_t, 6> e) {
  IntgDecodeContext& ctx = *az.decodeContext;
  az.centreX = (std::abs(e[3]) + std::abs(e[2])) / 2 + 2;
  az.scanX = az.centreX;
  ctx.segment = {{az.centreX, az.scanRow}, {az.centreX, az.scanRow}};
  if (IntgLineHitsFoundRegion(ctx, false)) return false;
  const int32_t w = std::abs(e[5]) - std::abs(e[0]);
  az.small = w < kSmallWidth;
  const ImageDescriptor& image = ctx.image;
  int32_t y0 = std::max(az.scanRow - w, image.yMin), y1 = std::min(az.scanRow + w, image.yMax);
  if (y1 - y0 < kShortestCut) return false;
  if (y1 - y0 > kLongestCut) {  // the longest cut centred on the row, kept inside the image
    y0 = std::clamp(az.scanRow - kLongestCut / 2, image.yMin, y1 - kLongestCut);
    y1 = y0 + kLongestCut;
  }
  std::array<int32_t, kIntgAztecMostEdges> values{};
  const int n = y1 - y0;
  IntgReadColumn(image, az.centreX, y0, std::span(values).first(static_cast<size_t>(n)));
  std::array<int32_t, kIntgAztecMostEdges> edges{};
  const int count = ProfileEdges(az, std::span(values).first(static_cast<size_t>(n)), edges, y0);
  return ScanRuns(az, std::span(edges).first(static_cast<size_t>(count)), 5, HorizontalCheck);
}

void Report(IntgAztecContext& az) {
  IntgDecodeContext& ctx = *az.decodeContext;
  IntgResult& result = az.result;
  result = {};
  result.letter = 'z';
  result.modifier = az.text[2];
  result.data = az.text.data();
  result.length = az.length;
  const Point centre = IntgQuadCentre(ctx);
  result.centreX = centre.x;
  result.centreY = centre.y;
  result.details = IntgResultDetails::Sized({az.quality, az.shape.Size(), az.readerInitialisation ? 1 : 0});
  IntgSymbolCornersToResult(ctx, result, 0);
  IntgReportResult(ctx, result);
}

}  // namespace

bool IntgDecodeAztecSymbol(IntgAztecContext& az) {
  az.mapInUse = false;
  if (!IntgAztecReadModeMessage(az)) return false;
  const bool read = (IntgAztecReadLayers(az, az.contrast) && IntgAztecCorrect(az)) ||
                    (IntgAztecRebinarize(az) && IntgAztecCorrect(az));
  if (!read) return true;
  IntgDecodeContext& ctx = *az.decodeContext;
  const int h = az.shape.Size() / 2 + 1;
  const std::array<std::array<int, 2>, 4> kCorners = {{{-h, h}, {-h, -h}, {h, h}, {h, -h}}};
  for (size_t i = 0; i < kCorners.size(); ++i) {
    const IntgPointF p = IntgAztecModuleToImage(az, kCorners[i][0], kCorners[i][1]);
    ctx.quad[static_cast<int>(i)] = {static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y))};
  }
  IntgAddFoundRegion(ctx, 0);
  if (IntgAztecDecodeText(az)) Report(az);
  return true;
}

void IntgDecodeAztecCandidates(int32_t row, std::span<int32_t> edges, IntgDecodeContext& ctx) {
  const int32_t options = ctx.params->aztecOptions;
  for (int pass = 0; pass < 2; ++pass) {
    if (((options >> pass) & 1) == 0) continue;
    const bool reversed = pass == 0;
    if (reversed) {
      for (int32_t& e : edges) e = -e;
    }
    static IntgAztecContext az;
    az.decodeContext = &ctx;
    az.inverted = !reversed;  // the row lists come with edges into light negative
    az.scanRow = row;
    ScanRuns(az, edges, 5, VerticalCheck);
    if (reversed) {
      for (int32_t& e : edges) e = -e;
    }
  }
}

void IntgInstallAztec() { IntgEntries().decodeAztecCandidates = IntgDecodeAztecCandidates; }

}  // namespace kestro
