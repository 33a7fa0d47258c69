/*
 * Turns the line found along a postal code into a list of bars, each with a state telling whether
 * it reaches above and below the tracker. IntgPostalMeasureBars runs the stages in a fixed order:
 * walk from the middle to both ends, sample a strip of rows, follow the band of bars through it,
 * sum its rows into three zone profiles, find the bars in the filtered centre profile, and compare
 * their levels with local thresholds. The stages hand results on through the one static
 * Measurement m, so each relies on those before it and two measurements must not overlap.
 */
#include "decoders/integrated/postal/bar_measure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/arrays.h"
#include "decoders/integrated/core/math/fft.h"
#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/core/math/wrap.h"
#include "decoders/integrated/core/session/context.h"

namespace kestro {
namespace {

constexpr int kRows = kIntgPostalStripRows;
constexpr int kCentreRow = 19;  // the finder's line
constexpr int kBlock = kIntgPostalBlockSamples;
constexpr int kMaxBlocks = kIntgPostalMaxBlocks;
constexpr int kProfile = kIntgPostalProfileLength;

// The skew estimate: three lines, the outer two this many perpendicular steps beside the middle one.
constexpr int kSkewOffset = 3;
constexpr int kSkewMostSamples = 200;
constexpr int kSkewShifts = 5;
constexpr float kSkewDamping = 0.75f;

// The walk to the code's ends.
constexpr int kWalkBudget = 32;  // steps, both walks together
constexpr int kProbeSamples = 32;
constexpr int kProbeLines = 5;
constexpr int32_t kProbeClip = 30;
constexpr float kMostDrift = 2.75f;  // probe spacings off the line
constexpr int32_t kLeastEnergy = 500;
constexpr int kWalkStride = 16;  // samples a step
constexpr int kWalkEndReach = 32;
constexpr int kPostnetProbeSpacing = 2;
constexpr int kFourStateProbeSpacing = 3;

// The band search over the activity map.
constexpr int kActivityFirstRow = -4;
// Each filter reads beyond its own rows: smoothing at -1 to 39 needs gradients at -3 to 41, and
// those need activity at -4 to 42. These bounds have to change together.
constexpr int kActivityRows = kRows + 8;
constexpr int kGradientFirstRow = -3;
constexpr int kGradientLastRow = 41;
constexpr int kSmoothFirstRow = -1;
constexpr int kSmoothLastRow = 39;
constexpr int32_t kBandTurnPenalty = 2500;
constexpr int32_t kOutside = -1000000000;
struct BandShape {
  // Activity rises at a and b and falls at c and d, going down the strip: a to d spans the symbol,
  // b to c the tracker.
  int a, b, c, d;  // the four edge rows around the band's centre
};
constexpr std::array<BandShape, 3> kBandShapes{{{-7, -2, 2, 7}, {-9, -3, 3, 9}, {-11, -4, 4, 11}}};

// Zone edges: histogram indices of offsets -15..15 from the band's centre.
constexpr int kEdgeHistogram = 31;
constexpr int kEdgeCentre = 15;

// Bars.
constexpr int kFftLog2 = 9;  // 1024 real samples
constexpr int kFftSize = 2 << kFftLog2;
// The profile has two entries a sample, so bins 92 to 143 of a 1024-point transform are bar
// pitches of about 11.1 down to 7.2 entries, or 5.6 down to 3.6 samples.
constexpr int kFirstBarBin = 92;
constexpr int kLastBarBin = 143;
constexpr int kPassHalfWidth = 20;  // bins
constexpr int kInverseShift = 10;
constexpr int kFirstBarPosition = 6;
constexpr int kLeastBars = 8;
constexpr int32_t kClassContrast = 384;
constexpr int kTrackerMean = 7;
constexpr int kGapMean = 6;
constexpr int kThresholdEdge = 3;

template <int First, int Count>
class RowTable {
 public:
  int32_t& operator()(int row, int block) {
    return rows_[static_cast<size_t>(row - First)][static_cast<size_t>(block)];
  }
  int32_t operator()(int row, int block) const {
    return rows_[static_cast<size_t>(row - First)][static_cast<size_t>(block)];
  }

 private:
  std::array<std::array<int32_t, kMaxBlocks>, Count> rows_{};
};

// A bar list with one spare entry before its first, which the running mean of the gaps writes.
struct GapLevels {
  std::array<int32_t, kIntgPostalMaxBars + 1> store{};
  int32_t& operator[](int i) { return store[static_cast<size_t>(i + 1)]; }
};

struct ZoneEdges {
  int symbolTop = 0;
  int trackerTop = 0;
  int trackerBottom = 0;
  int symbolBottom = 0;
};

struct Measurement {
  std::array<std::array<int32_t, kIntgPostalMaxSamples>, kRows> strip{};
  int samples = 0;  // N
  int blocks = 0;

  RowTable<kActivityFirstRow, kActivityRows> activity;
  RowTable<kGradientFirstRow, kGradientLastRow - kGradientFirstRow + 1> gradient;
  RowTable<kSmoothFirstRow, kSmoothLastRow - kSmoothFirstRow + 1> smoothed;
  RowTable<0, kMaxBlocks> bandScore;  // by row - the shape's first row
  std::array<int32_t, kMaxBlocks> path{};
  ZoneEdges zones;

  std::array<int32_t, kProfile> gathered{};
  std::array<int32_t, kProfile> doubled{};
  std::array<int32_t, kProfile> reference{};
  std::array<int32_t, kProfile> centreProfile{};
  std::array<int32_t, kProfile> topProfile{};
  std::array<int32_t, kProfile> bottomProfile{};
  std::array<int32_t, kFftSize> fft{};

