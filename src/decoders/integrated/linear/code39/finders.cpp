/*
 * Finds a Code 39 start or stop character on a scan line, registers its two ends as a candidate
 * and decodes it if the registration accepts. Three searches lead there: a walk over edge lists
 * that compares neighbouring element pairs, a test of fine-scan peaks against four edge shapes,
 * and a test of fine-scan extremes for the star's three wide elements. They hand over the ends in
 * the character's own reading order, so a character met from its far end has them swapped. The
 * fine tests take line positions from the context's segment and line, which must be set before
 * they run.
 */
#include "decoders/integrated/linear/code39/finders.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/entries.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/linear/code39/decode.h"
#include "decoders/integrated/linear/scan/candidates.h"
#include "decoders/integrated/linear/scan/dispatch.h"
#include "decoders/integrated/linear/scan/edge_window.h"

namespace kestro {
namespace {

constexpr uint8_t kLetter = 'A';
constexpr uint8_t kDollarLetter = 'X';
constexpr uint8_t kDollarModifier = '8';
constexpr uint8_t kWrapperModifier = 0;

// A bar-space pair in per cent of the character's normaliser, inclusive.
struct PairBound {
  int32_t lo;
  int32_t hi;
};
constexpr PairBound kNarrowPair{5, 12};  // two narrow elements
constexpr PairBound kMixedPair{12, 17};  // one wide element

constexpr int kPairs = code39::kCharacterElements - 1;
// The star's elements run narrow, wide, narrow, narrow, wide, narrow, wide, narrow, narrow.
// Neighbouring pairs overlap by one element, so only pairs 2 and 7 hold no wide one.
constexpr std::array<PairBound, kPairs> kStarPairs{kMixedPair, kMixedPair, kNarrowPair, kMixedPair,
                                                   kMixedPair, kMixedPair, kMixedPair,  kNarrowPair};
constexpr std::array<PairBound, kPairs> kDollarPairs{kMixedPair, kMixedPair, kMixedPair,  kMixedPair,
                                                     kMixedPair, kMixedPair, kNarrowPair, kNarrowPair};

constexpr int kWindow = 12;          // the light before, the nine elements, the light after
constexpr int32_t kLeastQuiet = 10;  // positions, on one side at least
constexpr int32_t kLeastSpan = 11;   // exclusive
constexpr int32_t kNarrowPairs = 6;  // the star's two narrow pairs, times this, against four times a quiet zone
constexpr int32_t kQuietAgainst = 4;

bool Relaxed(uint32_t mode) { return (mode & 1) != 0; }
bool Dollar(uint32_t mode) { return mode > 1; }

// With RegisterOnly set, candidates are still registered but none is decoded.
bool DecodeAllowed() { return IntgEngineSettings()[IntgSetting::RegisterOnly] == 0; }

// The character At(-11)..At(-2) with the light At(-12)..At(-11) before it and At(-2)..At(-1) after it, in the
// reading order of the window.
void TestCharacter(const IntgEdgeWindow& e, uint32_t mode, IntgDecodeContext& ctx) {
  const int32_t before = e.Width(-12, -11);
  const int32_t after = e.Width(-2, -1);
  // An absolute floor ahead of the relative test: with narrow elements of one position, 7
  // positions of light would pass that test, but 10 are required here.
  if (!Relaxed(mode) && before < kLeastQuiet && after < kLeastQuiet) return;
  if (e.Width(-11, -2) <= kLeastSpan) return;

  // Elements 2, 3, 7 and 8 are narrow in a star, so the light must exceed 6 * 4 / 4 = 6 narrow
  // elements. In the dollar character element 3 is wide, which raises the limit to 8.25 at a ratio
  // of 2.5.
  const int64_t narrow = int64_t{kNarrowPairs} * (e.Width(-9, -7) + e.Width(-4, -2));
  const bool quietBefore = int64_t{kQuietAgainst} * before > narrow;
  const bool quietAfter = int64_t{kQuietAgainst} * after > narrow;
  IntgCode39Side side = IntgCode39Side::None;
  if (quietBefore) {
    // This holds in the relaxed modes too; they only let a character through that has no quiet
    // zone, with the side left at None.
    if (quietAfter) return;  // a lone character with light on both sides
    side = IntgCode39Side::Before;
  } else if (quietAfter) {
    side = IntgCode39Side::After;
  } else if (!Relaxed(mode)) {
    return;
  }

  // The whole character plus its inner seven elements. For a star at a ratio of 2.5 that is 13.5 +
  // 11.5 = 25 narrow elements, so a narrow pair is 2 / 25 = 8 per cent and a mixed one 3.5 / 25 =
  // 14.
  const int64_t w = int64_t{e.At(-2)} + e.At(-3) - e.At(-10) - e.At(-11);
  const auto& bounds = Dollar(mode) ? kDollarPairs : kStarPairs;
  for (int i = 0; i < kPairs; ++i) {
    const int64_t pair = int64_t{100} * e.Width(-11 + i, -9 + i);
    const PairBound b = bounds[static_cast<size_t>(i)];
    // Both sides stay multiplied out, so no division rounds a pair across a bound. A pair at
    // exactly 12 per cent fits either class.
    if (pair < b.lo * w || pair > b.hi * w) return;
  }
  const bool dollar = Dollar(mode);
  // Registration comes first in the condition, so it happens even when decoding is switched off.
  if (IntgRegisterLinearCandidate(ctx, e.Position(-11), e.Position(-2), dollar ? kDollarLetter : kLetter,
                                  dollar ? kDollarModifier : kWrapperModifier) &&
      DecodeAllowed()) {
    IntgDecodeCode39Candidate(ctx, side, dollar, false);
  }
}

}  // namespace

void IntgScanCode39Forward(const int16_t* edgesEnd, uint32_t pairs, uint32_t mode, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kWindow,
                [&](const int16_t* p) { TestCharacter(IntgEdgeWindow::Forward(p), mode, ctx); });
}

