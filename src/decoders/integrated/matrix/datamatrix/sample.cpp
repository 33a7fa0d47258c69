/*
 * Samples the modules of a located quad, binarises them and hands them to the decoders.
 * IntgDmSampleAndDecode gives the hypotheses to one Sampler in turn until one returns something
 * other than 0. Each try first reads grey values at the lattice centres; if that does not decode,
 * the size is counted again along the timing patterns and the modules are read where the counted
 * lines cross. Both passes share the grey buffer, the binariser settings and ctx.rows and
 * ctx.cols, which hold the full size while sampling and the data size while decoding.
 */
#include "decoders/integrated/matrix/datamatrix/sample.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/math/profiles.h"
#include "decoders/integrated/core/matrix/lattice_fill.h"
#include "decoders/integrated/core/matrix/lattice_map.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/quad.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/matrix/datamatrix/buffers.h"
#include "decoders/integrated/matrix/datamatrix/codewords.h"
#include "decoders/integrated/matrix/datamatrix/data.h"
#include "decoders/integrated/matrix/datamatrix/ecc000.h"
#include "decoders/integrated/matrix/datamatrix/raw_variant.h"

namespace kestro {
namespace {

inline constexpr int kSamplesPerModule = 16;
inline constexpr int kHalfModule = kSamplesPerModule / 2;
inline constexpr int kEnvelopeShiftUpper = 8;
inline constexpr int kEnvelopeShiftLower = 10;
inline constexpr int kEdgeContrastEighths = 2;
inline constexpr int kGreyFractionBits = 8;
// Room for the longest side, one of kIntgDmGreyStride modules, with half a module more at each
// end.
inline constexpr int kMaxProfile = kSamplesPerModule * kIntgDmGreyStride + kSamplesPerModule;

inline constexpr std::array<int, 24> kSquareEcc200 = {10, 12, 14, 16, 18, 20, 22, 24, 26,  32,  36,  40,
                                                      44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};
struct RectSize {
  int rows;
  int cols;
};
inline constexpr std::array<RectSize, 6> kRectEcc200 = {{{8, 18}, {8, 32}, {12, 26}, {12, 36}, {16, 36}, {16, 48}}};
inline constexpr uint32_t kRectangularAllowed = 1U << 2;  // Data Matrix option word

// Even sizes from 10 to 26 pass both this test and IsSquareEcc200, so the timing pass can set both
// flags. 11 passes only here, 32 only there.
bool IsLegacySize(int n) { return (n % 2 == 1 && n >= 9 && n <= 49) || (n % 2 == 0 && n >= 8 && n <= 30); }
bool IsSquareEcc200(int n) { return std::ranges::find(kSquareEcc200, n) != kSquareEcc200.end(); }
bool IsRectEcc200(int rows, int cols) {
  return std::ranges::any_of(kRectEcc200, [&](RectSize s) { return s.rows == rows && s.cols == cols; });
}

// The point t/parts of the way between two points. t may lie outside 0..parts, which extends the
// line, but parts must not be 0. The product is formed in 64 bits because fixed-point coordinates
// times t can exceed 32.
IntgPoint Along(IntgPoint from, IntgPoint to, int64_t t, int64_t parts) {
  return {static_cast<int32_t>(from.x + (int64_t{to.x} - from.x) * t / parts),
          static_cast<int32_t>(from.y + (int64_t{to.y} - from.y) * t / parts)};
}

IntgPoint Divided(IntgPoint v, int32_t d) { return {v.x / d, v.y / d}; }

// Working space for one profile. The edge list has one entry more than the samples, and nothing is
// initialised, so only entries below the count returned by ProfileEdges may be read.
struct Profile {
  std::array<int32_t, kMaxProfile> samples;
  std::array<int32_t, kMaxProfile> lower;
  std::array<int32_t, kMaxProfile> upper;
  std::array<int32_t, kMaxProfile + 1> edges;
};

// The edge list of n bicubic samples from start in steps of step, as seen in the raw image.
int ProfileEdges(const IntgDmContext& ctx, Profile& p, IntgPoint start, IntgPoint step, int n) {
  // n must not exceed kMaxProfile; the callers limit it. The envelopes have to be computed before
  // the edges, which are found relative to them.
  const auto samples = std::span(p.samples).first(static_cast<size_t>(n));
  IntgSampleLineBicubic(ctx.decodeContext->image, start, step, samples);
  IntgProfileEnvelopes(p.samples.data(), n, p.lower.data(), p.upper.data(), kEnvelopeShiftUpper, kEnvelopeShiftLower);
  return IntgProfileToEdges(p.edges.data(), p.samples.data(), n, p.lower.data(), p.upper.data(), kEdgeContrastEighths,
                            0);
}

class Sampler {
 public:
  // The binariser is dereferenced here, so the buffers must be ready before a Sampler is made.
  Sampler(IntgDmContext& ctx, IntgDmBuffers& work) : ctx_(ctx), work_(work), quad_(*ctx.quad), fill_(*work.binariser) {}

