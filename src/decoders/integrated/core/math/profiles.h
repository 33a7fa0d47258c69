// Filters of grey profiles: running sums, the sharpening second difference, the envelope followers and the signed
// edge list that lies between them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kestro {

// out[j] = in[j] + ... + in[j + window - 1] for j < n, by a sliding sum.
void IntgRunningSum(const int32_t* in, int32_t* out, int window, int n);

// out[i] = gain in[i + step] - in[i] - in[i + 2 step] for i < n; reads n + 2 step values. out may be in.
void IntgSecondDifference(const int32_t* in, int32_t* out, int32_t gain, int step, int n);

// The one scratch profile of a decode: as long as the widest profile the smoothing filter is given.
struct IntgProfileScratch {
  std::vector<int32_t> values;
};
// At least 300 values, the image width and, when rows are tested, the height. False when memory is exhausted.
bool IntgAllocProfileScratch(IntgProfileScratch& scratch, int width, int height, bool checkRows);
void IntgFreeProfileScratch(IntgProfileScratch& scratch);

// From gain 6 on, the len values of in are first smoothed by 1, 1, 1 into the scratch.
void IntgSmoothedSecondDifference(IntgProfileScratch& scratch, const int32_t* in, int32_t* out, int32_t gain, int step,
                                  int len, int n);

// Upper and lower envelopes in input units. Each jumps to a new extreme at once and relaxes toward the other by
// 1 / 2^shift of their distance per sample; the result is the outer of a forward and a backward follower.
void IntgProfileEnvelopes(const int32_t* in, int n, int32_t* lower, int32_t* upper, int shiftUpper, int shiftLower);

// The signed edge list of a profile between its envelopes. Word 0 is base; then each edge is +(sample + base) when
// rising and -(sample + base) when falling, alternating and starting with a falling one; the last two are the pending
// edge, placed without a contrast test, and a closing entry at n - 1 + base of the opposite sign. A profile that
// starts at its lowest gives -1 as its first edge. The contrast needed is contrastEighths / 8 of the local envelope
// spread, at least 6. n >= 2; edges holds n + 1 words. Returns the number of words, word 0 included.
int IntgProfileToEdges(int32_t* edges, const int32_t* profile, int n, const int32_t* lower, const int32_t* upper,
                       int contrastEighths, int32_t base);

// The peak test on four second differences d2[i .. i + 3] of a profile's first difference d1 (d2[i] = d1[i] -
// d1[i + 1]): +1 when d1 has a valley at i + 2 (the signs >= 0, > 0, < 0, <= 0, or > 0, 0, < 0 over the first three,
// a flat valley), -1 for a crest (the signs reversed), 0 for neither. Either way d1[i + 2] is the peak's value.
// Inline: the fine scan and the line contrast ask it of every sample.
inline int IntgSecondDifferencePeak(int32_t a, int32_t b, int32_t c, int32_t e) {
  if ((a >= 0 && b > 0 && c < 0 && e <= 0) || (a > 0 && b == 0 && c < 0)) return 1;
  if ((a <= 0 && b < 0 && c > 0 && e >= 0) || (a < 0 && b == 0 && c > 0)) return -1;
  return 0;
}

}  // namespace kestro