// Neither character is its own mirror image, so this walk matches those that the forward one meets
// in reverse.
void IntgScanCode39Backward(const int16_t* edgesEnd, uint32_t pairs, uint32_t mode, IntgDecodeContext& ctx) {
  IntgWalkEdges(edgesEnd, pairs, kWindow,
                [&](const int16_t* p) { TestCharacter(IntgEdgeWindow::Mirrored(p, kWindow), mode, ctx); });
}

namespace {

constexpr uint8_t kFineScanModifier = '-';
constexpr int kFineEdges = 9;
constexpr int kFineRecords = 10;
constexpr int32_t kLeastFineSpan = 5;  // line positions between the two ends

// Which edges must be strong and how the element widths must order; edge 0 in bit 8 of the masks, edge 8 in bit 0.
enum class FineShape { StartNine, StopNine, StopEight, StartSeven };
// In the first row 336 = 256 + 64 + 16 demands edges 0, 2 and 4, and 142 = 128 + 8 + 4 + 2 at
// least one of edges 1, 5, 6 and 7. A first peak of the opposite sign rules a row out; a zero one
// does not.
struct FineRow {
  int edges;
  IntgCode39Side side;
  uint16_t allStrong;
  uint16_t oneStrong;
  int sign;
  FineShape shape;
};
constexpr std::array<FineRow, 4> kFineRows{{
    {9, IntgCode39Side::Before, 336, 142, 1, FineShape::StartNine},
    {9, IntgCode39Side::After, 266, 113, 1, FineShape::StopNine},
    {8, IntgCode39Side::After, 20, 232, -1, FineShape::StopEight},
    {7, IntgCode39Side::Before, 320, 56, 1, FineShape::StartSeven},
}};

// Bars are compared with bars and spaces with spaces. The stop shapes are the star read in
// reverse; StopEight begins one element late and StartSeven two, so their indices are shifted
// against the nine-edge shapes.
bool Passes(FineShape shape, const std::array<int32_t, 8>& w) {
  switch (shape) {
    case FineShape::StartNine:
      return w[0] <= w[4] && w[2] <= w[4] && w[0] <= w[6] && w[2] <= w[6] && w[3] <= w[1] && w[5] <= w[1] &&
             w[7] <= w[1];
    case FineShape::StopNine:
      return w[0] <= w[2] && w[2] > 5 && w[0] <= w[4] && w[6] <= w[4] && w[1] <= w[7] && w[3] <= w[7] && w[5] <= w[7];
    case FineShape::StopEight:
      return w[5] <= w[1] && w[5] <= w[3] && w[0] <= w[6] && w[2] <= w[6] && w[4] <= w[6];
    case FineShape::StartSeven: {
      const int32_t wider = std::max(w[2], w[4]);
      return w[0] <= w[2] && w[0] <= w[4] && w[1] <= wider && w[3] <= wider && w[5] <= wider;
    }
  }
  return false;
}

// The line position at which the fine scan's window begins.
int32_t SegmentBase(const IntgDecodeContext& ctx) {
  switch (ctx.line.direction) {
    case IntgLineDirection::Horizontal:
      return ctx.segment.start.x;
    case IntgLineDirection::Vertical:
      return ctx.segment.start.y;
    default:
      return ctx.segment.start.y - ctx.line.origin.y;  // steps from the diagonal's origin
  }
}

void RegisterFromSubEngine(IntgDecodeContext& ctx, int32_t start, int32_t end, IntgCode39Side side) {
  if (IntgRegisterLinearCandidate(ctx, start, end, kLetter, kFineScanModifier) && DecodeAllowed()) {
    IntgDecodeCode39Candidate(ctx, side, false, true);
  }
}

}  // namespace

