/*
 * Cuts a grey profile into element widths at the peaks of its derivative, and gives each element a
 * level and the distance between extreme points. The most active stretch of the line is picked
 * first, then shaped, differentiated and compared with an envelope that only the peaks exceed; the
 * edges lie at those peaks. From the finished elements a search outwards for quiet zones gives the
 * symbol's span. Two neighbouring elements can have the same colour, since two peaks of one sign
 * may follow each other. Lines handed out point into buffers shared by all cuts, so they last only
 * until the next request; memos of earlier requests refill those buffers without cutting again.
 */
#include "decoders/qvo/linear/line/profile_edges.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "decoders/qvo/linear/context.h"

namespace kestro::qvo {

namespace {

constexpr int kWideBlock = 48;  // blocks this long measure activity four samples apart
constexpr int kFixedShift = 2;  // working samples carry two fraction bits
// The derivative doubles a difference that already carries two fraction bits. A change of 3 grey
// levels over four working samples gives 2 * 12 = 24 and passes the floor, while a change of 2
// gives 16 and does not.
constexpr int32_t kEnvelopeFloor = 20;
constexpr int32_t kEnvelopeStep = 10;  // a peak stands this far out of the envelope
constexpr int kSpanWindow = 10;

// Repeats the end samples for an index outside the span. The span must not be empty, as there
// would be no sample to repeat.
int32_t At(std::span<const int32_t> s, int i) { return s[size_t(std::clamp(i, 0, int(s.size()) - 1))]; }

// Four samples at a time in 32-bit lanes where a loop needs only adds, subtractions, shifts and compares.
using Lanes = int32_t __attribute__((vector_size(16)));
constexpr int kLanes = 4;
// Copied through memcpy because the loops load from any index, so the address need not be aligned
// to 16 bytes.
Lanes Load(const int32_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void Store(int32_t* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

// The sum of |a[i] - b[i]| over n bytes, sixteen at a time: a block of profile samples is at most a few hundred long,
// so the sixteen-bit lanes cannot overflow.
using ByteLanes = uint8_t __attribute__((vector_size(16)));
using WordLanes = uint16_t __attribute__((vector_size(16)));
constexpr int kByteLanes = 16;
// Bytes have no sign, so each lane subtracts the smaller from the larger; a plain difference would
// wrap. Interleaving with zero widens the steps to 16 bits. A lane gains at most 255 per round, so
// it holds 257 rounds, or 4112 bytes.
int SumOfSteps(const uint8_t* a, const uint8_t* b, int n) {
  int i = 0, sum = 0;
  if (n >= kByteLanes) {
    WordLanes low{}, high{};
    const ByteLanes zero{};
    for (; i + kByteLanes <= n; i += kByteLanes) {
      ByteLanes x, y;
      std::memcpy(&x, a + i, sizeof x);
      std::memcpy(&y, b + i, sizeof y);
      const ByteLanes step = x > y ? x - y : y - x;
      low += WordLanes(__builtin_shufflevector(step, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
      high +=
          WordLanes(__builtin_shufflevector(step, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
    }
    for (int k = 0; k < kByteLanes / 2; ++k) sum += low[k] + high[k];
  }
  for (; i < n; ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum;
}

// The derivative 2 (s[i + 2] - s[i - 2]) at every sample two or more from either end.
void Derivative(std::span<const int32_t> s, std::vector<int32_t>& out) {
  // `out` must already have the length of `s`. The first and last two entries are not written
  // here; CutProfile sets them to 0.
  const int n = int(s.size());
  const int32_t* in = s.data();
  int32_t* d = out.data();
  int i = 2;
  // The furthest sample read is i + 5, which is why the bound is tighter than the lane count
  // alone.
  for (; i + kLanes + 1 < n; i += kLanes) {
    const Lanes step = Load(in + i + 2) - Load(in + i - 2);
    Store(d + i, step + step);
  }
  for (; i + 2 < n; ++i) d[i] = 2 * (in[i + 2] - in[i - 2]);
}

// The region of the profile with the bar code: blocks around the most active one.
struct Region {
  // Sample positions in the profile, with `end` exclusive. With `blocks` at 0, CutProfile takes
  // the full profile in place of these bounds, and FindSpan does not search.
  int start = 0, end = 0, blocks = 0;
};

// Activity is the sum of grey steps across each sample of a block. Samples left over after the
// last full block are not measured.
Region FindRegion(const QvoEdgeRequest& request, std::vector<int64_t>& activity) {
  const auto& p = request.profile;
  const int length = int(p.size());
  const int bl = request.blockLength;
  const int nb = bl > 0 ? length / bl : 0;
  activity.assign(size_t(std::max(nb, 0)), 0);
  const int reach = bl < kWideBlock ? 1 : 4;
  const auto stepAt = [&](int i) {
    return std::abs(int(p[size_t(std::min(i + reach, length - 1))]) - int(p[size_t(std::max(i - reach, 0))]));
  };
  for (int b = 0; b < nb; ++b) {
    // Only the samples within reach of an end clamp their neighbours.
    const int from = b * bl, to = (b + 1) * bl;
    // Between these bounds both neighbours exist, so the fast sum over two shifted pointers equals
    // what stepAt would give.
    const int innerFrom = std::clamp(reach, from, to), innerTo = std::clamp(length - 1 - reach, innerFrom, to);
    int64_t sum = 0;
    for (int i = from; i < innerFrom; ++i) sum += stepAt(i);
    sum += SumOfSteps(p.data() + innerFrom + reach, p.data() + innerFrom - reach, innerTo - innerFrom);
    for (int i = innerTo; i < to; ++i) sum += stepAt(i);
    // The middle of the line counts more.
    if (b >= 3 * nb / 10 && b < 2 * nb / 5)
      sum += sum >> 2;
    else if (b >= 2 * nb / 5 && b < 3 * nb / 5)
      sum += sum >> 1;
    else if (b >= 3 * nb / 5 && b < 7 * nb / 10)
      sum += sum >> 2;
    activity[size_t(b)] = sum;
  }
  const auto best = std::max_element(activity.begin(), activity.end());
  // A profile shorter than one block, or one without any grey change, has no best block.
  if (best == activity.end() || *best == 0) return {0, length - 1, 0};
  const int peak = int(best - activity.begin());
  // The region grows from the best block on both sides up to and including the first block at or
  // below a third of its activity. Activities 0, 0, 90, 300, 200, 80, 0 give a limit of 100, left
  // = 2 and right = 5.
  const int64_t low = *best / 3;
  int left = peak;
  while (left > 0 && activity[size_t(left)] > low) --left;
  int right = peak;
  while (right < nb - 1 && activity[size_t(right)] > low) ++right;
  // Makes the right end exclusive, so the block where the walk stopped still belongs to the
  // region: in that example right becomes 6 and blocks 2 to 5 are taken. The cap is the start of
  // the last block.
  right = std::min(right + 1, nb - 1);
  return {left * bl, right * bl, right - left};
}

// Prepares the region's fixed-point samples as the mode asks.
void Shape(QvoEdgeElements& b, std::span<const int32_t> copy, const QvoEdgeRequest& request) {
  // The result goes to `shaped`. `copy` views the region buffer and `scratch` holds the step in
  // between; the three must stay apart, as each step resizes its output before it reads its input.
  std::vector<int32_t>& out = b.shaped;
  const int factor = request.factor;
  switch (QvoEdgeShaping(request.mode)) {
    case QvoEdgeShaping::SmoothThenInterpolate: {
      b.scratch.resize(copy.size());  // both smoothers write every sample
      if (request.blockLength < kWideBlock)
        QvoSmooth121(copy, b.scratch);
      else
        QvoSmooth121Wide(copy, b.scratch);
      QvoUpsampleProfile(b.scratch, factor, out);
      return;
    }
    case QvoEdgeShaping::InterpolateThenSmooth: {
      QvoUpsampleProfile(copy, factor, b.scratch);
      out.resize(b.scratch.size());
      QvoSmooth121Wide(b.scratch, out);
      return;
    }
    case QvoEdgeShaping::Sharp: {
      const int n = int(copy.size());
      // Without interpolation there is nothing to sharpen, and the samples pass through unchanged.
      if (factor != 2 && factor != 4) {
        out.assign(copy.begin(), copy.end());
        return;
      }
      out.resize(size_t(n) * size_t(factor));
      int32_t* o = out.data();
      for (int i = 0; i < n; ++i) {
        const int32_t a = copy[size_t(i)];
        *o++ = a;
        if (i + 1 >= n) {
          // The formula for the point between two samples, with the last sample repeated for both
          // missing ones: 5 * 2a - a1 - a is 9a - a1. At factor 4 the last sample is just
          // repeated.
          if (factor == 2) *o++ = (9 * a - At(copy, i - 1)) >> 3;
          if (factor == 4) o = std::fill_n(o, 3, a);
          continue;
        }
        // The weights of each point sum to 8 or 64, the divisor of its shift, so an even area
        // keeps its level. An edge 0, 0, 100, 100 gets (500 - 100) / 8 = 50 at its middle.
        const int32_t bb = copy[size_t(i) + 1], a1 = At(copy, i - 1), b1 = At(copy, i + 2);
        if (factor == 2) {
          *o++ = (5 * (a + bb) - a1 - b1) >> 3;
        } else {
          *o++ = (57 * a + 19 * bb - 9 * a1 - 3 * b1) >> 6;
          *o++ = (5 * (a + bb) - a1 - b1) >> 3;
          *o++ = (19 * a + 57 * bb - 3 * a1 - 9 * b1) >> 6;
        }
      }
      return;
    }
    default:
      out.assign(copy.begin(), copy.end());
      return;
  }
}

// Builds a bound with the sign of the derivative, which the derivative exceeds only around its
// peaks. On the way up to a peak the bound equals the derivative; at the peak it drops by the
// step, but not below the floor; on the way down it holds until the derivative falls under it. For
// 30, 60, 90, 85, 70 the bound is 30, 60, 80, 80, 70, so 90 and 85 stand out.
void Envelope(std::span<const int32_t> d, std::span<int32_t> e) {
  const int n = int(d.size());
  if (n == 0) return;
  e[0] = d[0] < 0 ? -kEnvelopeFloor : kEnvelopeFloor;
  e[size_t(n - 1)] = d[size_t(n - 1)] < 0 ? -kEnvelopeFloor : kEnvelopeFloor;
  for (int i = 1; i + 1 < n; ++i) {
    // `prev` is the bound just written, so the samples must be taken from left to right. If the
    // sample before still stood out, a new rise stays out too. After a peak of 90, a dip to 85
    // keeps one edge, while a dip to 80 or less closes it and the next rise can form a second edge
    // of the same sign.
    const int32_t v = d[size_t(i)], before = d[size_t(i) - 1], after = d[size_t(i) + 1], prev = e[size_t(i) - 1];
    int32_t out;
    if (v > kEnvelopeFloor) {
      if (v <= before)
        out = std::min(v, prev);
      else if (v >= after || before > prev)
        out = std::max(v - kEnvelopeStep, kEnvelopeFloor);
      else
        out = v;
    } else if (v >= -kEnvelopeFloor) {
      out = v < 0 ? -kEnvelopeFloor : kEnvelopeFloor;
    } else {
      if (v >= before)
        out = std::max(v, prev);
      else if (v <= after || before < prev)
        out = std::min(v + kEnvelopeStep, -kEnvelopeFloor);
      else
        out = v;
    }
    e[size_t(i)] = out;
  }
}

// The comparison is strict: a derivative equal to its bound counts as inside, and this is what
// keeps the flanks of a peak out.
bool OutOfEnvelope(int32_t d, int32_t e) { return d >= 0 ? d > e : d < e; }
// Lane comparisons give all ones or all zeros, so one set bit anywhere means that at least one of
// the four samples stands out.
bool AnyOutOfEnvelope(const int32_t* d, const int32_t* e) {
  const Lanes dv = Load(d), ev = Load(e);
  const Lanes negative = dv < 0;
  const Lanes out = (~negative & (dv > ev)) | (negative & (dv < ev));
  uint64_t halves[2];
  std::memcpy(halves, &out, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// Widths with their sign (negative dark), between the derivative's edges; in the line buffers.
struct SignedElements {
  // Two parallel lists: element k begins at starts[k] and covers |widths[k]| working samples.
  std::vector<int32_t>& widths;
  std::vector<int>& starts;
};

// The widths add up to n - 1. A rising derivative means the line gets lighter, so an element is
// dark when the edge before it fell; the first element, with no edge before it, is dark when the
// edge after it rises. A line without edges gives one light element. False means too many
// elements.
bool CutEdges(std::span<const int32_t> d, std::span<const int32_t> e, int capacity, SignedElements& out,
              uint16_t& firstColour) {
  const int n = int(d.size());
  firstColour = 0;
  for (int i = 0; i < n; ++i) {
    if (OutOfEnvelope(d[size_t(i)], e[size_t(i)])) {
      firstColour = d[size_t(i)] >= 0 ? 1 : 0;
      break;
    }
  }
  out.widths.clear();
  out.starts.clear();
  int previousEdge = 0;
  int previousRising = -1;  // -1 before the first edge
  bool inside = false, rising = false;
  int32_t extreme = 0;
  int extremeAt = 0;
  // Ends the current element at `edge` and starts the next one there. It must use the direction of
  // the previous edge before overwriting it. The false answer comes when the list reaches the
  // capacity, so an accepted line always has fewer elements than that.
  const auto close = [&](int edge, bool edgeRising) {
    const bool dark = previousRising < 0 ? edgeRising : previousRising == 0;
    out.starts.push_back(previousEdge);
    out.widths.push_back(dark ? -(edge - previousEdge) : edge - previousEdge);
    previousEdge = edge;
    previousRising = edgeRising ? 1 : 0;
    return int(out.widths.size()) < capacity;
  };
  for (int i = 0; i < n; ++i) {
    // Outside an edge, samples within the envelope change nothing: pass over them four at a time.
    if (!inside) {
      while (i + kLanes <= n && !AnyOutOfEnvelope(d.data() + i, e.data() + i)) i += kLanes;
      if (i >= n) break;
    }
    const int32_t v = d[size_t(i)];
    if (OutOfEnvelope(v, e[size_t(i)])) {
      if (!inside) {
        inside = true;
        rising = v >= 0;
        extreme = 0;
      }
      // The edge is put at the strongest sample of the stretch, and at the first one if several
      // are equal.
      if (rising ? v > extreme : v < extreme) {
        extreme = v;
        extremeAt = i;
      }
      continue;
    }
    if (inside) {
      inside = false;
      if (!close(extremeAt, rising)) return false;
    }
  }
  // A peak still open at the end of the line is closed as well, otherwise its edge would be lost.
  if (inside && !close(extremeAt, rising)) return false;
  const bool lastDark = previousRising < 0 ? firstColour == 1 : previousRising == 0;
  out.starts.push_back(previousEdge);
  out.widths.push_back(lastDark ? -(n - 1 - previousEdge) : n - 1 - previousEdge);
  // The closing element counts as any other: reaching the capacity leaves no elements.
  return int(out.widths.size()) < capacity;
}

// Each element's extreme point: inside a run of one colour the derivative's extreme, at a run's end the darkest or
// lightest sample.
void Extremes(const SignedElements& elements, std::span<const int32_t> s, std::span<const int32_t> d,
              QvoEdgeElements& b) {
  const int count = int(elements.widths.size());
  int previousPosition = 0;
  for (int k = 0; k < count; ++k) {
    const bool dark = elements.widths[size_t(k)] < 0;
    const int from = elements.starts[size_t(k)];
    // An element of zero width still gets one sample to look at.
    const int to = std::max(from + 1, from + std::abs(elements.widths[size_t(k)]));
    // Between two edges of the same sign the grey keeps moving one way, so its darkest or lightest
    // sample would slide to the element's end. The point where the derivative comes nearest to
    // turning marks the ledge instead. The last element of a run lies between opposite edges or at
    // an end of the line, and there the grey itself is searched.
    const bool lastOfRun = k + 1 >= count || (elements.widths[size_t(k) + 1] < 0) != dark;
    int position = from;
    if (!lastOfRun) {
      // The last of equal derivative peaks.
      const int32_t* v = d.data();
      const int end = std::min(to, int(d.size()));
      if (dark) {
        int32_t best = INT32_MIN;
        for (int i = from; i < end; ++i)
          if (v[i] >= best) best = v[i], position = i;
      } else {
        int32_t best = INT32_MAX;
        for (int i = from; i < end; ++i)
          if (v[i] <= best) best = v[i], position = i;
      }
    } else {
      // The first of equal grey extremes.
      const int32_t* v = s.data();
      const int end = std::min(to, int(s.size()));
      if (dark) {
        int32_t best = INT32_MAX;
        for (int i = from; i < end; ++i)
          if (v[i] < best) best = v[i], position = i;
      } else {
        int32_t best = INT32_MIN;
        for (int i = from; i < end; ++i)
          if (v[i] > best) best = v[i], position = i;
      }
    }
    // Levels keep the two fraction bits, so grey 255 is stored as 1020. Interpolation can
    // overshoot below 0, which the clamp catches before the value becomes unsigned.
    b.levels[size_t(k)] = uint16_t(std::clamp<int32_t>(At(s, position), 0, 0xFFFF));
    // The distance from the previous element's extreme point; the first element has none before it
    // and gets 0.
    b.offsets[size_t(k)] = uint16_t(std::clamp(k == 0 ? 0 : position - previousPosition, 0, 0xFFFF));
    b.widths[size_t(k)] = uint16_t(std::min(std::abs(elements.widths[size_t(k)]), 0xFFFF));
    previousPosition = position;
  }
  // A zero width closes the list. The entry for it exists because CutEdges accepts only counts
  // below the capacity.
  b.widths[size_t(count)] = 0;
}

// The element holding position `at`.
int ElementAt(std::span<const uint16_t> widths, int count, int at) {
  // `at` counts working samples from the region's start. With widths 5, 7, 9, position 4 lies in
  // element 0 and position 5 in element 1. A position past the end gives the last element.
  int sum = 0;
  for (int k = 0; k < count; ++k) {
    sum += widths[size_t(k)];
    if (at < sum) return k;
  }
  return count - 1;
}

// The local scale for the quiet zone search: the highest level, and the largest level change
// between neighbours.
struct LevelWindow {
  int32_t largest = 0, step = 0;
};

LevelWindow WindowOf(const QvoEdgeElements& b, int from, int to) {
  LevelWindow w;
  // `to` is included. The step needs an element before it inside the window, so it starts with the
  // second.
  for (int k = from; k <= to; ++k) {
    w.largest = std::max<int32_t>(w.largest, b.levels[size_t(k)]);
    if (k > from) w.step = std::max<int32_t>(w.step, std::abs(int(b.levels[size_t(k)]) - b.levels[size_t(k) - 1]));
  }
  return w;
}

// Walks from `from` by `direction` for the quiet zone; its index, or -1.
int FindQuietZone(const QvoEdgeElements& b, int count, int from, int direction, LevelWindow window, int blockWidth) {
  // Three things count as a quiet zone: an element wider than two blocks, whatever its colour; one
  // wider than half a block that is nearly as light as the window's lightest and lighter than its
  // neighbour towards the symbol; or a run of light elements that together reach half a block.
  const int64_t bright = 9 * int64_t(window.largest) / 10;
  int runWidth = 0;
  int runStart = -1;
  for (int k = from; k >= 0 && k < count; k += direction) {
    const int width = b.widths[size_t(k)];
    const int level = b.levels[size_t(k)];
    const int inner = k - direction;
    const int innerLevel = inner >= 0 && inner < count ? b.levels[size_t(inner)] : 0;
    if (width > 2 * blockWidth) return k;
    if (width > blockWidth / 2 && level >= bright && level > innerLevel) return k;
    const int outer = k + direction;
    // An element joins a light run only if the level changes little towards its outer neighbour:
    // less than a third of the window's largest step. A light space beside a real bar therefore
    // breaks the run.
    const bool brightElement =
        level > bright && (outer < 0 || outer >= count || 3 * std::abs(level - b.levels[size_t(outer)]) < window.step);
    if (brightElement) {
      // The run is reported by its element nearest the symbol. With blocks of 64, light elements
      // of 20 and 14 make 2 * 34 = 68, enough, and the index of the 20 is returned.
      if (runStart < 0) runStart = k, runWidth = 0;
      runWidth += width;
      if (2 * runWidth >= blockWidth) return runStart;
    } else {
      runStart = -1;
    }
  }
  return -1;
}

void FindSpan(const QvoEdgeElements& b, int count, const Region& region, const QvoEdgeRequest& request,
              QvoEdgeOutput& out) {
  // Element widths count working samples, so the block length is scaled by the factor before the
  // two are compared.
  const int blockWidth = request.blockLength * request.factor;
  if (region.blocks <= 2 || count < 4) return;
  const std::span<const uint16_t> widths(b.widths.data(), size_t(count));
  // Each search starts inside the symbol and walks outwards: the left one from three blocks after
  // the region's start, the right one from three blocks before its end. In a region of just three
  // blocks those points are the opposite ends, so the end elements are taken directly.
  const int a = region.blocks == 3 ? count - 1 : ElementAt(widths, count, 3 * blockWidth);
  const int z = region.blocks == 3 ? 0 : ElementAt(widths, count, (region.blocks - 3) * blockWidth);
  if (a == 0) return;
  // The scale comes from up to ten elements on the inner side of the start, where bars are
  // expected, and not from the margin being looked for.
  const LevelWindow leftWindow = WindowOf(b, a, std::min(a + kSpanWindow - 1, count - 1));
  const int leftQuiet = FindQuietZone(b, count, a, -1, leftWindow, blockWidth);
  if (leftQuiet <= 0 && leftQuiet != 0) return;
  const int first = leftQuiet + 1;
  if (leftQuiet < 0 || first >= count) return;
  if (z >= count - 1) return;
  // The right window grows both ways from z, up to ten elements back, and stops at elements two
  // blocks wide or more. A margin's level should not set the scale for the bars.
  int back = z, forward = z;
  while (back > 0 && z - back < kSpanWindow && b.widths[size_t(back)] < 2 * blockWidth) --back;
  while (forward < count - 1 && b.widths[size_t(forward)] < 2 * blockWidth) ++forward;
  const LevelWindow rightWindow = WindowOf(b, back, forward);
  const int last = FindQuietZone(b, count, z, +1, rightWindow, blockWidth);
  // The right quiet zone must lie beyond the first symbol element; otherwise the span would be
  // empty or reversed.
  if (last < 0 || last >= count || last <= 1 || last <= first) return;
  int before = 0;
  for (int k = 0; k < first; ++k) before += b.widths[size_t(k)];
  int upTo = 0;
  for (int k = 0; k < last; ++k) upTo += b.widths[size_t(k)];
  // spanFirst is the first element after the left quiet zone, while spanLast is the right quiet
  // zone itself, whose width is not counted in the end position.
  out.spanFirst = uint16_t(first);
  out.spanLast = uint16_t(last);
  // Back to samples of the full profile: with the region at 32 and 90 working samples before the
  // symbol at factor 4, the start is 32 + 22 = 54.
  out.spanStart = uint16_t(region.start + before / request.factor);
  out.spanEnd = uint16_t(region.start + upTo / request.factor);
  out.spanFound = true;
}

}  // namespace

// Each source sample i stays unchanged at i * factor, and the points between come from a cubic
// through four neighbours. `in` must not view the storage of `out`, which is resized before the
// samples are read.
void QvoUpsampleProfile(std::span<const int32_t> in, int factor, std::vector<int32_t>& out) {
  const int n = int(in.size());
  if (factor != 2 && factor != 4) {
    out.assign(in.begin(), in.end());
    return;
  }
  out.resize(size_t(n) * size_t(factor));
  int32_t* o = out.data();
  // Sample i and the points after it, from its neighbours a1 (before), b (after) and b1 (after that).
  const auto emit = [&](int32_t a1, int32_t a, int32_t b, int32_t b1) {
    *o++ = a;
    if (factor == 2) {
      *o++ = (9 * (a + b) - (a1 + b1) + 8) >> 4;
    } else {
      *o++ = (105 * a + 35 * b - 7 * a1 - 5 * b1 + 64) >> 7;
      *o++ = (9 * (a + b) - (a1 + b1) + 8) >> 4;
      *o++ = (35 * a + 105 * b - 5 * a1 - 7 * b1 + 64) >> 7;
    }
  };
  // The ends repeat the end samples for the missing neighbours; the last sample has no successor.
  const int inner = std::max(n - 2, 1);
  // The three loops cover the first sample, those with all neighbours present, and the rest up to
  // the last but one, each once. With 3 samples the middle loop is empty and the last one handles
  // index 1.
  for (int i = 0; i < std::min(1, n - 1); ++i) emit(At(in, i - 1), in[size_t(i)], in[size_t(i) + 1], At(in, i + 2));
  for (int i = 1; i < inner; ++i) emit(in[size_t(i) - 1], in[size_t(i)], in[size_t(i) + 1], in[size_t(i) + 2]);
  for (int i = std::max(inner, std::min(1, n - 1)); i + 1 < n; ++i)
    emit(At(in, i - 1), in[size_t(i)], in[size_t(i) + 1], At(in, i + 2));
  if (n > 0) {
    const int32_t a = in[size_t(n - 1)];
    *o++ = a;
    // The same weights with the last sample standing in for both missing ones: 9 * 2a - (a1 + a)
    // is 17a - a1. This keeps the output at exactly n * factor values.
    if (factor == 2) {
      *o++ = (17 * a - At(in, n - 2) + 8) >> 4;
    } else {
      const int32_t a1 = At(in, n - 2);
      *o++ = (105 * a + 35 * a - 7 * a1 - 5 * a + 64) >> 7;
      *o++ = (9 * (a + a) - (a1 + a) + 8) >> 4;
      *o++ = (35 * a + 105 * a - 5 * a1 - 7 * a + 64) >> 7;
    }
  }
}

// Weights 1, 2, 1 over direct neighbours, with the end samples repeated: 10, 20, 40 gives 12, 22,
// 35. `out` needs room for n values and must not overlap `in`, because neighbours are read after
// earlier results are written.
void QvoSmooth121(std::span<const int32_t> in, std::span<int32_t> out) {
  const int n = int(in.size());
  if (n == 0) return;
  if (n == 1) {
    out[0] = in[0];
    return;
  }
  out[0] = (3 * in[0] + in[1]) >> 2;
  out[size_t(n - 1)] = (3 * in[size_t(n - 1)] + in[size_t(n - 2)]) >> 2;
  const int32_t* p = in.data();
  int32_t* o = out.data();
  int i = 1;
  for (; i + kLanes < n; i += kLanes) {
    const Lanes centre = Load(p + i);
    Store(o + i, (Load(p + i - 1) + centre + centre + Load(p + i + 1)) >> 2);
  }
  for (; i + 1 < n; ++i) o[i] = (p[i - 1] + 2 * p[i] + p[i + 1]) >> 2;
}

// The same weights, but over neighbours two samples apart, which smooths more broadly. Fewer than
// four samples are copied, since the formulas for the ends reach index 3. Here too `in` and `out`
// must be separate.
void QvoSmooth121Wide(std::span<const int32_t> in, std::span<int32_t> out) {
  const int n = int(in.size());
  if (n < 4) {
    std::copy(in.begin(), in.end(), out.begin());
    return;
  }
  const int32_t* p = in.data();
  int32_t* o = out.data();
  int i = 2;
  for (; i + kLanes + 1 < n; i += kLanes) {
    const Lanes centre = Load(p + i);
    Store(o + i, (Load(p + i - 2) + centre + centre + Load(p + i + 2)) >> 2);
  }
  for (; i + 2 < n; ++i) o[i] = (p[i - 2] + 2 * p[i] + p[i + 2]) >> 2;
  out[0] = (3 * in[0] + in[2]) >> 2;
  out[1] = (in[0] + 2 * in[1] + in[3]) >> 2;
  out[size_t(n - 2)] = (in[size_t(n - 3)] + 2 * in[size_t(n - 2)] + in[size_t(n - 1)]) >> 2;
  out[size_t(n - 1)] = (3 * in[size_t(n - 1)] + in[size_t(n - 3)]) >> 2;
}

namespace {

// The steps build on each other through the buffers in `b`: region, shaped samples, derivative,
// envelope, edges, extremes, span. A count of 0 means no elements; the element arrays are then
// untouched and still hold an earlier cut.
QvoEdgeOutput CutProfile(QvoEdgeElements& b, const QvoEdgeRequest& request) {
  QvoEdgeOutput out;
  const int length = int(request.profile.size());
  if (length < 2) return out;
  const Region region = FindRegion(request, b.activity);
  const int regionLength = region.blocks == 0 ? length : region.end - region.start;
  // The product is formed in 64 bits so that a long region cannot overflow it before the
  // comparison with the work limit.
  if (int64_t(6) * request.factor * regionLength > int64_t(kQvoEdgeWorkBytes) || regionLength < 2) return out;
  std::vector<int32_t>& copy = b.region;
  copy.resize(static_cast<size_t>(regionLength));
  for (int i = 0; i < regionLength; ++i)
    copy[size_t(i)] = int32_t(request.profile[size_t(region.start + i)]) << kFixedShift;
  Shape(b, copy, request);
  const std::span<const int32_t> s = b.shaped;
  const int n = int(s.size());
  out.interpolatedLength = uint16_t(n);
  // The derivative is 0 within two samples of either end; the envelope is written everywhere.
  b.derivative.resize(size_t(n));
  // The vector is reused and resize keeps old values, so without these fills the ends would carry
  // the derivative of an earlier line. Taking the larger start for the second fill keeps it in
  // range when n is below 4.
  const int ends = std::min(2, n);
  std::fill_n(b.derivative.begin(), ends, 0);
  std::fill(b.derivative.begin() + std::max(n - 2, ends), b.derivative.end(), 0);
  Derivative(s, b.derivative);
  b.envelope.resize(size_t(n));
  Envelope(b.derivative, b.envelope);
  SignedElements elements{b.signedWidths, b.starts};
  if (!CutEdges(b.derivative, b.envelope, kQvoEdgeCapacity, elements, out.firstColour)) {
    out.count = 0;
    return out;
  }
  const int count = int(elements.widths.size());
  Extremes(elements, s, b.derivative, b);
  out.count = uint16_t(count);
  FindSpan(b, count, region, request, out);
  // Without quiet zones the span covers the whole profile and all elements. spanFound stays false,
  // so a reader can tell this from a measured span.
  if (!out.spanFound) {
    out.spanFirst = 0;
    out.spanLast = uint16_t(count > 0 ? count - 1 : 0);
    out.spanStart = 0;
    out.spanEnd = uint16_t(length);
  }
  return out;
}

// The short fields are compared first and the samples last. Since the samples themselves are
// compared, a memo answers only for an identical profile.
bool SameRequest(const QvoEdgeMemo& memo, const QvoEdgeRequest& request) {
  return memo.valid && memo.factor == request.factor && memo.blockLength == request.blockLength &&
         memo.mode == request.mode && std::ranges::equal(memo.profile, request.profile);
}

// The element buffers hold exactly what the memo's request wrote into them: the first count entries.
void Recall(const QvoEdgeMemo& memo, QvoEdgeElements& b) {
  std::copy(memo.widths.begin(), memo.widths.end(), b.widths.begin());
  std::copy(memo.offsets.begin(), memo.offsets.end(), b.offsets.begin());
  std::copy(memo.levels.begin(), memo.levels.end(), b.levels.begin());
}

void Remember(QvoEdgeMemo& memo, const QvoEdgeElements& b, const QvoEdgeRequest& request, const QvoEdgeOutput& out) {
  memo.valid = true;
  memo.factor = request.factor;
  memo.blockLength = request.blockLength;
  memo.mode = request.mode;
  // The profile is copied because the request only views the caller's samples, which may change
  // before the next comparison.
  memo.profile.assign(request.profile.begin(), request.profile.end());
  memo.output = out;
  const size_t count = std::min<size_t>(out.count, kQvoEdgeCapacity);
  // One width more than the count, so that the closing zero comes back with the elements.
  memo.widths.assign(b.widths.begin(), b.widths.begin() + ptrdiff_t(count + 1));
  memo.offsets.assign(b.offsets.begin(), b.offsets.begin() + ptrdiff_t(count));
  memo.levels.assign(b.levels.begin(), b.levels.begin() + ptrdiff_t(count));
}

}  // namespace

// The units differ: start and end are profile samples, the elements are indices, and the line
// length counts working samples.
QvoLineSpan QvoSpanOf(const QvoEdgeOutput& out) {
  return {.found = out.spanFound,
          .start = out.spanStart,
          .end = out.spanEnd,
          .firstElement = out.spanFirst,
          .lastElement = out.spanLast,
          .lineLength = out.interpolatedLength};
}

// A hit rewrites the shared buffers as well as returning the output, so the caller sees the same
// state as after a fresh cut. This helps when a line asks twice for one mode, as MethodA and then
// LastSecondPath do with mode 2.
QvoEdgeOutput QvoProfileToEdges(QvoEdgeElements& b, const QvoEdgeRequest& request) {
  for (const QvoEdgeMemo& memo : b.memos) {
    if (!SameRequest(memo, request)) continue;
    Recall(memo, b);
    return memo.output;
  }
  const QvoEdgeOutput out = CutProfile(b, request);
  // Only a cut that wrote its elements is remembered; the others leave the buffers as they were.
  if (out.count > 0) {
    Remember(b.memos[b.nextMemo], b, request, out);
    // The memos are replaced in turn, the oldest first.
    b.nextMemo = (b.nextMemo + 1) % kQvoEdgeMemos;
  }
  return out;
}

QvoEdgeLine QvoEdgeElementLine(QvoEngine& engine, std::span<const uint8_t> profile, int mode) {
  QvoEdgeElements& buffers = QvoLinear(engine).edgeElements;
  constexpr int kFactor = 4, kBlockLength = 16;
  // The factor is 4 whatever method the caller came from, so these widths are in quarter samples.
  // The short block selects the narrow reach in FindRegion and the narrow smoother in Shape.
  const QvoEdgeOutput out = QvoProfileToEdges(buffers, {profile, kFactor, kBlockLength, mode});
  QvoScanPass& pass = engine.scanPass;
  constexpr uint8_t kScale = 4;
  // Scale and span are set even when the cut gave no elements; SecondPath tests for empty widths
  // only afterwards.
  pass.SetScale(kScale);
  pass.SetSpan(QvoSpanOf(out));
  pass.result |= scan_pass_result::kNarrowBins;
  QvoEdgeLine line;
  line.output = out;
  line.line.widths = std::span<const uint16_t>(buffers.widths.data(), out.count);
  line.line.auxiliary1 = buffers.offsets.data();
  line.line.auxiliary2 = buffers.levels.data();
  line.line.firstColour = out.firstColour;
  return line;
}

}  // namespace kestro::qvo

namespace kestro::qvo {

// The line-sensor entry: one grey line at the factor and shaping the caller cycles through, in long blocks.
QvoProfileEdges QvoProfileToEdges(QvoEngine& engine, std::span<const uint8_t> profile, uint32_t factor, int mode) {
  QvoEdgeElements& buffers = QvoLinear(engine).edgeElements;
  constexpr int kLineSensorBlock = 48;
  // A block of 48 reaches the wide limit, so activity is measured four samples apart and smoothing
  // before interpolation uses the wide kernel. Factors other than 2 and 4 become 1, which leaves
  // the samples uninterpolated.
  const QvoEdgeOutput out =
      QvoProfileToEdges(buffers, {profile, factor == 2 || factor == 4 ? int(factor) : 1, kLineSensorBlock, mode});
  QvoProfileEdges edges;
  edges.line.widths = std::span<const uint16_t>(buffers.widths.data(), out.count);
  edges.line.auxiliary1 = buffers.offsets.data();
  edges.line.auxiliary2 = buffers.levels.data();
  edges.line.firstColour = out.firstColour;
  // Here the span is returned with the line, and the engine's scan pass is left as it was.
  edges.span = QvoSpanOf(out);
  return edges;
}

}  // namespace kestro::qvo
