/*
 * Turns a grey profile into a signed list of edges, in steps the caller chains. Sums and second
 * differences prepare the profile, and two followers then trace its upper and lower envelopes. The
 * edge walk reads the profile together with both envelopes, whose local distance sets how far the
 * grey value must move back before an extreme counts. The smoothing filter alone needs the scratch
 * buffer, which has to be allocated beforehand.
 */
#include "decoders/integrated/core/math/profiles.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "decoders/integrated/core/math/wrap.h"

namespace kestro {

void IntgRunningSum(const int32_t* in, int32_t* out, int window, int n) {
  if (n <= 0) return;
  int32_t sum = 0;
  for (int i = 0; i < window; ++i) sum = WrapAdd(sum, in[i]);
  out[0] = sum;
  for (int j = 1; j < n; ++j) {
    // Reads up to in[n + window - 2]. The sample leaving the window is read after out[j - 1] was
    // written, so out must not be in.
    sum = WrapSub(WrapAdd(sum, in[j + window - 1]), in[j - 1]);
    out[j] = sum;
  }
}

void IntgSecondDifference(const int32_t* in, int32_t* out, int32_t gain, int step, int n) {
  // Going upward, no step reads an index below i, which is what lets out be in.
  for (int i = 0; i < n; ++i) out[i] = WrapSub(WrapSub(WrapMul(gain, in[i + step]), in[i]), in[i + 2 * step]);
}

namespace {

constexpr int kMinScratch = 300;
constexpr int32_t kSmoothingGain = 6;  // from this gain on the profile is smoothed first

}  // namespace

bool IntgAllocProfileScratch(IntgProfileScratch& scratch, int width, int height, bool checkRows) {
  IntgFreeProfileScratch(scratch);
  const int length = std::max({kMinScratch, width, checkRows ? height : 0});
  try {
    scratch.values.assign(length, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The swap with an empty vector gives the memory back; clear() would keep the capacity.
void IntgFreeProfileScratch(IntgProfileScratch& scratch) { std::vector<int32_t>().swap(scratch.values); }

void IntgSmoothedSecondDifference(IntgProfileScratch& scratch, const int32_t* in, int32_t* out, int32_t gain, int step,
                                  int len, int n) {
  if (gain < kSmoothingGain || len < 2) {
    IntgSecondDifference(in, out, gain, step, n);
    return;
  }
  assert(len <= static_cast<int>(scratch.values.size()));
  if (len > static_cast<int>(scratch.values.size())) scratch.values.resize(len);
  int32_t* s = scratch.values.data();
  // The end samples count twice so that the weights add up to 3 everywhere: a flat 10 becomes 30
  // throughout. Nothing divides by 3, so results are three times as large as on the unsmoothed
  // path.
  s[0] = WrapAdd(WrapMul(2, in[0]), in[1]);
  for (int i = 1; i < len - 1; ++i) s[i] = WrapAdd(WrapAdd(in[i - 1], in[i]), in[i + 1]);
  s[len - 1] = WrapAdd(in[len - 2], WrapMul(2, in[len - 1]));
  IntgSecondDifference(s, out, gain, step, n);
}

void IntgProfileEnvelopes(const int32_t* in, int n, int32_t* lower, int32_t* upper, int shiftUpper, int shiftLower) {
  if (n <= 0) return;
  constexpr int kFraction = 8;  // the followers run in 24.8
  int32_t hi = WrapShl(in[0], kFraction);
  int32_t lo = hi;
  const auto relax = [&] {
    // Both followers move by shares of the same old distance: 100 and 60 with shifts of 2 become
    // 90 and 70.
    const int32_t d = WrapSub(hi, lo);
    hi = WrapSub(hi, d >> shiftUpper);
    lo = WrapAdd(lo, d >> shiftLower);
  };
  upper[0] = lower[0] = hi;
  for (int i = 1; i < n; ++i) {
    relax();
    const int32_t v = WrapShl(in[i], kFraction);
    hi = std::max(hi, v);
    lo = std::min(lo, v);
    upper[i] = hi;
    lower[i] = lo;
  }
  // The backward pass goes on from the final hi and lo, giving each peak a slope on its left as
  // well. The arrays hold 24.8 values until this pass shifts them down.
  for (int i = n - 1; i >= 0; --i) {
    relax();
    hi = std::max(hi, upper[i]);
    lo = std::min(lo, lower[i]);
    upper[i] = hi >> kFraction;
    lower[i] = lo >> kFraction;
  }
}

namespace {

constexpr int32_t kMinEdgeContrast = 6;

// Walks an edge list along a profile: extremes alternate, each confirmed once the profile has moved back from it by
// the local contrast, and the edge between two confirmed extremes lies where the profile crosses their middle.
class EdgeWalk {
 public:
  EdgeWalk(int32_t* edges, const int32_t* p, const int32_t* lower, const int32_t* upper, int contrastEighths,
           int32_t base)
      : edges_(edges), p_(p), lower_(lower), upper_(upper), eighths_(contrastEighths), base_(base) {}

  int Run(int n) {
    // Sample 0 is the first anchor and sample 1 the first candidate, hence n >= 2. Visit adds at
    // most one word for each of n - 2 samples, which with the base and the two from Finish makes n
    // + 1.
    edges_[count_++] = base_;
    extreme_ = 1;
    need_ = Contrast(1);
    for (int k = 2; k < n; ++k) Visit(k);
    Finish(n);
    return count_;
  }

 private:
  int32_t Contrast(int k) const {
    // A spread of 40 with 3 eighths needs 120 >> 3 = 15; the floor keeps small ripples in flat
    // stretches from counting as edges.
    return std::max(WrapMul(eighths_, WrapSub(upper_[k], lower_[k])) >> 3, kMinEdgeContrast);
  }

  void Visit(int k) {
    const int32_t v = p_[k];
    const int32_t e = p_[extreme_];
    const bool further = seekingMin_ ? v < e : v > e;
    if (further) {
      extreme_ = k;
      need_ = Contrast(k);
      return;
    }
    const bool turned = seekingMin_ ? v > WrapAdd(e, need_) : v < WrapSub(e, need_);
    if (!turned) return;
    // The entry must be computed before the state moves on, since it lies between the old anchor
    // and the extreme just confirmed.
    edges_[count_++] = seekingMin_ ? FallingEntry() : RisingEntry();
    anchor_ = extreme_;
    extreme_ = k;
    need_ = Contrast(k);
    seekingMin_ = !seekingMin_;
  }

  int32_t Middle() const { return WrapAdd(p_[extreme_], p_[anchor_]) >> 1; }

  // The first sample from the anchor that is no longer above (falling) or below (rising) the middle.
  int Crossing(int32_t m, bool falling) const {
    int q = anchor_;
    while (q < extreme_ && (falling ? p_[q] > m : p_[q] < m)) ++q;
    return q;
  }

  int32_t FallingEntry() const {
    const int32_t m = Middle();
    const int q = Crossing(m, true);
    if (q == 0) return -1;  // the profile starts at or below the middle
    // Takes whichever neighbour is nearer the middle, the later one on a tie. With 100, 40, 20 the
    // middle is 60 and q is 1; 40 above against 20 below picks sample 1, which base 10 turns into
    // -11.
    const int sample = p_[q - 1] - m >= m - p_[q] ? q : q - 1;
    return -(sample + base_);
  }

  int32_t RisingEntry() const {
    const int32_t m = Middle();
    const int q = Crossing(m, false);
    const int sample = q > 0 && m - p_[q - 1] < p_[q] - m ? q - 1 : q;
    return sample + base_;
  }

  // The edge toward the extreme still pending goes in untested, then an entry of the other sign closes the list.
  void Finish(int n) {
    const int q = Crossing(Middle(), seekingMin_);
    edges_[count_++] = seekingMin_ ? -(q + base_) : q + base_;
    edges_[count_++] = seekingMin_ ? n - 1 + base_ : -(n - 1 + base_);
  }

  int32_t* edges_;
  const int32_t* p_;
  const int32_t* lower_;
  const int32_t* upper_;
  int32_t eighths_;
  int32_t base_;
  int count_ = 0;
  int anchor_ = 0;
  int extreme_ = 1;
  int32_t need_ = 0;
  bool seekingMin_ = true;
};

}  // namespace

int IntgProfileToEdges(int32_t* edges, const int32_t* profile, int n, const int32_t* lower, const int32_t* upper,
                       int contrastEighths, int32_t base) {
  assert(n >= 2);
  return EdgeWalk(edges, profile, lower, upper, contrastEighths, base).Run(n);
}

}  // namespace kestro