void IntgCode39PatternTest(std::span<const IntgFinePeak> peaks, int32_t strengthThreshold, int direction,
                           IntgDecodeContext& ctx) {
  const int count = static_cast<int>(peaks.size());
  // Three quarters of the threshold, exclusive: for 40 a peak needs more than 30.
  const int32_t strong = (strengthThreshold * 3) >> 2;
  uint16_t mask = 0;
  // Only count peaks were given: the missing ones are not strong.
  for (int i = 0; i < std::min(count, kFineEdges); ++i) {
    if (std::abs(peaks[static_cast<size_t>(i)].value) > strong) mask |= static_cast<uint16_t>(1U << (8 - i));
  }
  const auto at = [&](int i) { return std::abs(peaks[static_cast<size_t>(i)].index); };
  std::array<int32_t, 8> w{};
  for (int i = 0; i + 1 < std::min(count, kFineEdges); ++i) w[static_cast<size_t>(i)] = at(i + 1) - at(i);
  const int32_t base = SegmentBase(ctx);
  const int32_t sign0 = count > 0 ? peaks[0].value : 0;
  for (const FineRow& row : kFineRows) {
    if ((sign0 > 0 && row.sign < 0) || (sign0 < 0 && row.sign > 0)) continue;
    if ((mask & row.allStrong) != row.allStrong || (mask & row.oneStrong) == 0) continue;
    if (!Passes(row.shape, w)) continue;
    // The far end is placed from the tenth record, or the eighth for the seven-edge start.
    const int farRecord = row.edges == 7 ? 7 : kFineRecords - 1;
    // With eight or nine peaks only the seven-edge row can register, with fewer none.
    if (farRecord >= count) continue;
    const int32_t p0 = at(0);
    const int32_t offset = row.edges == 8 ? 0 : 3;
    // Quarter samples become line positions. With base 100, direction 1, p0 40 and a far record at
    // 160, the near end is 100 + 10 + 3 = 113 and the far end 113 + 30 = 143.
    int32_t nearEnd = base + direction * ((p0 >> 2) + offset);
    const int32_t farEnd = nearEnd + direction * ((at(farRecord) - p0) >> 2);
    // The seven-edge window lacks the first bar and the wide space, so the near end moves outward.
    // This must follow the far end's computation, which starts from the unmoved value.
    if (row.edges == 7) nearEnd -= direction * ((w[1] + w[2] + w[3]) >> 2);
    if (std::abs(nearEnd - farEnd) <= kLeastFineSpan) continue;
    if (row.side == IntgCode39Side::Before) {
      RegisterFromSubEngine(ctx, nearEnd, farEnd, row.side);
    } else {
      RegisterFromSubEngine(ctx, farEnd, nearEnd, row.side);
    }
  }
}

