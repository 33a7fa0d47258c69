// The row reader: from two neighbouring characters (or one found beside a row already read) it walks along the text
// line, predicting where each next character must lie, checking that there is print there and flood-filling it, and
// hands every four characters to the character boxes (char_boxes.cpp) to be slanted, boxed and classified. It walks
// forward until the line ends, then backward from the seed, and hands the row's length to the row bookkeeping.
#include <algorithm>
#include <cmath>

#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/image/samplers.h"
#include "decoders/integrated/core/math/lines.h"
#include "decoders/integrated/core/math/numeric.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/ocr/grey_ranks.h"
#include "decoders/integrated/ocr/ocr.h"
#include "decoders/integrated/ocr/ocr_geometry.h"

namespace kestro {
namespace {

// The window is sampled on a grid of 16 lines along the row by 12 samples across it, 192 in all.
constexpr int kWindowLines = 16;
constexpr int kWindowLineSamples = 12;
constexpr int kWindowSamples = kWindowLines * kWindowLineSamples;
constexpr int kWindowContrast = 30;
// A rank among the 192 samples counted from the darkest, so the 19 lightest are ignored and a few
// bright specks do not feign contrast.
constexpr size_t kWindowHighSample = 172;
constexpr size_t kWindowMidSample = 170;
constexpr int kDarkestRise = 50;              // a sudden lighter print ends the line
constexpr int64_t kClosestCentres = 5701632;  // squared, 1/256 pixel: about 9.3 pixels
// In spacings to each side of the predicted centre, so the window covers about two thirds of a
// spacing and stays clear of the neighbours.
constexpr float kWindowHalfLength = 85.0f / 256.0f;
// MICR characters are searched from a grid of 8 by 6 start points over the window.
constexpr int kMicrColumns = 8;
constexpr int kMicrRows = 6;

const ImageDescriptor& Image() { return IntgGetImageDescriptor(); }

// A hyphen of OCR-A and OCR-B holds about a twentieth of the squared character height in ink; half of that, and never
// fewer than a few pixels, still tells a mark from noise.
constexpr float kMarkAreaPerSquaredHeight = 1.0f / 40;
constexpr int kSmallestMarkPixels = 4;

bool InBounds(Point p) {
  const ImageDescriptor& image = Image();
  return p.x >= image.xMin && p.x <= image.xMax && p.y >= image.yMin && p.y <= image.yMax;
}

// Inverse print is flipped here so that print is always the darker side in comparisons with a
// level; WindowLevel does the same for its own samples.
int Grey(const IntgOcrContext& ctx, Point p) {
  const int v = IntgPixel(Image(), p.x, p.y);
  return ctx.templates->inverse ? 255 - v : v;
}

bool MicrPass(const IntgOcrContext& ctx) { return ctx.templates->micrPass; }
bool BusyBackground(const IntgOcrContext& ctx) { return (ctx.options & kIntgOcrBusyBackground) != 0; }

// The four corners of a window: two segments across the row, at its near and its far end.
using Window = std::array<IntgOcrVec, 4>;

// The corner order is relied on by WindowLevel and FindMicrChar: corner 2 minus corner 0 runs
// along the row, corner 1 minus corner 0 across it. The vector across is half the window's extent,
// as it is applied to both sides.
Window WindowBetween(IntgOcrVec nearCentre, IntgOcrVec farCentre, IntgOcrVec across) {
  return {nearCentre - across, nearCentre + across, farCentre - across, farCentre + across};
}

IntgOcrVec WindowCentre(const Window& w) { return (w[0] + w[1] + w[2] + w[3]) * 0.25f; }

// ---------------------------------------------------------------------------------------------------------------
// The character store

// Appends the points to the current row's boundary store for character c.
bool StorePoints(IntgOcrContext& ctx, IntgOcrChar& c, std::span<const Point> points) {
  // A full store refuses the points and leaves everything unchanged. The store is a stack for the
  // current row: a character is taken back by setting boundaryUsed to what it was before.
  if (ctx.boundaryUsed + static_cast<int>(points.size()) > kIntgOcrBoundaryStore) return false;
  c.boundaryStart = static_cast<uint16_t>(ctx.boundaryUsed);
  c.boundaryCount = static_cast<uint16_t>(points.size());
  std::ranges::copy(points, ctx.boundary.begin() + ctx.boundaryUsed);
  ctx.boundaryUsed += static_cast<int>(points.size());
  return true;
}

// Pixels at or below level count as print; secondLevel is nearer to darkest and so stricter, for a
// second try on busy backgrounds.
struct WindowReading {
  int level = 0;
  int secondLevel = 0;
  int darkest = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Window prediction and level

class RowWalker {
 public:
  explicit RowWalker(IntgOcrContext& ctx) : ctx_(ctx), track_(ctx.track) {}