  // 1 decoded, 0 not, -1 the whole routine ends.
  int Hypothesis(const IntgDmHypothesis& h) {
    // P2 is put back after the try, whatever its outcome, so the next hypothesis starts from the
    // same corner. The size and the flags keep what the try left in them.
    const IntgPoint savedP2 = quad_.corners[kP2];
    const int outcome = TryHypothesis(h);
    quad_.corners[kP2] = savedP2;
    return outcome;
  }

 private:
  int TryHypothesis(const IntgDmHypothesis& h) {
    ctx_.rows = h.rows;
    ctx_.cols = h.cols;
    const auto map = IntgLatticeOffset(quad_.corners);
    // The offset is computed from the corners alone, not from the size, so another hypothesis
    // would fare no better: the answer is -1, not 0.
    if (!map) return -1;
    lattice_.quad = *map;
    if (!SetLattice()) return -1;

    SampleOnLattice();
    // The lattice pass tries ECC 200 only; the older levels come into play once the timing pass
    // has counted a fitting size. A raw variant never gets to the timing pass, since RawDecode
    // returns 1.
    quad_.maybeEcc200 = true;
    quad_.maybeEcc000 = false;
    if (const int outcome = BinariseAndDecode(); outcome != 0) return outcome;

    if (!SampleOnTiming()) return 0;
    return BinariseAndDecode();
  }

  bool SetLattice() {
    // Lattice steps are half modules: odd nodes are module centres, even nodes module borders.
    // With 10 columns there are 20 steps, and column 3 has its centre at node 7. This must run
    // again whenever the size changes.
    lattice_.stepsAlongV = 2 * ctx_.cols;
    lattice_.stepsAlongU = 2 * ctx_.rows;
    return IntgLatticeVectorMean(lattice_);
  }

  IntgPoint Node(int i, int j) const { return IntgLatticeVectorSum(lattice_, i, j).value_or(IntgPoint{}); }

  int32_t Sample(IntgPoint p) const { return ctx_.Grey(IntgSampleBicubic(ctx_.decodeContext->image, p)); }

  void SampleOnLattice() {
    if (ctx_.rawVariant) return SampleRawLattice();
    std::array<IntgPoint, kIntgDmGreyStride> centres;
    // Clamped to the stride so that neither the centres nor the grey row is overrun.
    const auto n = static_cast<size_t>(std::clamp(ctx_.cols, 0, kIntgDmGreyStride));
    for (int r = 0; r < ctx_.rows; ++r) {
      int32_t* row = work_.Grey(r);
      IntgLatticeRow(lattice_, 2 * r + 1, 1, 2, std::span(centres).first(n), IntgPoint{});
      for (size_t c = 0; c < n; ++c) row[c] = Sample(centres[c]);
    }
  }

  // The inner lattice points, and a ring of edge midpoints outside them.
  void SampleRawLattice() {
    const int rows = ctx_.rows;
    const int cols = ctx_.cols;
    const auto mid = [&](int i0, int j0, int i1, int j1) {
      const IntgPoint a = Node(i0, j0);
      const IntgPoint b = Node(i1, j1);
      return IntgSampleBicubic(ctx_.decodeContext->image, {(a.x + b.x) / 2, (a.y + b.y) / 2});
    };
    for (int r = 0; r + 1 < rows; ++r) {
      // Here the values sit on the crossings of the module borders, not at the centres: r = c = 0
      // reads Node(2, 2) and is stored at [1][1], which leaves index 0 for the ring.
      for (int c = 0; c + 1 < cols; ++c) work_.Grey(r + 1)[c + 1] = Sample(Node(2 * c + 2, 2 * r + 2));
    }
    // One loop over k serves all four sides, which takes rows equal to cols.
    for (int k = 1; k < rows; ++k) {
      work_.Grey(0)[k] = mid(2 * k, 0, 2 * k, 1);
      work_.Grey(rows)[k] = mid(2 * k, 2 * rows - 1, 2 * k, 2 * rows);
      work_.Grey(k)[0] = mid(0, 2 * k, 1, 2 * k);
      work_.Grey(k)[cols] = mid(2 * cols - 1, 2 * k, 2 * cols, 2 * k);
    }
  }