bool IntgCode39LongBarTest(IntgDecodeContext& ctx, int direction, std::span<const IntgFineExtreme> minima,
                           std::span<const IntgFineExtreme> maxima) {
  if (minima.size() < 2 || maxima.empty()) return false;
  struct Record {
    int32_t position;
    int32_t polarity;
  };
  std::array<Record, 4> r{
      {{maxima[0].index, maxima[0].value}, {minima[0].index, minima[0].value}, {minima[1].index, minima[1].value}, {}}};
  // Only the three filled records are sorted. A second maximum joins only if it lies beyond them,
  // which keeps the list ascending.
  std::sort(r.begin(), r.begin() + 3, [](const Record& a, const Record& b) { return a.position < b.position; });
  int n = 3;
  if (maxima.size() > 1 && maxima[1].index > r[2].position) r[n++] = {maxima[1].index, maxima[1].value};

  const int32_t base = SegmentBase(ctx);
  bool used = false;
  for (int k = 0; k + 3 <= n; ++k) {
    const Record& a = r[static_cast<size_t>(k)];
    const Record& b = r[static_cast<size_t>(k + 1)];
    const Record& c = r[static_cast<size_t>(k + 2)];
    // A star's three wide elements: a space and two bars read forward, two bars and a space read backward.
    IntgCode39Side side;
    int32_t big, small;
    if (a.polarity > 0 && b.polarity < 0 && c.polarity < 0) {
      side = IntgCode39Side::Before;
      big = b.position - a.position;
      small = c.position - b.position;
    } else if (a.polarity < 0 && b.polarity < 0 && c.polarity > 0) {
      side = IntgCode39Side::After;
      big = c.position - b.position;
      small = b.position - a.position;
    } else {
      continue;
    }
    // This also rejects a zero distance, since big cannot be both above 0 and at most 0.
    if (!(small < big && big <= 10 * small)) continue;
    // Set before registration, so the result is true even if the candidate is refused.
    used = true;
    // big and small span 4.5 and 3.5 narrow elements of a star at a ratio of 2.5.
    const int32_t m = ((4 * big) / 18 + (4 * small) / 14 + 1) / 2;
    const bool forward = side == IntgCode39Side::Before;
    // Forward, 9/4 narrow elements reach from the wide space's centre over the first bar, and 13/4
    // from the last wide bar's centre over two narrow elements. With big 72 and small 56, m is 16
    // and the ends lie 36 before a and 52 after c, 216 quarter samples or 13.5 narrow elements in
    // all.
    const int32_t lo = a.position - ((forward ? 9 : 13) * m + 2) / 4;
    const int32_t hi = c.position + ((forward ? 13 : 9) * m + 2) / 4;
    const auto toLine = [&](int32_t end) { return base + direction * (end >> 2); };
    if (forward) {
      RegisterFromSubEngine(ctx, toLine(lo), toLine(hi), side);
    } else {
      RegisterFromSubEngine(ctx, toLine(hi), toLine(lo), side);
    }
  }
  return used;
}

void IntgDecodeCode39Candidate(IntgDecodeContext& ctx, IntgCode39Side side, bool variant, bool fromSubEngine) {
  // Cleared before the decode, so that flags from an earlier candidate do not carry over.
  ctx.composite.flags = kIntgNoComposite;
  IntgDecodeCode39(ctx, side, variant, fromSubEngine);
  // Looked up at each call, so the entry may be installed later than this decoder or be absent.
  if (const auto composite = IntgEntries().decodeLinkedComposite; composite != nullptr) composite(ctx);
}

void IntgInstallCode39(IntgLinearScanWrappers& wrappers) {
  wrappers.code39Forward = IntgScanCode39Forward;
  wrappers.code39Backward = IntgScanCode39Backward;
  IntgDecoderEntries& entries = IntgEntries();
  entries.code39FinePeaks = IntgCode39PatternTest;
  entries.code39FineExtremes = [](IntgDecodeContext& ctx, int direction, std::span<const IntgFineExtreme> minima,
                                  std::span<const IntgFineExtreme> maxima) {
    IntgCode39LongBarTest(ctx, direction, minima, maxima);
  };
}

}  // namespace kestro