  // Reads one direction; false when classification dropped every font.
  bool Walk(int& answer);

  IntgOcrContext& ctx_;
  // Refers to the track in the context, so whatever one walker changes is seen by the next walker
  // and by the character boxes.
  IntgOcrRowTrack& track_;
  int gap_ = 0;              // 1 when a blank lies between the last two characters
  mutable IntgOcrVec step_;  // one spacing along the row, as the last prediction took it
  // The last window refused held print, only much lighter than the line's: that ends the line and is no gap between
  // words, which would put a space where a faint hyphen stands.
  mutable bool lighterPrint_ = false;

  Window PredictWindow(int gapCount) const;
  Window MicrWindow(bool retry, IntgOcrVec& centre) const;
  std::optional<WindowReading> WindowLevel(const Window& w) const;
  bool ReadChar(const Window& window, const WindowReading& reading, IntgOcrVec predicted, bool alongRow);
  bool FindCharBlob(IntgOcrChar& c, IntgOcrVec predicted, const WindowReading& reading, bool retryAllowed);
  int AddChar(IntgOcrChar& c, IntgOcrVec predicted, bool alongRow);
  bool FindMicrChar(IntgOcrChar& c, const Window& window, const WindowReading& reading);
};

IntgOcrVec AcrossHalf(const IntgOcrRowTrack& track) { return track.height * 0.5f; }

// Carries the last spacing on from the newest centre. Centres at 100 and 120 predict 140, with a
// window from about 133.4 to 146.6. After a blank, centres at 100 and 140 lie two spacings apart,
// so the 40 is halved and 160 predicted.
Window RowWalker::PredictWindow(int gapCount) const {
  const IntgOcrVec c1 = track_.lastCentres[0];
  const IntgOcrVec c2 = track_.lastCentres[1];
  IntgOcrVec s = c2 - c1;
  if (gapCount > 0) s = s * 0.5f;
  step_ = s;
  const IntgOcrVec centre = c2 + s;
  return WindowBetween(centre - s * kWindowHalfLength, centre + s * kWindowHalfLength, AcrossHalf(track_));
}

// The MICR line the sub-pass follows: 0 the first upright sides, 1 the second.
int MicrLine(const IntgOcrContext& ctx) {
  const bool second = ctx.templates->micrSubPass == 1;
  return (second != ctx.Mirrored()) ? 1 : 0;
}

// MICR characters are placed by one upright side, not by their centre, so the window starts at the
// predicted side and reaches three quarters of a step to where the character's body lies.
Window RowWalker::MicrWindow(bool retry, IntgOcrVec& centre) const {
  const int line = MicrLine(ctx_);
  const auto& ref = track_.reference[static_cast<size_t>(line)];
  IntgOcrVec step = ref[1] - ref[0];
  if (gap_ > 0) step = step * 0.5f;
  step_ = step;
  const IntgOcrVec p = ref[1] + step;
  const bool along = IntgOcrDot(step, track_.rowDirection) > 0;
  const bool forward = (line == 0) == along;
  const IntgOcrVec across = track_.height * (3.0f / 8.0f);
  IntgOcrVec nearEnd = p;
  IntgOcrVec farEnd = forward ? p + step * (192.0f / 256.0f) : p - step * (192.0f / 256.0f);
  // A narrower window for a character that came out wider than the step: in the same example 140
  // to about 153, or 125 to about 138.
  if (retry) {
    if (forward) {
      farEnd = p + step * (166.0f / 256.0f);
    } else {
      nearEnd = p - step * (192.0f / 256.0f);
      farEnd = p - step * (26.0f / 256.0f);
    }
  }
  const Window w = WindowBetween(nearEnd, farEnd, across);
  centre = WindowCentre(w);
  return w;
}

// Gives no reading in two cases that Walk must tell apart: too little contrast, where a blank may
// be tried, and print much lighter than the line's, which sets lighterPrint_ and ends the line.
std::optional<WindowReading> RowWalker::WindowLevel(const Window& w) const {
  lighterPrint_ = false;
  std::array<int32_t, kWindowSamples> samples{};
  const IntgOcrVec alongStep = (w[2] - w[0]) * (1.0f / kWindowLines);
  const IntgOcrVec acrossStep = (w[1] - w[0]) * (1.0f / kWindowLineSamples);
  for (int line = 0; line < kWindowLines; ++line) {
    // Samples sit in the middle of their grid cells, so none falls on the window's edge.
    const IntgOcrVec start = w[0] + alongStep * (line + 0.5f) + acrossStep * 0.5f;
    IntgSampleLineNearestF(
        Image(), IntgOcrToPointF(start), IntgOcrToPointF(acrossStep),
        std::span(samples).subspan(static_cast<size_t>(line * kWindowLineSamples), kWindowLineSamples));
  }
  if (ctx_.templates->inverse) {
    for (int32_t& v : samples) v = 255 - v;
  }
  const auto [darkest, mid, high] = IntgOcrGreyRanks<3>(samples, {0, kWindowMidSample, kWindowHighSample});
  if (high - darkest < kWindowContrast) return std::nullopt;
  // With darkest 40 and mid 200 the level is 120; the loose option lowers it to 40 + 60 = 100. The
  // second level goes three quarters of the way again, to 100 or 85.
  const int mean = (darkest + mid) / 2;
  const bool loose = (ctx_.templates->optionWord & kIntgOcrOptionNoSecondOne) != 0;
  const int level = loose ? darkest + ((3 * (mean - darkest)) >> 2) : mean;
  // A negative lastDarkest means there is nothing to compare with yet. After a character with
  // darkest 40, a window is refused from 91 on.
  lighterPrint_ = track_.lastDarkest >= 0 && darkest > track_.lastDarkest + kDarkestRise;
  if (lighterPrint_) return std::nullopt;
  return WindowReading{.level = level, .secondLevel = darkest + ((3 * (level - darkest)) >> 2), .darkest = darkest};
}

// ---------------------------------------------------------------------------------------------------------------
// Finding and adding a character

// Where the row predicts a character, its blob may be as small as a hyphen or a point of the row's print: a fixed
// floor would end every row of small print at its first hyphen.
int SmallestMark(const IntgOcrRowTrack& track) {
  // A height of 20 pixels asks for 400 / 40 = 10 pixels of ink; a height of 10 would give 2 and is
  // raised to 4.
  const float height = IntgOcrLength(track.uprightHeight);
  const int scaled = static_cast<int>(height * height * kMarkAreaPerSquaredHeight);
  return std::clamp(scaled, kSmallestMarkPixels, kIntgOcrFillMinPixels);
}

// Looks for print at the predicted centre, then on widening rings round it, and fills the blob
// from the first dark pixel. On success the outline is stored and c.level is the level that found
// it.
bool RowWalker::FindCharBlob(IntgOcrChar& c, IntgOcrVec predicted, const WindowReading& reading, bool retryAllowed) {
  const IntgOcrVec along = step_;
  const IntgOcrVec across = track_.height;
  // In 64ths of a spacing along and of the height across. The four rings reach 11, 22, 33 and 44
  // of them, so the search stays within about 0.7 of a spacing.
  constexpr std::array<Point, 8> kOffsets{{{11, 0}, {0, -11}, {-11, 0}, {0, 11}, {8, 8}, {8, -8}, {-8, -8}, {-8, 8}}};
  const auto darkAt = [&](IntgOcrVec v, int level) -> std::optional<Point> {
    const Point p = IntgOcrNearest(v);
    // Leaving the image must stop the search, not skip one point: this marker counts as a start,
    // ends both loops and is recognised below.
    if (!InBounds(p)) return Point{INT32_MIN, 0};
    if (Grey(ctx_, p) <= level) return p;
    return std::nullopt;
  };
  const auto tryLevel = [&](int level) -> int {
    std::optional<Point> start = darkAt(predicted, level);
    for (int scale = 1; !start && scale <= 4; ++scale) {
      for (const Point o : kOffsets) {
        const IntgOcrVec v = predicted + along * (o.x * scale / 64.0f) + across * (o.y * scale / 64.0f);
        start = darkAt(v, level);
        if (start) break;
      }
    }
    if (!start || start->x == INT32_MIN) return kIntgOcrFillOutside;
    std::array<Point, kIntgOcrFillMaxBoundary> points{};
    // The size limit follows the row's height, so a hyphen in small print is accepted here. The
    // call in IntgOcrSeedNextRow passes no such limit.
    const int count = IntgOcrFloodBlob(ctx_, points, level, *start, IntgOcrNearest(predicted), IntgOcrFillMode::Fresh,
                                       SmallestMark(track_));
    if (count <= 0) return count == 0 ? kIntgOcrFillTooSmall : count;
    if (!StorePoints(ctx_, c, std::span(points).first(static_cast<size_t>(count)))) return kIntgOcrFillTouches;
    return count;
  };
  int found = tryLevel(reading.level);
  if (found == kIntgOcrFillOutside && !retryAllowed) return false;
  // The darker level can part a character from background or neighbours it runs into at the normal
  // level.
  if (found <= 0 && retryAllowed) {
    found = tryLevel(reading.secondLevel);
    if (found > 0) c.level = static_cast<uint8_t>(reading.secondLevel);
  }
  return found > 0;
}

// 0 added, 1 taken back (MICR: too tall), 2 taken back (MICR: wider than the step).
int RowWalker::AddChar(IntgOcrChar& c, IntgOcrVec predicted, bool alongRow) {
  // Without a parallelogram the character has no centre to go on from, so it is refused before the
  // track changes.
  if (!IntgOcrCharParallelogram(ctx_, c)) return 1;
  const IntgOcrVec centre = IntgOcrToFloat(IntgOcrBoxCentre(c.corners));
  const float height = IntgOcrLength(track_.height);
  const auto savedCentres = track_.lastCentres;
  const auto savedReference = track_.reference;
  if (!MicrPass(ctx_)) {
    // The older centre falls out; the pair now gives the spacing for the next prediction.
    track_.lastCentres = {track_.lastCentres[1], centre};
    if (alongRow && (ctx_.options & kIntgOcrNoDot) == 0) {
      const IntgOcrVec off = centre - predicted;
      const float upright = std::fabs(IntgOcrDot(off, track_.height)) / std::max(height, 1e-6f);
      const float side1 = IntgOcrLength(IntgOcrToFloat(c.corners[1]) - IntgOcrToFloat(c.corners[0]));
      const float side2 = IntgOcrLength(IntgOcrToFloat(c.corners[2]) - IntgOcrToFloat(c.corners[0]));
      // A small mark well off the line's middle, such as a full stop: at height 40 it lies more
      // than 10 pixels off across the row and both its sides are at most 20. Its own centre would
      // tilt the next prediction, so the predicted one takes its place.
      if (IntgOcrLength(off) >= height / 4 && side1 <= height / 2 && side2 <= height / 2 && upright > height / 4) {
        track_.lastCentres[1] = predicted;
        c.dotMark = true;
      }
    }
    return 0;
  }
  track_.lastCentres = {track_.lastCentres[1], centre};
  track_.reference[0] = {track_.reference[0][1], IntgOcrMidpoint(c.corners[0], c.corners[1])};
  track_.reference[1] = {track_.reference[1][1], IntgOcrMidpoint(c.corners[2], c.corners[3])};
  // The first character of an adjacent row was predicted from virtual neighbours, so it is not
  // measured against them.
  if (!alongRow) return 0;
  const int line = MicrLine(ctx_);
  const IntgOcrVec step = savedReference[static_cast<size_t>(line)][1] - savedReference[static_cast<size_t>(line)][0];
  const int64_t width = IntgOcrSquaredPixels(c.corners[0], c.corners[2]);
  const auto stepSquared = static_cast<int64_t>(IntgOcrDot(step, step));
  // Both are squared pixels: with a step of 20 the limit is 400, and a width of 22 gives 484 and
  // is refused. The track goes back first, because the retry window is predicted from it.
  if (width > stepSquared) {
    track_.lastCentres = savedCentres;
    track_.reference = savedReference;
    return 2;
  }
  const auto heightSquared = static_cast<int64_t>(IntgOcrDot(track_.height, track_.height));
  // Refuses sides over about 1.22 times the row's height: at height 20, a side of 24 gives 1152
  // against 1200 and passes, while 25 gives 1250 and fails.
  if (2 * IntgOcrSquaredPixels(c.corners[0], c.corners[1]) > 3 * heightSquared) {
    track_.lastCentres = savedCentres;
    track_.reference = savedReference;
    return 1;
  }
  return 0;
}

// Collects all print in the window, since a MICR character may consist of separate strokes. The
// fill is cleared once and then continued from every start point, and the last successful fill's
// count gives the stored outline.
bool RowWalker::FindMicrChar(IntgOcrChar& c, const Window& window, const WindowReading& reading) {
  const auto attempt = [&](int level) -> int {  // 1 found, 0 failed, -1 touches
    IntgOcrFloodBlob(ctx_, {}, level, {}, {}, IntgOcrFillMode::ClearOnly);
    std::array<Point, kIntgOcrFillMaxBoundary> points{};
    const Point centre = IntgOcrNearest(WindowCentre(window));
    int count = 0;
    bool any = false;
    for (int col = 0; col < kMicrColumns; ++col) {
      for (int row = 0; row < kMicrRows; ++row) {
        const float shift = (col % 2 == 1) ? 0.5f : 0.0f;
        const float u = (col + 0.5f) / kMicrColumns;
        // Odd columns sit a quarter of a row lower than even ones, so thin horizontal strokes are
        // less easily missed.
        const float v = std::min((row + 0.25f + shift * 0.5f) / kMicrRows, 1.0f);
        const IntgOcrVec p = window[0] + (window[2] - window[0]) * u + (window[1] - window[0]) * v;
        const Point start = IntgOcrNearest(p);
        if (!InBounds(start)) return 0;
        const int result = IntgOcrFloodBlob(ctx_, points, level, start, centre, IntgOcrFillMode::Continue);
        // Kept apart from a plain failure, because only a touching blob is worth a try at the
        // darker level.
        if (result == kIntgOcrFillTouches) return -1;
        if (result > 0) {
          any = true;
          count = result;
        }
      }
    }
    if (!any) return 0;
    return StorePoints(ctx_, c, std::span(points).first(static_cast<size_t>(count))) ? 1 : 0;
  };
  int found = attempt(reading.level);
  if (found < 0 && BusyBackground(ctx_) && track_.count >= kIntgOcrBatch) {
    found = attempt(reading.secondLevel);
    if (found > 0) c.level = static_cast<uint8_t>(reading.secondLevel);
  }
  return found > 0;
}

// Reads the character in the window: true when one was added to the row.
bool RowWalker::ReadChar(const Window& window, const WindowReading& reading, IntgOcrVec predicted, bool alongRow) {
  // The record behind the last counted character is filled, and raising the count is left to the
  // caller. A failed read therefore leaves nothing in the row, and the next try overwrites the
  // record.
  const int index = track_.CharIndex(track_.count);
  if (index >= kIntgOcrMaxChars) return false;
  IntgOcrChar& c = ctx_.Char(index);
  c = {};
  c.level = static_cast<uint8_t>(reading.level);
  c.secondLevel = static_cast<uint8_t>(reading.secondLevel);
  c.darkest = static_cast<uint8_t>(reading.darkest);
  const int boundaryBefore = ctx_.boundaryUsed;
  // The stricter level is tried only on a busy background and once a full batch has been read.
  const bool retryAllowed = BusyBackground(ctx_) && track_.count >= kIntgOcrBatch;
  if (!MicrPass(ctx_)) {
    if (!FindCharBlob(c, predicted, reading, retryAllowed)) return false;
    if (AddChar(c, predicted, alongRow) != 0) {
      ctx_.boundaryUsed = boundaryBefore;
      return false;
    }
    return true;
  }
  if (!FindMicrChar(c, window, reading)) return false;
  int added = AddChar(c, predicted, alongRow);
  // Wider than the step means that a neighbour's print was probably caught too. The outline is
  // given back and the narrower window tried once; a second refusal is final.
  if (added == 2) {
    ctx_.boundaryUsed = boundaryBefore;
    IntgOcrVec centre;
    const Window retry = MicrWindow(true, centre);
    WindowReading first = reading;
    if (!FindMicrChar(c, retry, first)) return false;
    added = AddChar(c, centre, alongRow);
  }
  if (added != 0) ctx_.boundaryUsed = boundaryBefore;
  return added == 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Walking a direction

bool TooClose(IntgOcrVec a, IntgOcrVec b) {
  // Differences are scaled to 1/256 pixel before squaring: 9 pixels give 5308416 and are too
  // close, 10 give 6553600 and are not.
  const IntgOcrVec d = (b - a) * 256.0f;
  return static_cast<int64_t>(IntgOcrDot(d, d)) < kClosestCentres;
}

// Reads characters until the line ends, which is a normal result and returns true with the track
// as it was after the last good one. An answer of 1 means that the line is longer than any row
// still wanted.
bool RowWalker::Walk(int& answer) {
  gap_ = 0;
  for (;;) {
    // A row of exactly the longest length still tries for one more character; getting it is what
    // proves the line too long.
    if (track_.count > ctx_.book.longestRow) {
      answer = 1;
      return true;
    }
    const auto savedCentres = track_.lastCentres;
    const auto savedReference = track_.reference;
    const int savedDarkest = track_.lastDarkest;
    IntgOcrVec predicted;
    Window window = MicrPass(ctx_) ? MicrWindow(false, predicted) : PredictWindow(gap_);
    if (!MicrPass(ctx_)) predicted = WindowCentre(window);
    std::optional<WindowReading> reading = WindowLevel(window);
    bool blank = false;
    // An empty window may be a space, so the window moves on one spacing. The space counts only if
    // there is print behind it, and two empty windows in a row end the line.
    if (!reading && ctx_.templates->spaceInMask && !lighterPrint_) {
      const IntgOcrVec s = track_.lastCentres[1] - track_.lastCentres[0];
      const IntgOcrVec spacing = gap_ > 0 ? s * 0.5f : s;
      for (IntgOcrVec& corner : window) corner = corner + spacing;
      predicted = predicted + spacing;
      if (MicrPass(ctx_)) {
        for (auto& line : track_.reference) line[1] = line[1] + spacing;
      }
      reading = WindowLevel(window);
      blank = reading.has_value();
      if (blank) {
        // The blank takes a place of its own in the row, so it counts towards the row's length and
        // the pending batch, but has neither corners nor outline.
        const int index = track_.CharIndex(track_.count);
        if (index >= kIntgOcrMaxChars) return true;
        IntgOcrChar& b = ctx_.Char(index);
        b = {};
        b.flags = kIntgOcrCharBlank;
        ++track_.count;
        ++track_.pending;
      }
    }
    // A blank without a character behind it is the line's end, not text; left in, it would make
    // the row one too long for its format.
    const auto takeBackBlank = [&] {
      if (!blank) return;
      --track_.count;
      --track_.pending;
    };
    if (!reading) {
      track_.lastCentres = savedCentres;
      track_.reference = savedReference;
      return true;
    }
    track_.lastDarkest = reading->darkest;
    // Set before the character is read, because the retry window inside ReadChar halves its step
    // by it.
    if (blank) gap_ = 1;
    const IntgOcrVec previous = savedCentres[1];
    if (!ReadChar(window, *reading, predicted, true)) {
      // Counts MICR walks that stopped at print they could not take, as opposed to lines that ran
      // out or stopped behind a blank.
      if (MicrPass(ctx_) && !blank) ++track_.micrStops;
      takeBackBlank();
      track_.lastCentres = savedCentres;
      track_.reference = savedReference;
      track_.lastDarkest = savedDarkest;
      return true;
    }
    const IntgOcrChar& added = ctx_.Char(track_.CharIndex(track_.count));
    const IntgOcrVec centre = IntgOcrToFloat(IntgOcrBoxCentre(added.corners));
    // The search has hit the previous character again; going on would give a spacing near zero and
    // no progress.
    if (TooClose(previous, centre)) {
      if (MicrPass(ctx_) && !blank) ++track_.micrStops;
      ctx_.boundaryUsed = added.boundaryStart;
      takeBackBlank();
      track_.lastCentres = savedCentres;
      track_.reference = savedReference;
      track_.lastDarkest = savedDarkest;
      return true;
    }
    if (blank) {
      gap_ = 1;
    } else {
      gap_ = 0;
    }
    ++track_.count;
    ++track_.pending;
    // Compared with at least, not equal: a blank and its character add two at once, so pending can
    // jump from 3 to 5.
    if (track_.pending >= kIntgOcrBatch) {
      if (IntgOcrSegmentRow(ctx_) != 0) return false;
      track_.pending = 0;
    }
  }
}

// The two-character geometry of a row from its first characters.
void StartTrack(IntgOcrContext& ctx, IntgOcrVec older, IntgOcrVec newer, IntgOcrVec direction, IntgOcrVec height) {
  // Sets the running values and a copy of them as the seed, from which the backward walk starts.
  // The MICR reference points are left to the caller.
  IntgOcrRowTrack& track = ctx.track;
  track.lastCentres = {older, newer};
  track.rowDirection = direction;
  track.height = height;
  track.uprightHeight = height;
  track.seedDirection = direction;
  track.seedHeight = height;
  track.seedUprightHeight = height;
  // Mirrored about the newer character: 100 and 120 give 140 and 120, which predict 100 for the
  // backward walk. Both callers put their own pair in its place.
  track.seedCentresBackward = {newer + (newer - older), newer};
  track.slant = 128;
  track.slantKnown = false;
  track.firstBatchDone = false;
  // Switches off the test for lighter print until a window has been read.
  track.lastDarkest = -1;
  track.direction = 0;
}

// The candidate pair as the row's first two characters.
bool StartFromCandidate(IntgOcrContext& ctx) {
  const IntgOcrLineCandidate& cand = ctx.candidate;
  IntgOcrRowTrack& track = ctx.track;
  track = {};
  track.firstChar = ctx.book.nextChar;
  track.steppingChar = kIntgOcrNoChar;
  ctx.boundaryUsed = 0;
  if (track.firstChar + 2 > kIntgOcrMaxChars) return false;
  StartTrack(ctx, cand.centres[0], cand.centres[1], cand.direction, cand.height);
  // The pair in reverse, so that the backward walk goes on from the first character: 120 and 100
  // predict 80.
  track.seedCentresBackward = {cand.centres[1], cand.centres[0]};
  for (int k = 0; k < 2; ++k) {
    IntgOcrChar& c = ctx.Char(track.firstChar + k);
    c = {};
    c.level = static_cast<uint8_t>(std::clamp(cand.levels[static_cast<size_t>(k)], 1, 255));
    c.secondLevel = c.level;
    const auto points = std::span(cand.boundary[static_cast<size_t>(k)])
                            .first(static_cast<size_t>(cand.boundaryCount[static_cast<size_t>(k)]));
    if (!StorePoints(ctx, c, points) || !IntgOcrCharParallelogram(ctx, c)) return false;
  }
  track.reference = cand.referencePoints;
  track.seedReference = cand.referencePoints;
  track.darkestSeed = -1;
  // Both characters are in the row already but not yet classified; they go with the next batch.
  track.count = 2;
  track.pending = 2;
  return true;
}

}  // namespace

// With a start count of 2 the row begins at the candidate pair; otherwise IntgOcrSeedNextRow must
// have set up the track. Returns 0 for a recorded row, 1 when it fits no format, and -1 when
// classification left no font.
int IntgOcrReadRow(IntgOcrContext& ctx, int startCount) {
  IntgOcrRowTrack& track = ctx.track;
  if (startCount == 2 && !StartFromCandidate(ctx)) return 1;
  track.micrStops = 0;
  int answer = 0;
  for (int direction = 0; direction < 2; ++direction) {
    track.direction = direction;
    if (direction == 1) {
      // Marks where the stored characters change from the forward to the backward walk;
      // IntgOcrOrderRow needs it to put them in line.
      track.forwardCount = track.count;
      track.lastCentres = track.seedCentresBackward;
      // Swapping the two points of each line turns the step between them round, while the row
      // direction stays; this is how MicrWindow knows it is walking backward.
      track.reference = {{{track.seedReference[0][1], track.seedReference[0][0]},
                          {track.seedReference[1][1], track.seedReference[1][0]}}};
      track.rowDirection = track.seedDirection;
      track.height = track.seedHeight;
      track.uprightHeight = track.seedUprightHeight;
      track.lastDarkest = track.darkestSeed;
    }
    RowWalker walker(ctx);
    if (!walker.Walk(answer)) return -1;
    if (answer == 1) return 1;
    // After a forward walk of fewer than a batch the characters wait, so that the backward walk
    // can fill the batch up; after the backward walk whatever is left is classified.
    if (track.pending > 0 && (track.count >= kIntgOcrBatch || direction == 1)) {
      if (IntgOcrSegmentRow(ctx) != 0) return -1;
      track.pending = 0;
    }
  }
  return IntgOcrRecordRow(ctx, track.count);
}

// ---------------------------------------------------------------------------------------------------------------
// Seeding the adjacent row

int IntgOcrSeedNextRow(IntgOcrContext& ctx, int charIndex) {
  // Probes from a character of the current row for print beside it and sets up the track with that
  // print as the first character. On 0 the row is ready for IntgOcrReadRow with a start count
  // other than 2; 1 means no row was found from this character.
  const IntgOcrChar& from = ctx.Char(charIndex);
  if ((from.flags & (kIntgOcrCharBlank | kIntgOcrCharDash | kIntgOcrCharDot)) != 0) return 1;
  const IntgOcrRow& row = ctx.Row(ctx.book.currentSlot);
  // The probe takes the corners round the outline.
  const IntgOcrBox ordered{from.corners[0], from.corners[2], from.corners[3], from.corners[1]};
  Point ink;
  const int side = ctx.book.sweep == 0 ? 2 : 3;
  if (!IntgOcrProbeFromBox(ctx, ordered, from.level, side, 10, ink)) return 1;
  // Ink inside the box of the current line belongs to that line and not to a neighbour.
  if (IntgOcrInLineBox(ctx, ink)) return 1;

  // The spacing of the current row, from the neighbour of the character (or the one before at the row's end).
  const int k = charIndex - row.firstChar;
  int a = k, b = k + 1;
  // In a row of 10, character 4 is measured to 5, and character 9 from 7 with the distance halved.
  // A row of one character has no spacing and gives up below.
  if (b >= row.count) a = k - 2, b = k;
  if (a < 0) a = 0;
  if (a == b) return 1;
  const IntgOcrVec ca = IntgOcrToFloat(IntgOcrBoxCentre(ctx.Char(row.firstChar + a).corners));
  const IntgOcrVec cb = IntgOcrToFloat(IntgOcrBoxCentre(ctx.Char(row.firstChar + b).corners));
  IntgOcrVec spacing = (cb - ca) * (1.0f / static_cast<float>(b - a));
  // A copy, since the track is cleared next and the new row takes over direction and height from
  // the old one.
  const IntgOcrRowTrack previous = ctx.track;

  IntgOcrRowTrack& track = ctx.track;
  track = {};
  track.firstChar = ctx.book.nextChar;
  track.steppingChar = static_cast<int16_t>(charIndex);
  ctx.boundaryUsed = 0;
  if (track.firstChar >= kIntgOcrMaxChars) return 1;
  IntgOcrChar& c = ctx.Char(track.firstChar);
  c = {};
  c.level = from.level;
  c.secondLevel = from.secondLevel;
  std::array<Point, kIntgOcrFillMaxBoundary> points{};
  const int count = IntgOcrFloodBlob(ctx, points, from.level, ink, ink, IntgOcrFillMode::Fresh);
  if (count <= 0 || !StorePoints(ctx, c, std::span(points).first(static_cast<size_t>(count)))) return 1;
  // The centres do not matter yet; the parallelogram is built from the direction and height.
  StartTrack(ctx, {}, {}, previous.rowDirection, previous.height);
  track.uprightHeight = previous.uprightHeight;
  if (!IntgOcrCharParallelogram(ctx, c)) return 1;
  const IntgOcrVec centre = IntgOcrToFloat(IntgOcrBoxCentre(c.corners));
  const float half = IntgOcrLength(previous.height) / 2;
  const float side1 = IntgOcrLength(IntgOcrToFloat(c.corners[1]) - IntgOcrToFloat(c.corners[0]));
  const float side2 = IntgOcrLength(IntgOcrToFloat(c.corners[2]) - IntgOcrToFloat(c.corners[0]));
  // Something no larger than half the height both ways is a dash, a dot or dirt, and too small to
  // fix where a row lies.
  if (side1 <= half && side2 <= half) return 1;

  // Read it again as the start of the row, behind a virtual character one spacing before it.
  StartTrack(ctx, centre - spacing * 2.0f, centre - spacing, previous.rowDirection, previous.height);
  track.uprightHeight = previous.uprightHeight;
  track.seedUprightHeight = previous.uprightHeight;
  if (MicrPass(ctx)) {
    track.reference[0] = {IntgOcrMidpoint(c.corners[0], c.corners[1]) - spacing * 2.0f,
                          IntgOcrMidpoint(c.corners[0], c.corners[1]) - spacing};
    track.reference[1] = {IntgOcrMidpoint(c.corners[2], c.corners[3]) - spacing * 2.0f,
                          IntgOcrMidpoint(c.corners[2], c.corners[3]) - spacing};
  }
  // The outline of the first look is given up; the second reading stores its own from the start.
  ctx.boundaryUsed = 0;
  RowWalker walker(ctx);
  IntgOcrVec predicted;
  const Window window = MicrPass(ctx) ? walker.MicrWindow(false, predicted) : walker.PredictWindow(0);
  if (!MicrPass(ctx)) predicted = WindowCentre(window);
  const auto reading = walker.WindowLevel(window);
  // The count is still 0, so this fills the same record that c refers to, and its corners can be
  // used below.
  if (!reading || !walker.ReadChar(window, *reading, predicted, false)) return 1;
  const IntgOcrVec found = IntgOcrToFloat(IntgOcrBoxCentre(c.corners));
  // The virtual centres give way to the character's real place, with one assumed neighbour behind
  // it for each walking direction.
  track.lastCentres = {found - spacing, found};
  track.seedCentresBackward = {found + spacing, found};
  track.seedReference = track.reference;
  // Unlike a candidate pair, this row knows its darkest grey from the start, so the backward walk
  // can refuse lighter print at once.
  track.darkestSeed = reading->darkest;
  track.lastDarkest = reading->darkest;
  track.count = 1;
  track.pending = 1;
  return 0;
}

}  // namespace kestro