  // The timing pass: the size counted along the top row and the right column, the modules sampled where the lines
  // through their centres cross.
  bool SampleOnTiming() {
    const int rows = ctx_.rows;
    const int cols = ctx_.cols;
    const std::optional<int> offset = TopRowOffset();
    if (!offset) return false;
    const auto& p = quad_.corners;
    const int64_t parts = int64_t{kSamplesPerModule} * rows;
    // The line through the centres of the top row, running from the P1-P0 side to the P2-P3 side.
    // With 10 rows parts is 160, so an offset of 8 lies half a module below the upper edge.
    const IntgLine top{Along(p[kP1], p[kP0], *offset, parts), Along(p[kP2], p[kP3], *offset, parts)};
    const int t1 = IntgDmCountTimingModules(ctx_, columnLines_, top, cols, {p[kP1], p[kP2]}, {p[kP0], p[kP3]});
    if (t1 < 1) return false;
    // The last column line is reversed so that it runs from the bottom upwards. Row lines are
    // therefore counted from the bottom, which matches the lattice, where row 0 is at the P0-P3
    // side.
    const IntgLine right{columnLines_[static_cast<size_t>(t1 - 1)].end,
                         columnLines_[static_cast<size_t>(t1 - 1)].start};
    const int t2 = IntgDmCountTimingModules(ctx_, rowLines_, right, rows, {p[kP3], p[kP2]}, {p[kP0], p[kP1]});
    if (t2 < 1) return false;

    quad_.maybeEcc200 = false;
    quad_.maybeEcc000 = false;
    // Equal counts can be a square ECC 200 symbol, an older one or both. Unequal counts are
    // accepted only as a known rectangle, and only when the option allows rectangles.
    if (t1 == t2) {
      quad_.maybeEcc200 = IsSquareEcc200(t1);
      quad_.maybeEcc000 = IsLegacySize(t1);
      if (!quad_.maybeEcc200 && !quad_.maybeEcc000) return false;
    } else {
      const auto options = static_cast<uint32_t>(ctx_.decodeContext->params->dataMatrixOptions);
      if ((options & kRectangularAllowed) == 0 || !IsRectEcc200(t2, t1)) return false;
      quad_.maybeEcc200 = true;
    }

    ctx_.rows = t2;
    ctx_.cols = t1;
    for (int r = 0; r < t2; ++r) {
      int32_t* row = work_.Grey(r);
      for (int c = 0; c < t1; ++c) {
        // Lines that do not meet give no point, and the module then gets the grey value of a zero
        // sample.
        const auto at = IntgIntersectFixLines(rowLines_[static_cast<size_t>(r)], columnLines_[static_cast<size_t>(c)]);
        row[c] = at ? Sample(*at) : ctx_.Grey(0);
      }
    }
    // The outline is placed from the lattice, so it has to follow the counted size.
    return SetLattice();
  }

  // Where the centres of the top row lie below P2, in sixteenths of a module, from the first edge down the right
  // column.
  std::optional<int> TopRowOffset() {
    const int rows = ctx_.rows;
    const IntgPoint a = Node(2 * ctx_.cols - 1, 2 * rows);
    const IntgPoint b = Node(2 * ctx_.cols - 1, 0);
    // The profile runs down the centre of the last column, starting half a module outside the
    // symbol, so an ideal upper edge lies at sample 8.
    const IntgPoint module = Divided(IntgPointSub(b, a), rows);
    const IntgPoint step = Divided(module, kSamplesPerModule);
    const IntgPoint start = IntgPointSub(a, Divided(module, 2));
    const int count = ProfileEdges(ctx_, profile_, start, step, std::min(4 * rows + 8, kMaxProfile));
    const int first = ctx_.inverted != 0 ? 2 : 1;
    if (count <= first + 1) return std::nullopt;
    const int e1 = std::abs(profile_.edges[static_cast<size_t>(first)]);
    const int e2 = std::abs(profile_.edges[static_cast<size_t>(first + 1)]);
    // Edges at 8 and 24 enclose a dark top module: 16 - 8 gives a centre at 8. If the first edge
    // is a module or more in, the top module is light and merges with the quiet zone; an edge at
    // 24 is then its lower end, and (24 - 7) / 2 gives 8 again.
    return e1 < kSamplesPerModule ? (e1 + e2) / 2 - kHalfModule : (e1 - 7) / 2;
  }

