/*
 * Walks a line's crossing list for a wide element beside three narrow ones, registers the place
 * and, on rows and columns only, resamples it for the symbology callbacks. They get the profile
 * first as grey extremes, then as peaks of its sharpened derivative, measured against a contrast
 * kept for each block of 128 lines. The enabled symbologies, scratch buffers and kept contrasts
 * sit in one module object shared by these functions, so two decodes must not run through it at
 * once. Setup has to come before a scan: after a release the symbology flags are off and nothing
 * is offered.
 */
#include "decoders/integrated/core/locate/fine_scan.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "base/static_vector.h"
#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/image/threshold.h"
#include "decoders/integrated/core/math/profiles.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/session.h"

namespace kestro {
namespace {

constexpr int16_t kSentinel = INT16_MIN;
constexpr int32_t kWidestNarrowRun = 14;  // from the wide element's end to the third narrow one's
constexpr int kNarrowPerWide = 6;         // each narrow element at most a sixth of the wide one
constexpr int32_t kLeastEdgeStep = 9;     // grey levels across the wide element's edge
constexpr int32_t kBorderRoom = 32;
// The window covers b - 27 to b + 2 and the interpolation reads on to b + 4, which must not pass
// length - 1; hence b <= length - 5.
constexpr int32_t kBackwardBorderRoom = 5;
constexpr int32_t kBackwardLeast = 30;
constexpr int32_t kWindowBefore = 3;  // the candidate window, pixels before and after the wide element's edge
constexpr int32_t kWindowAfter = 27;
constexpr int32_t kWindowPixels = 30;
constexpr int kFineSamples = 4 * kWindowPixels;  // four per pixel
constexpr int kMostExtremes = 12;
constexpr int32_t kContrastBlock = 128;  // lines sharing one contrast estimate
constexpr int kOtsuScale = 100;          // the histogram spans the values' range in hundredths
constexpr int kOtsuBins = kOtsuScale + 1;
constexpr int kLeastOtsuValues = 10;
constexpr int32_t kContrastScale = 256;  // a line contrast is its threshold x 256 + 1
constexpr uint8_t kXLetter = 'X';
constexpr uint8_t kDashModifier = '-';
constexpr int32_t kCode39VariantBits = 24;
constexpr int32_t kCode39VariantWithoutReader = 8;

using Extremes = StaticVector<IntgFineExtreme, kMostExtremes>;

struct FineScanModule {
  // Sized by setup to the longer side of the frame. IntgLineContrast fills it with grey values and
  // then overwrites them with edge strengths, so its contents do not outlive a call.
  std::vector<int32_t> line;
  std::vector<int32_t> work;
  std::array<std::vector<int32_t>, 2> contrast;  // by direction: one word per 128 rows or columns
  bool code39 = false;
  bool pdf417 = false;
  bool code128 = false;
  bool upcEan = false;
};

FineScanModule module;

bool Straight(const IntgScanLine& line) {
  return line.direction == IntgLineDirection::Horizontal || line.direction == IntgLineDirection::Vertical;
}

// A position along the current line, in the image.
Point OnLine(const IntgScanLine& line, int32_t position) {
  // Diagonal positions count rows below the origin: position 5 down-left of (100, 20) is (95, 25).
  switch (line.direction) {
    case IntgLineDirection::Horizontal:
      return {position, line.origin.y};
    case IntgLineDirection::Vertical:
      return {line.origin.x, position};
    case IntgLineDirection::DiagonalDownRight:
      return line.origin + Point{position, position};
    case IntgLineDirection::DiagonalDownLeft:
      return line.origin + Point{-position, position};
  }
  return line.origin;
}

// The grey values on either side of an edge differ enough.
bool SharpEdge(const IntgDecodeContext& ctx, int32_t position) {
  const ImageDescriptor& image = ctx.image;
  const Point before = OnLine(ctx.line, position - 1);
  const Point after = OnLine(ctx.line, position + 1);
  // On a diagonal either neighbour can leave the frame sideways as well as at its ends, so both
  // points are tested before a pixel is read.
  const Rect frame{0, 0, image.width - 1, image.height - 1};
  if (!frame.Contains(before) || !frame.Contains(after)) return false;
  return std::abs(IntgPixel(image, before.x, before.y) - IntgPixel(image, after.x, after.y)) > kLeastEdgeStep;
}

// The room a find needs before the end of a straight line; diagonals have none to keep.
bool WithinLine(const IntgDecodeContext& ctx, int32_t b, int32_t room) {
  switch (ctx.line.direction) {
    case IntgLineDirection::Horizontal:
      return b <= ctx.image.width - room;
    case IntgLineDirection::Vertical:
      return b <= ctx.image.height - room;
    default:
      return true;
  }
}

bool Register(IntgDecodeContext& ctx, int32_t start, int32_t end) {
  // Without a registration callback nothing counts as registered, and the finders then skip the
  // fine scan.
  const auto reg = IntgEntries().registerLinearCandidate;
  return reg != nullptr && reg(ctx, start, end, kXLetter, kDashModifier);
}

// The three narrow elements p[-5] .. p[-2] are each at most a sixth of `wide`.
bool NarrowAfterWide(const int16_t* p, int32_t wide) {
  for (int k = 2; k <= 4; ++k) {
    if (kNarrowPerWide * (p[-k] - p[-k - 1]) > wide) return false;
  }
  return true;
}

// The window as four samples per pixel, in the direction of reading.
bool SampleWindow(const IntgDecodeContext& ctx, int direction, std::array<int32_t, kFineSamples>& v) {
  const ImageDescriptor& image = ctx.image;
  const IntgScanSegment& s = ctx.segment;
  const bool rows = ctx.line.direction == IntgLineDirection::Horizontal;
  // A backward candidate is registered from b + 3 down to b - 27, so its end is the lower
  // coordinate. Sampling runs upward from there and the result is reversed afterwards.
  const Point first = direction > 0 ? s.start : s.end;
  const int32_t along = rows ? first.x : first.y;
  const int32_t length = rows ? image.width : image.height;
  // The interpolation reads one pixel before the window and two after it.
  if (along - 1 < 0 || along + kWindowPixels + 1 > length - 1) return false;
  if (rows) {
    IntgUpsampleRow(image, first.x, first.y, IntgUpsampling::FourTimes, v);
  } else {
    IntgUpsampleColumn(image, first.x, first.y, IntgUpsampling::FourTimes, v);
  }
  if (direction < 0) std::ranges::reverse(v);
  return true;
}

void InsertSorted(Extremes& list, const IntgFineExtreme& entry) {
  // Smallest key first; an entry whose key equals an existing one goes in front of it.
  const auto at = std::ranges::find_if(list, [&](const IntgFineExtreme& e) { return e.key >= entry.key; });
  list.Insert(static_cast<size_t>(at - list.begin()), std::span(&entry, 1));
}

void OfferExtremes(IntgDecodeContext& ctx, int direction, const std::array<int32_t, kFineSamples>& v) {
  const auto callback = IntgEntries().code39FineExtremes;
  if (!module.code39 || callback == nullptr) return;
  const auto [low, high] = std::ranges::minmax(v);
  Extremes minima;
  Extremes maxima;
  // The limit of 12 is on both lists together and is filled in reading order, so a deeper extreme
  // further on is not seen once it is reached. A step adds at most one entry, so neither list can
  // overflow.
  for (int i = 1; i < kFineSamples - 1 && minima.size() + maxima.size() < kMostExtremes; ++i) {
    const int32_t before = v[i - 1] - v[i];
    const int32_t after = v[i] - v[i + 1];
    // The key favours extremes that come early and lie close to the darkest sample. Sample 10 at
    // five levels above it scores 10 * 6 = 60, while sample 40 exactly at it scores 40 and is
    // placed first. Values are negated for minima, so in both lists a larger value is a more
    // pronounced extreme.
    if (before >= 0 && after < 0) InsertSorted(minima, {i, -v[i], i * (1 + std::abs(v[i] - low))});
    if (before < 0 && after >= 0) InsertSorted(maxima, {i, v[i], i * (1 + std::abs(v[i] - high))});
  }
  // The callback gets the context itself and may change the segment; it is put back because
  // OfferPeaks runs on the same candidate next.
  const IntgScanSegment kept = ctx.segment;
  callback(ctx, direction, minima, maxima);
  ctx.segment = kept;
}

struct Peak {
  IntgFinePeak entry;
  int kind;  // +1 a maximum of the derivative, -1 a minimum
  bool dropped = false;
};

// Of neighbouring peaks of one kind that are not both strong, only the stronger stays.
void MergePeaks(std::span<Peak> peaks, int32_t strong) {
  // Each peak is compared with the last one kept, not just with its neighbour, so a run of weak
  // peaks shrinks to one. With strong at 100, values 60, 90, 70 of one kind leave only 90, while
  // 120 and 150 both stay. On a tie the earlier peak stays, and a peak of the other kind ends the
  // run.
  size_t survivor = 0;
  for (size_t i = 1; i < peaks.size(); ++i) {
    Peak& a = peaks[survivor];
    Peak& b = peaks[i];
    const bool bothStrong = std::abs(a.entry.value) > strong && std::abs(b.entry.value) > strong;
    if (a.kind != b.kind || bothStrong) {
      survivor = i;
      continue;
    }
    if (std::abs(b.entry.value) > std::abs(a.entry.value)) {
      a.dropped = true;
      survivor = i;
    } else {
      b.dropped = true;
    }
  }
}

int32_t CachedContrast(IntgDecodeContext& ctx) {
  auto& cache = module.contrast[ctx.line.direction == IntgLineDirection::Horizontal ? 0 : 1];
  const size_t block = static_cast<size_t>(ctx.line.position / kContrastBlock);
  if (block >= cache.size()) return -1;
  // The first line of a block to yield a contrast sets it for the other lines of that block. -1
  // also means that an estimate failed, so the next candidate in the block tries again with its
  // own line.
  if (cache[block] == -1) cache[block] = IntgLineContrast(ctx);
  return cache[block];
}

void OfferPeaks(IntgDecodeContext& ctx, int direction, std::array<int32_t, kFineSamples>& v) {
  const IntgDecoderEntries& entries = IntgEntries();
  if (!module.code39 && !module.pdf417 && !module.code128 && !module.upcEan) return;
  constexpr int kSharpened = kFineSamples - 6;
  constexpr int kFirst = kSharpened - 3;
  constexpr int kSecond = kFirst - 1;
  // Sharpening in place works because entry i is written only after its last use: later steps read
  // from i + 1 upward. The taps are three samples apart, which is three quarters of a pixel.
  for (int i = 0; i < kSharpened; ++i) v[i] = 6 * v[i + 3] - v[i] - v[i + 6];
  std::array<int32_t, kFirst> d1{};
  std::array<int32_t, kSecond> d2{};
  for (int i = 0; i < kFirst; ++i) d1[i] = v[i] - v[i + 3];
  for (int i = 0; i < kSecond; ++i) d2[i] = d1[i] - d1[i + 1];
  const int32_t c = CachedContrast(ctx);
  if (c == -1) return;
  // Peaks count from an eighth of the line contrast, but only those above the full contrast are
  // strong enough to resist merging. For a threshold of 50, c is 12801 and t is 1600.
  const int32_t t = c >> 3;

  StaticVector<Peak, kSecond> found;
  for (int j = 0; j + 4 < kSecond; ++j) {
    const int kind = IntgSecondDifferencePeak(d2[j], d2[j + 1], d2[j + 2], d2[j + 3]);
    if (kind == 0 || std::abs(d1[j + 2]) <= t) continue;
    // The position's sign repeats the kind, except at j = 0, where only kind tells the two apart.
    // The value is taken at d1[j + 2], the turn in the middle of the four differences; with the
    // taps' offsets that lies 6.5 samples after j in the window.
    found.Push({{kind > 0 ? j : -j, d1[j + 2]}, kind});
  }
  MergePeaks(found, c);
  StaticVector<IntgFinePeak, kSecond> peaks;
  for (const Peak& p : found) {
    if (!p.dropped) peaks.Push(p.entry);
  }

  const IntgScanSegment kept = ctx.segment;
  const auto offer = [&](IntgDecoderEntries::FinePeaksCallback callback) {
    if (callback == nullptr) return;
    callback(peaks, c, direction, ctx);
    // Restored after each callback, so that the next symbology starts from the same candidate
    // segment.
    ctx.segment = kept;
  };
  if (module.code39) offer(entries.code39FinePeaks);
  if (module.pdf417) {
    for (const auto callback : entries.pdf417FinePeaks) offer(callback);
  }
  if (module.code128) offer(entries.code128FinePeaks);
  if (module.upcEan) offer(entries.upcEanFinePeaks);
}

}  // namespace

void IntgFindXDashForward(const int16_t* edgesEnd, int32_t pairs, IntgDecodeContext& ctx) {
  const int16_t* p = edgesEnd;
  // Steps of two keep the wide element on the same colour. They could also jump over a single
  // sentinel, so the list needs two in a row before its first crossing.
  for (int32_t k = pairs; k > 0 && p[-6] != kSentinel; --k, p -= 2) {
    const int32_t a = p[-5];
    const int32_t b = p[-2];
    // Crossings 40, 100, 103, 106, 110 at p[-6] to p[-2] pass: the wide element is 60, so narrow
    // ones may reach 10, and the run of 10 is within 14. The window registered is 97 to 127.
    if (b - a < 0 || b - a > kWidestNarrowRun || !NarrowAfterWide(p, a - p[-6])) continue;
    if (!SharpEdge(ctx, a) || b <= 0 || !WithinLine(ctx, b, kBorderRoom)) continue;
    if (Register(ctx, a - kWindowBefore, a + kWindowAfter)) IntgXDashFineScan(ctx, +1);
  }
}

void IntgFindXDashBackward(const int16_t* edgesEnd, int32_t pairs, IntgDecodeContext& ctx) {
  const int16_t* p = edgesEnd;
  for (int32_t k = pairs; k > 0 && p[-5] != kSentinel; --k, p -= 2) {
    const int32_t a = p[-5];
    const int32_t b = p[-2];
    // The mirror image: the wide element follows the narrow ones, from p[-2] to p[-1], and so only
    // five entries are read and p[-5] is the one tested for the sentinel.
    if (b - a > kWidestNarrowRun || !NarrowAfterWide(p, p[-1] - b)) continue;
    if (!SharpEdge(ctx, b) || b <= kBackwardLeast || !WithinLine(ctx, b, kBackwardBorderRoom)) continue;
    if (Register(ctx, b + kWindowBefore, b - kWindowAfter)) IntgXDashFineScan(ctx, -1);
  }
}

void IntgXDashFineScan(IntgDecodeContext& ctx, int direction) {
  // Candidates on diagonals are still registered by the finders, but go no further than this.
  if (!Straight(ctx.line) || IntgLineHitsFoundRegion(ctx, false)) return;
  std::array<int32_t, kFineSamples> v{};
  if (!SampleWindow(ctx, direction, v)) return;
  // The extremes must be offered first, because OfferPeaks sharpens v in place and the grey values
  // are lost.
  OfferExtremes(ctx, direction, v);
  OfferPeaks(ctx, direction, v);
}

int32_t IntgLineContrast(IntgDecodeContext& ctx) {
  if (!Straight(ctx.line)) return -1;
  const ImageDescriptor& image = ctx.image;
  const bool rows = ctx.line.direction == IntgLineDirection::Horizontal;
  const int n = rows ? image.width : image.height;
  if (n < 6 || static_cast<size_t>(n) > module.line.size()) return -1;
  const auto b = std::span(module.line).first(static_cast<size_t>(n));
  if (rows) {
    IntgReadRow(image, 0, ctx.line.origin.y, b);
  } else {
    IntgReadColumn(image, ctx.line.origin.x, 0, b);
  }
  // Sharpened, then its first and second differences: the edges are the turns of the first difference.
  std::vector<int32_t>& s = module.work;
  const int sharpened = n - 2;
  for (int i = 0; i < sharpened; ++i) s[i] = 6 * b[i + 1] - b[i] - b[i + 2];
  const int first = sharpened - 1;
  for (int i = 0; i < first; ++i) s[i] = s[i] - s[i + 1];
  const auto d = std::span(s).first(static_cast<size_t>(first));
  std::vector<int32_t>& magnitudes = module.line;  // the grey values are no longer needed
  int count = 0;
  // Fewer than n magnitudes can be found, so they fit in the line buffer they replace.
  for (int j = 0; j + 4 < first; ++j) {
    const int32_t e0 = d[j] - d[j + 1];
    const int32_t e1 = d[j + 1] - d[j + 2];
    const int32_t e2 = d[j + 2] - d[j + 3];
    const int32_t e3 = d[j + 3] - d[j + 4];
    if (IntgSecondDifferencePeak(e0, e1, e2, e3) != 0) magnitudes[static_cast<size_t>(count++)] = std::abs(d[j + 2]);
  }
  const int32_t t = IntgOtsuThreshold(std::span(magnitudes).first(static_cast<size_t>(count)));
  // A threshold is never negative, so a valid contrast is at least 1 and cannot be confused with
  // -1.
  return t == -1 ? -1 : t * kContrastScale + 1;
}

int32_t IntgOtsuThreshold(std::span<const int32_t> values) {
  const int n = static_cast<int>(values.size());
  if (n < kLeastOtsuValues) return -1;
  int32_t low = std::abs(values[0]);
  int32_t high = low;
  for (const int32_t v : values) {
    low = std::min(low, std::abs(v));
    high = std::max(high, std::abs(v));
  }
  // Equal magnitudes would also make the range zero, and the binning below divides by it.
  if (low == high) return -1;
  const int32_t r = high - low;
  std::array<int32_t, kOtsuBins> counts{};
  for (const int32_t v : values) {
    // Rounds to the nearest of bins 0 to 99. With magnitudes from 20 to 220, a value of 120 gives
    // (100 + 100 * 99) / 200 = bin 50, and bin 50 maps back to 20 + 200 * 50 / 100 = 120.
    ++counts[static_cast<size_t>((int64_t{r >> 1} + int64_t{std::abs(v) - low} * (kOtsuScale - 1)) / r)];
  }
  const int bin = IntgOtsuBin(counts, n);
  return low + r * bin / kOtsuScale;
}

void IntgFineScanReserve(int32_t width, int32_t height) {
  // Only capacity is set here; sizes and contents come from setup, and IntgLineContrast refuses
  // lines longer than the buffer's size.
  const size_t longest = static_cast<size_t>(std::max(width, height));
  module.line.reserve(longest);
  module.work.reserve(longest);
  module.contrast[0].reserve(static_cast<size_t>((height >> 7) + 1));
  module.contrast[1].reserve(static_cast<size_t>((width >> 7) + 1));
}

bool IntgFineScanSetup(const IntgDecodeParams& request) {
  // Releasing first clears the symbology flags, so if memory runs out below they stay off and the
  // scan offers nothing.
  IntgFineScanRelease();
  try {
    const size_t longest = static_cast<size_t>(std::max(request.width, request.height));
    module.line.assign(longest, 0);
    module.work.assign(longest, 0);
    // One word per started block of 128: a height of 480 gives 3 + 1 = 4 words, and its last row,
    // 479, falls in block 3.
    module.contrast[0].assign(static_cast<size_t>((request.height >> 7) + 1), -1);
    module.contrast[1].assign(static_cast<size_t>((request.width >> 7) + 1), -1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Of the two variant bits, 8 set with 16 clear turns Code 39 off here; both set, or neither,
  // leaves it on.
  module.code39 = request.code39Options != kIntgSlotOff &&
                  (request.code39Options & kCode39VariantBits) != kCode39VariantWithoutReader;
  module.pdf417 = request.pdf417Options != kIntgSlotOff;
  module.code128 = request.code128Options != kIntgSlotOff;
  module.upcEan = request.upcEanOptions != kIntgSlotOff;
  return true;
}

// A fresh module that keeps the buffers' memory for the next decode, whose setup fills them again.
void IntgFineScanRelease() {
  FineScanModule fresh;
  // The swaps carry over old contents as well as memory, including contrasts of the previous
  // frame. The flags, now false, keep the fine scan from reading them until setup has refilled the
  // tables.
  fresh.line.swap(module.line);
  fresh.work.swap(module.work);
  fresh.contrast.swap(module.contrast);
  module = std::move(fresh);
}

}  // namespace kestro
