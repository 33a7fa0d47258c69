/*
 * Tells the two raw grid sizes apart and writes a raw matrix out as a result. IntgDmRawGridSize
 * resamples the quad to a square patch, keeps the edges of its border band and scores the
 * distances between edge peaks against the module spacing of either size; the lower score wins.
 * IntgDmReportRawMatrix does not call it: it needs the size and the binarised modules in ctx,
 * packs them into ctx.text and reports them.
 */
#include "decoders/integrated/matrix/datamatrix/raw_variant.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/report.h"

namespace kestro {
namespace {

inline constexpr int kPatch = 80;
inline constexpr int kGap = 2;
inline constexpr int kDiffs = kPatch - kGap;
inline constexpr int kBandLines = 10;
inline constexpr int kInnerFirst = 11;  // lines and columns of the patch's inside, which does not count
inline constexpr int kInnerLast = 69;
inline constexpr int kInnerColumnFirst = 10;
inline constexpr int kPeakFloor = 500;
inline constexpr int kMaxPairDistance = 18;
inline constexpr int kMin16 = 1000;
inline constexpr int kMin20 = 3000;

// 10 x the expected distance between edges for 16 and 20 modules over the patch.
template <int Modules, int Count>
constexpr std::array<int, Count> Pattern() {
  std::array<int, Count> p{};
  for (int k = 1; k <= Count; ++k) p[static_cast<size_t>(k - 1)] = 800 * k / Modules;
  return p;
}
inline constexpr auto kPattern16 = Pattern<18, 16>();
inline constexpr auto kPattern20 = Pattern<22, 20>();

// Squared distance from value to the nearest pattern entry. A peak distance of 9 samples comes in
// as 90: kPattern16 has 88, which costs 4, while kPattern20 has 72 and 109, which costs 324.
template <size_t N>
int64_t Deviation(const std::array<int, N>& pattern, int value) {
  int64_t best = INT64_MAX;
  for (const int p : pattern) best = std::min(best, int64_t{value - p} * (value - p));
  return best;
}

inline constexpr uint8_t kRawDetailsLength = 16;

}  // namespace

std::optional<int> IntgDmRawGridSize(const IntgDmContext& ctx) {
  const auto& p = ctx.quad->corners;
  // Rows from the P1-P2 side towards P0-P3, samples from P1 towards P2.
  const IntgPoint across = {static_cast<int32_t>((int64_t{p[kP2].x} - p[kP1].x + p[kP3].x - p[kP0].x) / (2 * kPatch)),
                            static_cast<int32_t>((int64_t{p[kP2].y} - p[kP1].y + p[kP3].y - p[kP0].y) / (2 * kPatch))};
  // Both steps average two opposite sides, so the patch is a parallelogram even where the quad is
  // not one.
  const IntgPoint down = {static_cast<int32_t>((int64_t{p[kP0].x} - p[kP1].x + p[kP3].x - p[kP2].x) / (2 * kPatch)),
                          static_cast<int32_t>((int64_t{p[kP0].y} - p[kP1].y + p[kP3].y - p[kP2].y) / (2 * kPatch))};
  std::array<std::array<int32_t, kDiffs>, kPatch> rising{};
  std::array<std::array<int32_t, kDiffs>, kPatch> falling{};
  for (int line = 0; line < kPatch; ++line) {
    std::array<int32_t, kPatch> s{};
    IntgSampleLine(ctx.decodeContext->image, IntgPointAxpy(line, down, p[kP1]), across, s);
    std::array<int32_t, kDiffs> d{};
    for (int i = 0; i < kDiffs; ++i)
      d[static_cast<size_t>(i)] = s[static_cast<size_t>(i + kGap)] - s[static_cast<size_t>(i)];
    // Blanking the differences here leaves only the border band to produce edges, so data modules
    // inside cannot disturb the spacing.
    if (line >= kInnerFirst && line < kInnerLast) {
      for (int i = kInnerColumnFirst; i < kInnerLast + 1 && i < kDiffs; ++i) d[static_cast<size_t>(i)] = 0;
    }
    for (int i = 0; i + 1 < kDiffs; ++i) {
      // Two neighbouring differences must have the same sign to count, so a single noisy sample
      // that jumps up and back gives no edge.
      const int64_t product = int64_t{d[static_cast<size_t>(i)]} * d[static_cast<size_t>(i + 1)];
      if (product <= 0) continue;
      auto& map = d[static_cast<size_t>(i)] > 0 ? rising : falling;
      map[static_cast<size_t>(line)][static_cast<size_t>(i)] =
          static_cast<int32_t>(std::min<int64_t>(product, INT32_MAX));
    }
  }
  int64_t score16 = 0;
  int64_t score20 = 0;
  for (int band = 0; band < kPatch / kBandLines; ++band) {
    for (const auto* map : {&rising, &falling}) {
      std::array<int64_t, kDiffs> profile{};
      for (int line = band * kBandLines; line < (band + 1) * kBandLines; ++line) {
        for (int i = 0; i < kDiffs; ++i)
          profile[static_cast<size_t>(i)] += (*map)[static_cast<size_t>(line)][static_cast<size_t>(i)];
      }
      std::array<int, kDiffs> peaks{};
      int count = 0;
      for (int i = 1; i + 1 < kDiffs; ++i) {
        const int64_t v = profile[static_cast<size_t>(i)];
        // On a plateau only the last sample can pass, because the right neighbour must be strictly
        // lower; one edge is not counted twice.
        if (v >= kPeakFloor && v >= profile[static_cast<size_t>(i - 1)] && v > profile[static_cast<size_t>(i + 1)]) {
          peaks[static_cast<size_t>(count++)] = i;
        }
      }
      for (int a = 0; a < count; ++a) {
        for (int b = a + 1; b < count; ++b) {
          const int distance = peaks[static_cast<size_t>(b)] - peaks[static_cast<size_t>(a)];
          // Peaks are stored in ascending order, so once one is too far away the later ones are
          // too.
          if (distance > kMaxPairDistance) break;
          score16 += Deviation(kPattern16, 10 * distance);
          score20 += Deviation(kPattern20, 10 * distance);
        }
      }
    }
  }
  // Low sums mean too few edge pairs to judge by, not a good fit: a blank patch scores 0 for both
  // sizes and ends here.
  if (score16 < kMin16 || score20 < kMin20) return std::nullopt;
  const int64_t larger = std::max(score16, score20);
  const int64_t smaller = std::min(score16, score20);
  // The worse score must be at least 1.25 times the better one. 4000 against 4900 is undecided,
  // 4000 against 5000 is accepted.
  if (4 * larger < 5 * smaller) return std::nullopt;
  return score16 < score20 ? 17 : 21;
}

void IntgDmReportRawMatrix(IntgDmContext& ctx) {
  const int bits = ctx.rows * ctx.cols;
  ctx.text[0] = ']';
  ctx.text[1] = 'X';
  ctx.text[2] = 'B';
  // The bits are only ever set below, so the bytes have to be cleared first.
  std::fill(ctx.text.begin() + 3, ctx.text.begin() + 3 + (bits + 7) / 8, 0);
  int bit = 0;
  for (int r = ctx.rows - 1; r >= 0; --r) {
    for (int c = 0; c < ctx.cols; ++c, ++bit) {
      // The highest bit of a byte comes first: bit 10 goes into ctx.text[4] with mask 0x20.
      if (ctx.Dark(r, c)) ctx.text[static_cast<size_t>(3 + bit / 8)] |= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
  }
  ctx.textLength = bits / 8 + 3;
  ctx.result.letter = 'X';
  ctx.result.modifier = 'B';
  ctx.result.data = ctx.text.data();
  ctx.result.length = ctx.textLength;
  ctx.result.details = IntgResultDetails({kRawDetailsLength, 100});
  IntgDecodeContext& dc = *ctx.decodeContext;
  IntgSymbolCornersToResult(dc, ctx.result, 0);
  ctx.decoded = true;
  IntgReportResult(dc, ctx.result);
}

}  // namespace kestro