  // 1 decoded, 0 not, -1 the whole routine ends.
  int BinariseAndDecode() {
    const int rows = ctx_.rows;
    const int cols = ctx_.cols;
    ctx_.isRect = rows != cols;
    if (ctx_.rawVariant) return RawDecode();
    // Sizes that may be of the older levels are taken as one region. That suits the sizes that fit
    // both kinds, as square ECC 200 symbols up to 26 have a single region.
    const int regionsV = quad_.maybeEcc000 ? 1 : IntgDmRegionsPerSide(rows);
    const int regionsH = quad_.maybeEcc000 ? 1 : IntgDmRegionsPerSide(cols);
    if (regionsV == 0 || regionsH == 0) return 0;
    Binarise(regionsV, regionsH);
    // Each region loses its two border lines: 32 rows in two regions leave 28 data rows. From here
    // to the restore below, ctx holds the data size.
    ctx_.rows = rows - 2 * regionsV;
    ctx_.cols = cols - 2 * regionsH;
    quad_.dataRows = ctx_.rows;
    quad_.dataCols = ctx_.cols;

    bool counted = false;
    if (ctx_.isRect) {
      if (!IntgDmCodewordCounts(ctx_)) return -1;
      counted = true;
    } else {
      // An odd data size cannot be ECC 200, so the codewords are not counted for it and only the
      // older levels are tried.
      ctx_.regionSide = ctx_.rows;
      if (ctx_.rows % 2 == 0) counted = IntgDmCodewordCounts(ctx_);
    }
    const bool ecc200 = quad_.maybeEcc200 && counted;
    bool read = (quad_.maybeEcc000 && IntgDecodeEcc000To140(ctx_)) || (ecc200 && IntgDmCorrectEcc200(ctx_));
    // A mirrored symbol is the transpose of a normal one, so a failed square is transposed and
    // read again. Rectangles are not, because their rows and columns differ in number.
    if (!read && !ctx_.isRect) {
      IntgDmTransposeModules(ctx_, ctx_.rows);
      read = (ecc200 && IntgDmCorrectEcc200(ctx_)) || (quad_.maybeEcc000 && IntgDecodeEcc000To140(ctx_));
    }
    if (read) {
      Report();
      return ctx_.decoded ? 1 : 0;
    }
    // The timing pass reads the full size from ctx after a failed lattice pass.
    ctx_.rows = rows;
    ctx_.cols = cols;
    // The host is asked after a failed reading: stop leaves the decode altogether, give up skips
    // the remaining hypotheses, and otherwise the search goes on.
    const int answer = IntgHostMayContinue();
    if (answer == kIntgHostStop) IntgAbandonDecode();
    return answer == kIntgHostGiveUp ? -1 : 0;
  }

  void Binarise(int regionsV, int regionsH) {
    const int height = ctx_.rows / regionsV;
    const int width = ctx_.cols / regionsH;
    for (int rr = 0; rr < regionsV; ++rr) {
      for (int rc = 0; rc < regionsH; ++rc) {
        IntgLatticeFill& fill = fill_;
        fill.rows = height;
        fill.columns = width;
        fill.values = work_.Grey(rr * height) + rc * width;
        fill.valueStride = kIntgDmGreyStride;
        fill.fractionBits = kGreyFractionBits;
        // Regions are read at their full size but written two modules closer together, so the data
        // areas join without gaps. A second region of height 16 starts at grey row 16 and at
        // module row 14.
        fill.output = &ctx_.modules[static_cast<size_t>(rr * (height - 2))][static_cast<size_t>(rc * (width - 2))];
        fill.outputStride = kIntgDmMatrixStride;
        IntgLatticeBlockPass(fill);
      }
    }
  }

  int RawDecode() {
    // A grid of 18 cells has 17 inner crossings, so the size drops by one. The fill then takes 19
    // lines: the 17 and the ring around them.
    ctx_.rows -= 1;
    ctx_.cols -= 1;
    IntgLatticeFill& fill = fill_;
    fill.rows = ctx_.rows + 2;
    fill.columns = ctx_.cols + 2;
    fill.values = work_.Grey(0);
    fill.valueStride = kIntgDmGreyStride;
    fill.fractionBits = kGreyFractionBits;
    fill.output = &ctx_.modules[0][0];
    fill.outputStride = kIntgDmMatrixStride;
    IntgLatticeBlockPass(fill);
    // The corners must be in the decode context before the report, which copies them into the
    // result. The outline uses the lattice steps, so the reduced ctx.rows does not shift it.
    PlaceOutline();
    IntgDmReportRawMatrix(ctx_);
    return 1;
  }