  std::array<int32_t, kIntgPostalMaxBars> barCentre{};
  std::array<int32_t, kIntgPostalMaxBars> barTop{};
  std::array<int32_t, kIntgPostalMaxBars> barBottom{};
  std::array<GapLevels, 2> gap{};
  std::array<int32_t, kIntgPostalMaxBars> trackerLevel{};
  std::array<std::array<int32_t, kIntgPostalMaxBars>, 2> zoneThreshold{};
};

// Not cleared between calls: entries beyond m.samples, m.blocks or the current bar count still
// hold older values, so loops must keep to those limits.
Measurement m;

int32_t Clip(int32_t v) { return std::clamp(v, -kProbeClip, kProbeClip); }

IntgPoint Fixed(Point p) { return {WrapShl(p.x, kIntgFixedBits), WrapShl(p.y, kIntgFixedBits)}; }
Point Pixels(IntgPoint p) { return {p.x >> kIntgFixedBits, p.y >> kIntgFixedBits}; }
IntgPoint Scaled(float k, IntgPoint p) {
  return {SaturatingTrunc(k * static_cast<float>(p.x)), SaturatingTrunc(k * static_cast<float>(p.y))};
}

// --- The line: its skew and its ends --------------------------------------------------------------------------------

// How strongly the bars oscillate along a probe line: the product of falling and rising differences.
int32_t ProbeEnergy(const std::array<int32_t, kProbeSamples>& s) {
  // Each product compares a sample with the ones two before and two after it: levels 40, 10, 40
  // give 30 * 30 = 900, while a ramp 10, 20, 30 gives -10 * 10 = -100. Clipping keeps one strong
  // edge from outweighing a regular row of bars. The result is at least 1, so the walk can divide
  // by the sum of its energies.
  int32_t sum = 0;
  for (int i = 0; i + 4 < kProbeSamples - 1; ++i) {
    sum += Clip(s[static_cast<size_t>(i)] - s[static_cast<size_t>(i + 2)]) *
           Clip(s[static_cast<size_t>(i + 4)] - s[static_cast<size_t>(i + 2)]);
  }
  return std::max(sum >> 3, 1);
}

// The strip's rows reach up to half a block past the line's ends, and a row that leaves the frame at both ends is
// read as nothing but zeros; so a walk that ran past the frame's edge, as it does along a code held close, ends
// where its rows still start and stop inside the frame. A line whose middle lies that near the edge keeps its ends.
Point KeepInFrame(const IntgPostalContext& ctx, IntgPoint middle, Point end) {
  const ImageDescriptor& image = ctx.owner->image;
  const float margin = static_cast<float>(kBlock / 2 + 1) * ctx.sampleSpacing + 1;
  const float mx = static_cast<float>(middle.x) / kIntgFixedOne;
  const float my = static_cast<float>(middle.y) / kIntgFixedOne;
  float reach = 1;  // of the way from the middle to the end
  // Lowers reach until this coordinate keeps the margin. Both coordinates then use the same reach,
  // so the end moves back along the line and not off it. From 100 to 260 with a bound of 220,
  // reach is 120 / 160 = 0.75.
  const auto limit = [&](float from, float to, int32_t least, int32_t most) {
    const float lo = static_cast<float>(least) + margin;
    const float hi = static_cast<float>(most) - margin;
    if (from < lo || from > hi) return false;
    if (to > hi) reach = std::min(reach, (hi - from) / (to - from));
    if (to < lo) reach = std::min(reach, (lo - from) / (to - from));
    return true;
  };
  const auto ex = static_cast<float>(end.x);
  const auto ey = static_cast<float>(end.y);
  if (!limit(mx, ex, image.xMin, image.xMax)) return end;
  if (image.checkRows && !limit(my, ey, image.yMin, image.yMax)) return end;
  return {SaturatingTrunc(mx + reach * (ex - mx)), SaturatingTrunc(my + reach * (ey - my))};
}

// The start row of the strip and its two steps.
struct StripGeometry {
  IntgPoint origin;
  IntgPoint along;
  IntgPoint across;
};

std::optional<StripGeometry> PlaceStrip(IntgPostalContext& ctx) {
  float dx = static_cast<float>(ctx.refinedEnd.x - ctx.refinedStart.x);
  const float dy = static_cast<float>(ctx.refinedEnd.y - ctx.refinedStart.y);
  const float rawDx = dx;
  if (!ctx.squarePixels) dx *= ctx.aspectX;
  const float samples = std::hypot(dx, dy) / ctx.sampleSpacing;
  const int n = SaturatingTrunc(samples);
  // The band search works in whole blocks, so the length is rounded up to them; the origin below
  // moves back by half the surplus to share it between both ends.
  const int samplesN = (n + kBlock - 1) / kBlock * kBlock;
  if (n <= 0 || samplesN > kIntgPostalMaxSamples) return std::nullopt;  // too long for the strip: not measured
  m.samples = samplesN;
  m.blocks = samplesN / kBlock;

  StripGeometry g;
  // The length was taken with the aspect applied, but the step uses the raw difference because it
  // moves through image pixels.
  g.along = {SaturatingTrunc(rawDx * kIntgFixedOne / samples), SaturatingTrunc(dy * kIntgFixedOne / samples)};
  IntgPoint across{-g.along.y, g.along.x};
  across = Scaled(ctx.heightScale, across);
  if (!ctx.squarePixels) {
    across = {SaturatingTrunc(static_cast<float>(across.x) * ctx.aspectX),
              SaturatingTrunc(static_cast<float>(across.y) * ctx.aspectY)};
  }
  if (ctx.owner->params->Mirrored()) across = {WrapNeg(across.x), WrapNeg(across.y)};
  g.across = across;
  g.origin = IntgPointSub(IntgPointSub(Fixed(ctx.refinedStart), IntgPointScale(kCentreRow, across)),
                          IntgPointScale((samplesN - n) / 2, g.along));
  return g;
}

void SampleStrip(const IntgPostalContext& ctx, const StripGeometry& g) {
  IntgPoint rowStart = g.origin;
  for (auto& row : m.strip) {
    IntgSampleLine(ctx.owner->image, rowStart, g.along, std::span(row).first(static_cast<size_t>(m.samples)));
    rowStart = IntgPointAdd(rowStart, g.across);
  }
  const IntgPoint rowEnd = IntgPointAxpy(m.samples, g.along, g.origin);
  const IntgPoint lastRow = IntgPointAxpy(kRows, g.across, g.origin);
  CandidateQuad& quad = ctx.owner->quad;
  quad[1] = Pixels(g.origin);
  quad[3] = Pixels(rowEnd);
  quad[0] = Pixels(lastRow);
  quad[2] = Pixels(IntgPointAxpy(m.samples, g.along, lastRow));
}

// --- The zones: activity, band search, edges ------------------------------------------------------------------------

void MapActivity() {
  for (int r = 0; r < kRows; ++r) {
    const auto& s = m.strip[static_cast<size_t>(r)];
    for (int b = 0; b < m.blocks; ++b) {
      int32_t sum = 0;
      // The margins of two keep c - 2 and c + 2 inside the block. The second difference is zero on
      // an even ramp of brightness, so smooth shading does not count as bars.
      for (int c = kBlock * b + 2; c <= kBlock * b + kBlock - 3; ++c) {
        sum += std::abs(2 * s[static_cast<size_t>(c)] - s[static_cast<size_t>(c - 2)] - s[static_cast<size_t>(c + 2)]);
      }
      m.activity(r, b) = sum;
    }
  }
  for (int b = 0; b < m.blocks; ++b) {
    for (int r = kActivityFirstRow; r < 0; ++r) m.activity(r, b) = m.activity(0, b);
    for (int r = kRows; r < kActivityFirstRow + kActivityRows; ++r) m.activity(r, b) = m.activity(kRows - 1, b);
  }
  for (int b = 0; b < m.blocks; ++b) {
    for (int y = kGradientFirstRow; y <= kGradientLastRow; ++y)
      m.gradient(y, b) = m.activity(y + 1, b) - m.activity(y - 1, b);
    for (int y = kSmoothFirstRow; y <= kSmoothLastRow; ++y) {
      m.smoothed(y, b) = m.gradient(y - 2, b) + 2 * m.gradient(y - 1, b) + 3 * m.gradient(y, b) +
                         2 * m.gradient(y + 1, b) + m.gradient(y + 2, b);
    }
  }
}

// The best path of a band of this shape through the blocks, as its centre row per block; answers its score.
int32_t SearchBand(const BandShape& shape, std::array<int32_t, kMaxBlocks>& path) {
  // Keeps all four edges within the smoothed rows: for the first shape the centre runs from 6 to
  // 32. Each cell of bandScore holds the best total of a path ending there, which may move one row
  // a block at a cost of 2500.
  const int first = kSmoothFirstRow - shape.a;
  const int last = kSmoothLastRow - shape.d;
  const auto score = [&](int y, int k) { return y < first || y > last ? kOutside : m.bandScore(y - first, k); };
  for (int k = 0; k < m.blocks; ++k) {
    for (int y = first; y <= last; ++y) {
      const int32_t edges = m.smoothed(y + shape.a, k) + m.smoothed(y + shape.b, k) - m.smoothed(y + shape.c, k) -
                            m.smoothed(y + shape.d, k);
      int32_t before = 0;
      if (k > 0) {
        before =
            std::max({score(y, k - 1), score(y - 1, k - 1) - kBandTurnPenalty, score(y + 1, k - 1) - kBandTurnPenalty});
      }
      m.bandScore(y - first, k) = edges + before;
    }
  }
  const int lastBlock = m.blocks - 1;
  int y = first;
  for (int row = first + 1; row <= last; ++row) {
    if (score(row, lastBlock) > score(y, lastBlock)) y = row;
  }
  const int32_t best = score(y, lastBlock);
  path[static_cast<size_t>(lastBlock)] = y;
  // No predecessors are stored; the way back takes the highest score among the three rows one
  // block earlier. Rows outside the range score kOutside and so lose.
  for (int k = lastBlock - 1; k >= 0; --k) {
    int next = y - 1;
    for (const int candidate : {y, y + 1}) {
      if (score(candidate, k) > score(next, k)) next = candidate;
    }
    y = next;
    path[static_cast<size_t>(k)] = y;
  }
  return best;
}

void FindBand() {
  int32_t bestScore = 0;
  std::array<int32_t, kMaxBlocks> path{};
  for (size_t i = 0; i < kBandShapes.size(); ++i) {
    const int32_t score = SearchBand(kBandShapes[i], path);
    // The first shape is taken whatever its score, so m.path is filled even when the scores are
    // negative.
    if (i == 0 || score > bestScore) {
      bestScore = score;
      m.path = path;
    }
  }
}

// The symbol's top and bottom and the tracker zone's, from the gradient summed along the band.
void FindZoneEdges() {
  std::array<int32_t, kEdgeHistogram> h{};
  for (int i = 0; i < kEdgeHistogram; ++i) {
    for (int k = 0; k < m.blocks; ++k) {
      const int row = m.path[static_cast<size_t>(k)] + i - kEdgeCentre;
      if (row >= kGradientFirstRow && row <= kGradientLastRow) h[static_cast<size_t>(i)] += m.gradient(row, k);
    }
  }
  const auto at = [&](int i) { return h[static_cast<size_t>(i)]; };
  ZoneEdges& z = m.zones;
  bool any = false;
  int32_t best = 0;
  // The tracker's edge is tried at offsets -1 to -7, with the symbol's edge at least 4 rows
  // further out; that leaves at least 3 rows between them to average later. On a tie the pair
  // tried first stays.
  for (int i = kEdgeCentre - 1; i >= 8; --i) {
    for (int j = i - 4; j >= 0; --j) {
      if (!any || at(i) + at(j) > best) any = true, best = at(i) + at(j), z.trackerTop = i, z.symbolTop = j;
    }
  }
  any = false;
  // Below the centre the most negative pair wins, since activity falls where bars end.
  for (int i = kEdgeCentre + 1; i <= 22; ++i) {
    for (int j = i + 4; j < kEdgeHistogram; ++j) {
      if (!any || at(i) + at(j) < best) any = true, best = at(i) + at(j), z.trackerBottom = i, z.symbolBottom = j;
    }
  }
}

// --- The zone profiles ----------------------------------------------------------------------------------------------

int ProfileLength() { return 2 * m.samples - 1; }

// The strip row at this offset from the band's centre, block by block, at doubled resolution.
void GatherDoubled(int offset) {
  for (int k = 0; k < m.blocks; ++k) {
    const int row = std::clamp(m.path[static_cast<size_t>(k)] + offset, 0, kRows - 1);
    std::copy_n(m.strip[static_cast<size_t>(row)].begin() + kBlock * k, kBlock, m.gathered.begin() + kBlock * k);
  }
  // Levels are doubled along with the resolution, so the midpoints need no halving: samples 10 and
  // 13 become 20, 23, 26. N samples give 2N - 1 entries.
  for (int i = 0; i < m.samples; ++i) {
    m.doubled[static_cast<size_t>(2 * i)] = 2 * m.gathered[static_cast<size_t>(i)];
    if (i + 1 < m.samples) {
      m.doubled[static_cast<size_t>(2 * i + 1)] =
          m.gathered[static_cast<size_t>(i)] + m.gathered[static_cast<size_t>(i + 1)];
    }
  }
}

// Moves the shift by a half sample towards the better match of the doubled row with the reference, then adds the row
// into acc at that shift.
void TrackAndAdd(const std::array<int32_t, kProfile>& reference, std::array<int32_t, kProfile>& acc, int& shift) {
  const int n = ProfileLength();
  // Two entries fewer than the overlap, with both starts one entry in, leave room to slide the
  // reference by one either way.
  const int count = n - 2 - std::abs(shift);
  if (count > 0) {
    const int rowFrom = std::max(0, shift) + 1;
    const int refFrom = std::max(0, -shift) + 1;
    const auto mismatch = [&](int e) {
      return IntgSumAbsDiff(m.doubled.data() + rowFrom, reference.data() + refFrom + e, count);
    };
    const int32_t later = mismatch(1), same = mismatch(0), earlier = mismatch(-1);
    if (same > later || same > earlier) {
      // Entry r of the row belongs to entry r - shift of acc, so a better match one entry later in
      // the reference lowers the shift. A shift no worse than both its neighbours is kept, and one
      // row moves it by at most one entry.
      if (later < earlier && later < same) {
        --shift;
      } else {
        ++shift;
      }
    }
  }
  const int added = n - std::abs(shift);
  for (int i = 0; i < added; ++i) {
    acc[static_cast<size_t>(i + std::max(0, -shift))] += m.doubled[static_cast<size_t>(i + std::max(0, shift))];
  }
}

// Adds the rows first, first + step, ... last (inclusive) aligned to the reference; answers the shift it ended on.
int AddZone(int first, int last, int step, int shift, const std::array<int32_t, kProfile>& reference,
            std::array<int32_t, kProfile>& acc) {
  // The shift carries over from row to row, so a leaning bar is followed as long as it moves by no
  // more than half a sample a row.
  for (int t = first; step > 0 ? t <= last : t >= last; t += step) {
    GatherDoubled(t);
    TrackAndAdd(reference, acc, shift);
  }
  return shift;
}

void Divide(std::array<int32_t, kProfile>& p, int rows) {
  // Multiplying by a 16-bit reciprocal can land just below the true quotient: 300 over 3 rows is
  // 300 * 21845 >> 16 = 99. The product can outgrow 32 bits, hence the 64-bit factor.
  const int64_t factor = rows > 0 ? 65536 / rows : 0;
  for (int i = 0; i < ProfileLength(); ++i)
    p[static_cast<size_t>(i)] = static_cast<int32_t>((p[static_cast<size_t>(i)] * factor) >> 16);
}

void SumThree(std::array<int32_t, kProfile>& p) {
  // Works in place because each entry reads only ones ahead that are not yet overwritten. The sum
  // is centred one entry further on, alike for the three profiles, so they stay in step. The last
  // two entries are left unsummed.
  for (int i = 0; i < ProfileLength() - 2; ++i) {
    p[static_cast<size_t>(i)] += p[static_cast<size_t>(i + 1)] + p[static_cast<size_t>(i + 2)];
  }
}

void BuildZoneProfiles() {
  const ZoneEdges z = m.zones;
  const int middle = (z.trackerTop + z.trackerBottom) / 2 - kEdgeCentre;
  const int trackerTop = z.trackerTop - kEdgeCentre;
  const int trackerBottom = z.trackerBottom - kEdgeCentre;
  const int symbolTop = z.symbolTop - kEdgeCentre;
  const int symbolBottom = z.symbolBottom - kEdgeCentre;
  for (auto* p : {&m.centreProfile, &m.topProfile, &m.bottomProfile}) p->fill(0);

  // The centre comes first: its rows are aligned to the middle row, and its finished average is
  // the reference for the outer zones, which start from the shift reached at their side of the
  // tracker. The edge rows belong to no zone: with tracker edges at 12 and 18 the centre averages
  // 18 - 12 - 1 = 5 rows.
  GatherDoubled(middle);
  m.reference = m.doubled;
  const int upShift = AddZone(middle, trackerTop + 1, -1, 0, m.reference, m.centreProfile);
  const int downShift = AddZone(middle + 1, trackerBottom - 1, 1, 0, m.reference, m.centreProfile);
  Divide(m.centreProfile, z.trackerBottom - z.trackerTop - 1);
  AddZone(trackerTop - 1, symbolTop + 1, -1, upShift, m.centreProfile, m.topProfile);
  Divide(m.topProfile, z.trackerTop - z.symbolTop - 1);
  AddZone(trackerBottom + 1, symbolBottom - 1, 1, downShift, m.centreProfile, m.bottomProfile);
  Divide(m.bottomProfile, z.symbolBottom - z.trackerBottom - 1);
  for (auto* p : {&m.centreProfile, &m.topProfile, &m.bottomProfile}) SumThree(*p);
}

// --- Bars -----------------------------------------------------------------------------------------------------------

// The tracker profile band-passed around its strongest period in the range of bar pitches.
void FilterAroundBarFrequency() {
  const int n = std::min(ProfileLength(), kFftSize - 1);
  auto& f = m.fft;
  std::copy_n(m.centreProfile.begin(), n, f.begin());
  // The padding runs straight from the last value back towards the first, because the transform
  // treats the data as a loop and a jump at the seam would spread into the bar bins. A profile
  // longer than 1023 entries is cut there.
  const int32_t step = (f[0] - f[static_cast<size_t>(n - 1)]) / (kFftSize + 1 - n);
  for (int i = n; i < kFftSize; ++i) f[static_cast<size_t>(i)] = f[static_cast<size_t>(i - 1)] + step;

  IntgRealFft(f, kFftLog2, IntgFftDirection::Forward);
  int strongest = kFirstBarBin;
  int64_t strongestPower = -1;
  for (int k = kFirstBarBin; k <= kLastBarBin; ++k) {
    const int64_t re = f[static_cast<size_t>(2 * k)] >> 5;
    const int64_t im = f[static_cast<size_t>(2 * k + 1)] >> 5;
    if (re * re + im * im > strongestPower) strongestPower = re * re + im * im, strongest = k;
  }
  for (int k = 0; k < kFftSize / 2; ++k) {
    // The lowest bin that can be kept is 92 - 20 = 72, so the mean level and slow changes in
    // brightness go too, and the result swings around zero at the bar pitch.
    if (k < strongest - kPassHalfWidth || k >= strongest + kPassHalfWidth) {
      f[static_cast<size_t>(2 * k)] = 0;
      f[static_cast<size_t>(2 * k + 1)] = 0;
    }
  }
  IntgRealFft(f, kFftLog2, IntgFftDirection::Inverse);
  for (int32_t& v : f) v >>= kInverseShift;
}

void FindBars(IntgPostalBars& bars) {
  const auto& f = m.fft;
  const int last = std::min(ProfileLength() - 7, kFftSize - 2);
  bars.count = 0;
  for (int p = kFirstBarPosition; p <= last; ++p) {
    const int32_t v = f[static_cast<size_t>(p)];
    // Bars are dark, so they are minima. The test is strict on the left only, so a flat bottom of
    // two equal entries counts once, at its first.
    if (v < f[static_cast<size_t>(p - 1)] && v <= f[static_cast<size_t>(p + 1)])
      bars.position[static_cast<size_t>(bars.count++)] = p;
  }
}

int32_t ProfileMin(const std::array<int32_t, kProfile>& p, int at) {
  return std::min({p[static_cast<size_t>(at - 1)], p[static_cast<size_t>(at)], p[static_cast<size_t>(at + 1)]});
}

// The lightest level between two bars.
int32_t GapMax(const std::array<int32_t, kProfile>& p, int a, int b) {
  // Reads the entries around the midpoint: bars at 10 and 17 give 13 and 14, bars at 10 and 18
  // give 13, 14 and 15.
  const int h = a + b;
  const int g = h / 2;
  int32_t v = std::max(p[static_cast<size_t>(g)], p[static_cast<size_t>(g + 1)]);
  if (h % 2 == 0) v = std::max(v, p[static_cast<size_t>(g - 1)]);
  return v;
}

void MeasureLevels(const IntgPostalBars& bars) {
  for (int j = 0; j < bars.count; ++j) {
    const int p = bars.position[static_cast<size_t>(j)];
    m.barCentre[static_cast<size_t>(j)] = m.centreProfile[static_cast<size_t>(p)];
    m.barTop[static_cast<size_t>(j)] = ProfileMin(m.topProfile, p);
    m.barBottom[static_cast<size_t>(j)] = ProfileMin(m.bottomProfile, p);
  }
  for (int j = 0; j + 1 < bars.count; ++j) {
    const int a = bars.position[static_cast<size_t>(j)];
    const int b = bars.position[static_cast<size_t>(j + 1)];
    m.gap[0][j] = GapMax(m.topProfile, a, b);
    m.gap[1][j] = GapMax(m.bottomProfile, a, b);
  }
}

// The coarse class of every bar from its contrast against the gaps beside it; with the POSTNET measurement also the
// two-bit class of where it reaches.
void ClassifyCoarsely(IntgPostalBars& bars, bool postnet) {
  const int32_t sentinel = postnet ? 3 : 1;
  const int n = bars.count;
  // The end bars lack a gap on one side, so they get the weak class outright, which also keeps
  // them from serving as anchors later.
  bars.weakClass[0] = bars.weakClass[static_cast<size_t>(n - 1)] = sentinel;
  bars.postnetClass[0] = bars.postnetClass[static_cast<size_t>(n - 1)] = 0;
  for (int j = 1; j + 1 < n; ++j) {
    const int32_t g0 = m.gap[0][j - 1] + m.gap[0][j];
    const int32_t g1 = m.gap[1][j - 1] + m.gap[1][j];
    const int32_t a = m.barCentre[static_cast<size_t>(j)];
    if (!postnet) {
      // Levels are six times a sample's, from the doubling and the sum of three. A total below 384
      // over four gaps means a mean contrast under 96, or 16 in sample units.
      bars.weakClass[static_cast<size_t>(j)] = g0 + g1 - 4 * a < kClassContrast ? 1 : 0;
      continue;
    }
    bars.weakClass[static_cast<size_t>(j)] =
        (2 * g1 - 4 * a < kClassContrast ? 2 : 0) + (2 * g0 - 4 * a < kClassContrast ? 1 : 0);
    const int32_t least =
        2 * std::min({m.barCentre[static_cast<size_t>(j - 1)], a, m.barCentre[static_cast<size_t>(j + 1)]});
    const auto threshold = [&](int32_t g) {
      // With enough contrast the limit lies halfway between the gaps and the darkest centre
      // nearby: two gaps of 600 and a darkest centre of 100 give 1200 + 200 = 1400, so the bar's
      // own centre must exceed 350. With less contrast it lies 96 below the mean gap. The two
      // formulas meet where g - 384 equals least.
      return g - (kClassContrast - 1) > least ? g + least : 2 * g - kClassContrast;
    };
    // The top zone counts 1 and the bottom 2 here, the other way round from bars.state.
    bars.postnetClass[static_cast<size_t>(j)] = (4 * a > threshold(g0) ? 1 : 0) + (4 * a > threshold(g1) ? 2 : 0);
  }
}

// levels at the anchor bars, carried straight between them and copied beyond the first and last; with an anchor,
// then the running mean of seven. Answers whether there was an anchor.
template <typename IsAnchor>
bool BuildBaseline(const std::array<int32_t, kIntgPostalMaxBars>& levels, int n, IsAnchor isAnchor,
                   std::array<int32_t, kIntgPostalMaxBars>& out) {
  // Anchors at bar 2 with 100 and at bar 5 with 130 give 110 and 120 between them. Without an
  // anchor out is not touched, so the values the caller put there stay.
  int previous = -1;
  for (int k = 0; k < n; ++k) {
    if (!isAnchor(k)) continue;
    const int32_t value = levels[static_cast<size_t>(k)];
    if (previous < 0) {
      std::fill_n(out.begin(), k, value);
    } else {
      const int32_t start = levels[static_cast<size_t>(previous)];
      const int32_t step = (value - start) / (k - previous);
      for (int j = previous + 1; j < k; ++j) out[static_cast<size_t>(j)] = start + step * (j - previous);
    }
    out[static_cast<size_t>(k)] = value;
    previous = k;
  }
  if (previous < 0) return false;
  std::fill(out.begin() + previous + 1, out.begin() + n, levels[static_cast<size_t>(previous)]);
  // The mean covers this entry and the six after it, so the value at k is centred on bar k + 3;
  // ZoneThreshold makes up for that by reading at j - 3. The last six entries stay unsmoothed.
  for (int k = 0; k + kTrackerMean <= n; ++k)
    out[static_cast<size_t>(k)] = IntgArraySum(&out[static_cast<size_t>(k)], kTrackerMean) / kTrackerMean;
  return true;
}

void SmoothGaps(GapLevels& gap, int n) {
  // Takes the six gaps after i, a mean centred on bar i + 4, and starts at -1 to serve bar 3. It
  // overwrites its input, so it may run only once for each measurement.
  for (int i = -1; i <= n - 8; ++i) gap[i] = IntgArraySum(&gap[i + 1], kGapMean) / kGapMean;
}

void ZoneThreshold(int zone, int n) {
  auto& t = m.zoneThreshold[static_cast<size_t>(zone)];
  for (int j = kThresholdEdge; j <= n - 4; ++j) {
    // Halfway between the light of the gaps and the dark of the tracker, both means centred on bar
    // j. Bars 3 to n - 4 have full windows; the three at either end copy the nearest threshold.
    t[static_cast<size_t>(j)] =
        (m.gap[static_cast<size_t>(zone)][j - 4] + m.trackerLevel[static_cast<size_t>(j - 3)]) >> 1;
  }
  std::fill_n(t.begin(), kThresholdEdge, t[kThresholdEdge]);
  std::fill(t.begin() + n - 3, t.begin() + n, t[static_cast<size_t>(n - 4)]);
}

void ClassifyBars(IntgPostalBars& bars, bool postnet) {
  const int n = bars.count;
  const int32_t sentinel = postnet ? 3 : 1;
  // The centre levels themselves serve as the baseline when no bar qualifies as an anchor.
  m.trackerLevel = m.barCentre;
  BuildBaseline(
      m.barCentre, n, [&](int k) { return bars.weakClass[static_cast<size_t>(k)] != sentinel; }, m.trackerLevel);
  for (auto& gap : m.gap) SmoothGaps(gap, n);
  ZoneThreshold(0, n);
  ZoneThreshold(1, n);

  const std::array<const std::array<int32_t, kIntgPostalMaxBars>*, 2> zoneLevels{&m.barTop, &m.barBottom};
  for (int zone = 0; zone < 2; ++zone) {
    const auto& levels = *zoneLevels[static_cast<size_t>(zone)];
    const auto& threshold = m.zoneThreshold[static_cast<size_t>(zone)];
    const auto isAnchor = [&](int k) {
      const int32_t coarse = bars.weakClass[static_cast<size_t>(k)];
      const bool weak = postnet ? ((coarse >> zone) & 1) != 0 : coarse != 0;
      return levels[static_cast<size_t>(k)] < threshold[static_cast<size_t>(k)] && !weak;
    };
    // The first thresholds rest on the tracker centres; here each zone gets a baseline from bars
    // that are dark in that zone and not weak there. Without such a bar the first threshold stays.
    // trackerLevel is reused, so it ends up holding the baseline built last.
    if (BuildBaseline(levels, n, isAnchor, m.trackerLevel)) ZoneThreshold(zone, n);
  }

  for (int j = 0; j < n; ++j) {
    const auto i = static_cast<size_t>(j);
    // A positive margin means the zone is lighter than its threshold, so the bar does not reach
    // it. Margins of 40 above and -25 below give state 2, a bar that reaches down only; state 0
    // reaches both ways and 3 neither. A margin of 0 counts as reached.
    bars.topMargin[i] = m.barTop[i] - m.zoneThreshold[0][i];
    bars.bottomMargin[i] = m.barBottom[i] - m.zoneThreshold[1][i];
    bars.state[i] = (bars.topMargin[i] > 0 ? 2 : 0) + (bars.bottomMargin[i] > 0 ? 1 : 0);
  }
  bars.zoneThreshold = m.zoneThreshold;
  bars.trackerLevel = m.trackerLevel;
  // Copies the spare entry too, so the mean for index i stands at i + 1.
  for (size_t z = 0; z < 2; ++z) bars.gapMean[z] = m.gap[z].store;
}

}  // namespace

bool IntgPostalUsesPostnetMeasurement(const IntgPostalContext& ctx) {
  const IntgPostalType t = ctx.Type();
  return t == IntgPostalType::Postnet || t == IntgPostalType::Planet || t == IntgPostalType::PostnetOrPlanet;
}

IntgPoint IntgPostalEstimateSkew(const IntgPostalContext& ctx) {
  const int32_t dx = ctx.lineEnd.x - ctx.lineStart.x;
  const int32_t dy = ctx.lineEnd.y - ctx.lineStart.y;
  const float length = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
  const int n = std::min(SaturatingTrunc(length / ctx.sampleSpacing), kSkewMostSamples);
  if (n <= 0) return {};
  const IntgPoint u{WrapMul(dx, kIntgFixedOne) / n, WrapMul(dy, kIntgFixedOne) / n};
  if (n <= 6 + kSkewShifts) return u;  // too short to compare the lines

  const IntgPoint side = IntgPointScale(kSkewOffset, IntgPoint{-u.y, u.x});
  const IntgPoint start = Fixed(ctx.lineStart);
  std::array<std::array<int32_t, kSkewMostSamples>, 3> lines{};  // -3, 0, +3 steps beside the line
  for (int i = 0; i < 3; ++i) {
    auto& line = lines[static_cast<size_t>(i)];
    IntgSampleLine(ctx.owner->image, IntgPointAxpy(i - 1, side, start), u,
                   std::span(line).first(static_cast<size_t>(n)));
    // Differencing over two samples takes out the brightness level, so that the dot products below
    // compare edges.
    for (int k = 0; k < n - 2; ++k) line[static_cast<size_t>(k)] -= line[static_cast<size_t>(k + 2)];
  }
  struct Match {
    std::array<int32_t, kSkewShifts> dots{};
    int best = 0;
  };
  const auto match = [&](const std::array<int32_t, kSkewMostSamples>& sideLine) {
    Match r;
    for (int j = 0; j < kSkewShifts; ++j) {
      // Starting the middle line at 2 makes j = 2 the unshifted case, so j covers shifts -2 to 2.
      // With n - 6 products the side line is read up to 4 + n - 7 = n - 3, the last differenced
      // entry.
      r.dots[static_cast<size_t>(j)] = IntgDotProduct(lines[1].data() + 2, sideLine.data() + j, n - 6);
      if (r.dots[static_cast<size_t>(j)] > r.dots[static_cast<size_t>(r.best)]) r.best = j;
    }
    return r;
  };
  const Match minus = match(lines[0]);
  const Match plus = match(lines[2]);
  const bool minusWins = minus.dots[static_cast<size_t>(minus.best)] > plus.dots[static_cast<size_t>(plus.best)];
  const Match& won = minusWins ? minus : plus;
  // A peak at the first or last shift has a neighbour on one side only, so it cannot be
  // interpolated.
  const bool inside = won.best > 0 && won.best < kSkewShifts - 1;
  const float offset = inside ? IntgPeakOffsetFAlt(&won.dots[static_cast<size_t>(won.best)]) : 0.0f;
  // A bar met `shift` samples further on along the line three perpendicular steps to one side leans by shift / 3
  // samples a step, so the walk turns by as much away from that side to stay square to the bars.
  const float shift = offset + static_cast<float>(won.best - 2);
  // A whole shift of 1 on the plus side gives 1 / 3 * 0.75 = 0.25, a quarter step sideways for
  // each step along. The damping leaves part of the lean for the walk to correct.
  const float shear = shift * (minusWins ? -1.0f : 1.0f) / kSkewOffset * kSkewDamping;
  return {SaturatingTrunc(static_cast<float>(u.x) + shear * static_cast<float>(u.y)),
          SaturatingTrunc(static_cast<float>(u.y) - shear * static_cast<float>(u.x))};
}

Point IntgPostalWalkToEnd(const IntgPostalContext& ctx, IntgPoint middle, IntgPoint direction, int probeSpacing,
                          int& budget) {
  IntgPoint p = middle;
  IntgPoint d = direction;
  float drift = 0;
  std::array<int32_t, 2> earlier{};  // the strongest energy one and two steps before
  // The caller passes the same budget to both walks, so the first may use it up; the second then
  // just returns its starting point plus the end reach. The 32 steps of 16 samples cover 512
  // samples between them.
  for (int step = 0; budget > 0; ++step) {
    const IntgPoint q{probeSpacing * d.y, -probeSpacing * d.x};
    int32_t total = 0, moment = 0, strongest = 0;
    for (int i = 0; i < kProbeLines; ++i) {
      std::array<int32_t, kProbeSamples> s{};
      IntgSampleLineNearest(ctx.owner->image, IntgPointAxpy(2 - i, q, p), d, s);
      const int32_t w = ProbeEnergy(s);
      total += w;
      moment += w * (i - 2);
      strongest = std::max(strongest, w);
    }
    // This is twice the energy's centre, counted in probe spacings. Equal energy on the five lines
    // gives 0 and energy on one outer line alone comes near 4 or -4; the limit of 2.75 is a centre
    // 1.375 spacings off.
    const float offset = 2.0f * static_cast<float>(moment) / static_cast<float>(total);
    // Two steps are 32 samples, a probe's length, so from the third step on the comparison is with
    // a stretch that does not overlap this one. The walk ends once the energy is less than half of
    // it.
    const int32_t comparison = step == 0 ? 0 : step == 1 ? earlier[0] : earlier[1];
    if (std::abs(offset) > kMostDrift || strongest < kLeastEnergy || comparison > 2 * strongest) break;

    p = IntgPointSub(IntgPointAxpy(kWalkStride, d, p), Scaled(offset, q));
    drift += offset;
    // Corrections that keep going to one side mean the direction itself is off. Each full spacing
    // of drift turns d by a 64th of q, and the remainder is carried on.
    if (drift >= 1.0f) {
      drift -= 1.0f;
      d = IntgPointShr(6, IntgPointSub(IntgPointScale(64, d), q));
    } else if (drift <= -1.0f) {
      drift += 1.0f;
      d = IntgPointShr(6, IntgPointAdd(IntgPointScale(64, d), q));
    }
    earlier = {strongest, earlier[0]};
    --budget;
  }
  // p is where the next probe would start, and after a failed probe that stretch may still hold
  // the last bars, so the end is put at its far side.
  return Pixels(IntgPointAxpy(kWalkEndReach, d, p));
}

void IntgPostalMeasureBars(IntgPostalContext& ctx) {
  IntgPostalBars& bars = ctx.bars;
  bars.count = 0;
  const bool postnet = IntgPostalUsesPostnetMeasurement(ctx);
  const int probeSpacing = postnet ? kPostnetProbeSpacing : kFourStateProbeSpacing;

  const IntgPoint d = IntgPostalEstimateSkew(ctx);
  const IntgPoint middle = IntgPointShr(1, IntgPointAdd(Fixed(ctx.lineStart), Fixed(ctx.lineEnd)));
  int budget = kWalkBudget;
  ctx.refinedEnd = IntgPostalWalkToEnd(ctx, middle, d, probeSpacing, budget);
  ctx.refinedStart = IntgPostalWalkToEnd(ctx, middle, {WrapNeg(d.x), WrapNeg(d.y)}, probeSpacing, budget);
  ctx.refinedEnd = KeepInFrame(ctx, middle, ctx.refinedEnd);
  ctx.refinedStart = KeepInFrame(ctx, middle, ctx.refinedStart);

  const auto strip = PlaceStrip(ctx);
  if (!strip) return;
  SampleStrip(ctx, *strip);
  bars.rowSamples = m.samples;
  MapActivity();
  FindBand();
  FindZoneEdges();
  BuildZoneProfiles();
  FilterAroundBarFrequency();
  FindBars(bars);
  // The steps below index bars up to n - 4 and average over windows of seven, so a shorter list is
  // dropped and reported as no bars.
  if (bars.count < kLeastBars) {
    bars.count = 0;
    return;
  }
  MeasureLevels(bars);
  ClassifyCoarsely(bars, postnet);
  ClassifyBars(bars, postnet);
}

}  // namespace kestro