  // Half a module outside the grid, in the order of the candidate quad.
  void PlaceOutline() {
    const int i = lattice_.stepsAlongV + 1;
    const int j = lattice_.stepsAlongU + 1;
    const std::array<IntgPoint, 4> corners = {Node(-1, -1), Node(-1, j), Node(i, -1), Node(i, j)};
    IntgDecodeContext& dc = *ctx_.decodeContext;
    for (int k = 0; k < 4; ++k) {
      dc.quad[k] = {corners[static_cast<size_t>(k)].x >> kIntgFixedBits,
                    corners[static_cast<size_t>(k)].y >> kIntgFixedBits};
    }
  }

  void Report() {
    PlaceOutline();
    const Point centre = IntgAddFoundRegion(*ctx_.decodeContext, 0);
    ctx_.result.centreX = centre.x;
    ctx_.result.centreY = centre.y;
    IntgDmFinishResult(ctx_);
  }

  IntgDmContext& ctx_;
  IntgDmBuffers& work_;
  IntgDmQuad& quad_;
  IntgLatticeMap lattice_;
  Profile profile_;
  // Only as many entries as the latest count returned are valid; the rest may date from an earlier
  // hypothesis.
  std::array<IntgLine, kIntgDmMaxLines> columnLines_{};
  std::array<IntgLine, kIntgDmMaxLines> rowLines_{};
  IntgLatticeFill& fill_;
};

}  // namespace

int IntgDmCountTimingModules(IntgDmContext& ctx, std::span<IntgLine> lines, IntgLine side, int nominal, IntgLine a,
                             IntgLine b) {
  Profile p;
  const int64_t parts = int64_t{kSamplesPerModule} * nominal;
  const int n = kSamplesPerModule * nominal + kSamplesPerModule;
  // This has to come before the divisions by parts, which is 0 when nominal is 0.
  if (nominal < 1 || n > kMaxProfile) return 0;
  const IntgPoint step = {static_cast<int32_t>((int64_t{side.end.x} - side.start.x) / parts),
                          static_cast<int32_t>((int64_t{side.end.y} - side.start.y) / parts)};
  // Starting half a module early puts the nominal edges at 8, 24, 40 and so on, which is what the
  // comparisons with kHalfModule rely on.
  const IntgPoint start = IntgPointAxpy(-kHalfModule, step, side.start);
  const int count = ProfileEdges(ctx, p, start, step, n);
  const int lastEdge = count - 2;  // the closing entry is no edge
  const auto at = [&](int k) { return std::abs(p.edges[static_cast<size_t>(k)]); };

  // The symbol's outer edge is the one of the expected direction nearest to half a module in.
  int first = ctx.inverted != 0 ? 2 : 1;
  // Candidates for the first edge are two entries apart, because edges alternate in direction and
  // only one direction can open the symbol.
  if (first >= lastEdge) return 0;
  while (first + 2 < lastEdge && std::abs(at(first + 2) - kHalfModule) < std::abs(at(first) - kHalfModule)) first += 2;
  // The far edge, or, when the last module is light and meets the light quiet zone, the place where it would be.
  const int target = kSamplesPerModule * nominal + kHalfModule;
  int last = lastEdge;
  while (last - 1 > first && std::abs(at(last - 1) - target) < std::abs(at(last) - target)) --last;
  int32_t lastPosition = at(last);
  // With 10 modules the target is 168. If the last module is light, the last real edge is at 152;
  // that is more than 8 away, so an end at 168 is assumed and the module from 152 to 168 still
  // counts.
  if (std::abs(lastPosition - target) > kHalfModule) {
    while (last > first + 1 && at(last) > target) --last;
    ++last;
    lastPosition = target;
  }
  if (last <= first || last - first > kIntgDmMaxLines) return 0;

  int modules = 0;
  for (int k = first; k < last && modules < static_cast<int>(lines.size()); ++k) {
    const int32_t from = at(k);
    const int32_t to = k + 1 == last ? lastPosition : at(k + 1);
    // The centre between two edges, measured from the start of the side: edges at 8 and 24 give 8,
    // half a module in. Each gap counts as one module whatever its width, so the result can differ
    // from nominal.
    const int64_t t = (from + to) / 2 - kHalfModule;
    lines[static_cast<size_t>(modules++)] = {Along(a.start, a.end, t, parts), Along(b.start, b.end, t, parts)};
  }
  return modules;
}

bool IntgDmSampleAndDecode(IntgDmContext& ctx, std::span<const IntgDmHypothesis> hypotheses) {
  IntgDmBuffers& work = IntgDmWork();
  if (!work.Ready()) return false;
  Sampler sampler(ctx, work);
  for (const IntgDmHypothesis& h : hypotheses) {
    const int outcome = sampler.Hypothesis(h);
    // Both success and -1 end the loop; only success can return true.
    if (outcome != 0) return outcome > 0 && ctx.decoded;
  }
  return false;
}

}  // namespace kestro
