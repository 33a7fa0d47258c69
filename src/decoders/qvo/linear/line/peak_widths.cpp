/*
 * Turns the extremes of a scan line into centre distances and element widths in hundredths, kept
 * in the engine's edge buffers. QvoPeakWidths first has one of three finders build a table of
 * thresholds along the line, then walks the elements once: extremes beyond their thresholds are
 * kept, and the runs between them are merged into stretches. QvoExtendPeakWidths can afterwards
 * cut an end element out of an outer stretch, and QvoUndoPeakExtension reverses that, so both need
 * the buffers as the earlier step left them. QvoSplitMergedWidths works only on its arguments and
 * fits stretches to whole modules.
 */
#include "decoders/qvo/linear/line/peak_widths.h"

#include <algorithm>
#include <cstdlib>

#include "decoders/qvo/linear/context.h"

namespace kestro::qvo {

namespace {

constexpr int kLookAhead = 10;  // levels over which a threshold looks ahead
constexpr int kRefresh = 11;    // elements after which the thresholds look ahead again
constexpr int kWindow = 13;     // elements per window of the window finder
// A range of this many elements is already refused, so 190 is the longest accepted.
constexpr uint32_t kLongestRange = 191;
constexpr int kHundredths = 100;

// The levels and widths of the current line.
struct Levels {
  const QvoLineElements& line;
  // Outside the line a level reads as 0, so a first element of level 50 followed by 30 counts as a
  // peak, and looking ahead past the end brings in zeros. Neighbours come from the whole line, not
  // just the range being worked on.
  int Level(int i) const { return i >= 0 && size_t(i) < line.extremeLevels.size() ? line.extremeLevels[size_t(i)] : 0; }
  int Offset(int i) const {
    return i >= 0 && size_t(i) < line.extremeOffsets.size() ? line.extremeOffsets[size_t(i)] : 0;
  }
  int Width(int i) const { return line.Width(i); }
  bool Peak(int i) const { return QvoIsPeak(Level(i), Level(i - 1), Level(i + 1)); }
  bool Valley(int i) const { return QvoIsValley(Level(i), Level(i - 1), Level(i + 1)); }
  bool Slope(int i) const { return QvoIsSlope(Level(i), Level(i - 1), Level(i + 1)); }
};

uint32_t SumBefore(const Levels& levels, uint32_t n, bool offsets) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < n; ++i) sum += offsets ? levels.Offset(int(i)) : levels.Width(int(i));
  return sum;
}

// Starts a fresh table in the shared edge buffers, dropping the former one. A full table makes Add
// return false, which the finders pass on as their own failure.
class TableBuilder {
 public:
  TableBuilder(QvoEdgeBuffers& b) : b_(b) { b_.entryCount = 0; }
  bool Add(QvoThresholdEntry e) {
    if (b_.entryCount >= kQvoThresholdEntries) return false;
    b_.thresholds[b_.entryCount++] = e;
    return true;
  }
  QvoThresholdEntry* Last() { return b_.entryCount ? &b_.thresholds[size_t(b_.entryCount - 1)] : nullptr; }
  std::span<QvoThresholdEntry> Entries() { return {b_.thresholds.data(), b_.entryCount}; }

 private:
  QvoEdgeBuffers& b_;
};

uint16_t Clamp16(int v) { return uint16_t(std::clamp(v, 0, 0xFFFF)); }

// The closing entry: the last ten levels when the last entry lies far back, else a copy up to the last element.
bool CloseTable(TableBuilder& table, const Levels& levels, uint32_t last, uint32_t endPosition,
                int margin(int, int, int), int percentHigh, int percentLow) {
  // The table must reach the range's last element, as QvoPeakWidths takes the end position from
  // the final entry. Levels from 40 to 120 give mid 80 and, with SumMargin, high 85 and low 75.
  QvoThresholdEntry* previous = table.Last();
  const int lastElement = int(last) - 1;
  if (!previous || lastElement - int(previous->lastIndex) >= kRefresh) {
    int least = 0xFFFF, most = 0;
    for (int i = std::max(lastElement - kLookAhead + 1, 0); i <= lastElement; ++i) {
      least = std::min(least, levels.Level(i));
      most = std::max(most, levels.Level(i));
    }
    const int mid = (least + most) / 2;
    return table.Add({Clamp16(mid + margin(most - mid, least + most, percentHigh)),
                      Clamp16(mid - margin(mid - least, least + most, percentLow)), Clamp16(mid),
                      Clamp16(int(endPosition)), uint16_t(lastElement)});
  }
  if (previous->lastIndex < uint32_t(lastElement)) {
    QvoThresholdEntry copy = *previous;
    copy.endPosition = Clamp16(int(endPosition));
    copy.lastIndex = uint16_t(lastElement);
    return table.Add(copy);
  }
  return true;
}

int PercentMargin(int span, int, int percent) { return percent * span / 100; }
// A 32nd of lowest plus highest is a 16th of their middle, the margin SingleFinder uses for its
// own entries.
int SumMargin(int, int sum, int) { return sum / 32; }

// Largest level above `high` and smallest below `low` over the next ten elements.
void LookAhead(const Levels& levels, int from, int high, int low, int& above, int& below) {
  above = high;
  below = low;
  for (int i = from; i < from + kLookAhead; ++i) {
    above = std::max(above, levels.Level(i));
    below = std::min(below, levels.Level(i));
  }
}

// Places an entry at each slope element, and at both ends unless kNarrowBins is set, with
// thresholds a sixteenth either side of its mid: 80 gives 85 and 75. A second pass then moves the
// thresholds outward over small extremes.
bool SingleFinder(QvoEngine& engine, QvoEdgeBuffers& b, const Levels& levels, uint32_t first, uint32_t last) {
  TableBuilder table(b);
  const bool narrowBins = engine.scanPass.result & scan_pass_result::kNarrowBins;
  uint32_t sum = b.widthSumBefore;
  for (uint32_t i = first; i < last; ++i) {
    sum += uint32_t(levels.Width(int(i)));
    const bool endElement = i == first || i + 1 == last;
    const bool slope = levels.Slope(int(i));
    if (!slope && !(endElement && !narrowBins)) continue;
    int mid = levels.Level(int(i));
    const QvoThresholdEntry* previous = table.Last();
    if (previous && ((slope && narrowBins) || (!slope && i + 1 == last))) mid = (mid + previous->mid) / 2;
    if (!table.Add({Clamp16(mid + mid / 16), Clamp16(mid - mid / 16), Clamp16(mid), Clamp16(int(sum)), uint16_t(i)}))
      return false;
  }
  if (!CloseTable(table, levels, last, sum, SumMargin, 0, 0)) return false;
  int lastLook = -kRefresh;
  int above = 0, below = 0;
  int from = int(first);
  for (QvoThresholdEntry& e : table.Entries()) {
    if (from - lastLook >= kRefresh) {
      LookAhead(levels, from, e.high, e.low, above, below);
      lastLook = from;
    }
    for (int i = from; i <= int(e.lastIndex); ++i) {
      const int level = levels.Level(i);
      // A peak that exceeds `high` by less than a fifth of the way to `above` becomes the new
      // `high`, and as extremes must lie strictly beyond it, no longer passes itself. With high 85
      // and above 185, level 100 raises it (160 < 185) but 110 does not (210).
      if (levels.Peak(i) && level > e.high && 5 * level - 4 * e.high < above) e.high = Clamp16(level);
      if (levels.Valley(i) && level < e.low && 5 * level - 4 * e.low >= below) e.low = Clamp16(level);
    }
    from = e.lastIndex + 1;
  }
  return true;
}

// Gives each slope or chosen end element two entries: one up to the element before it, whose mid
// may be averaged with the previous entry's, and one for the element itself, with its own level as
// mid. Thresholds of 0 mark entries to be filled in once the table is closed.
bool PairedFinder(QvoEngine& engine, QvoEdgeBuffers& b, const Levels& levels, uint32_t first, uint32_t last) {
  TableBuilder table(b);
  const bool narrowBins = engine.scanPass.result & scan_pass_result::kNarrowBins;
  const int ph = std::max<int>(b.highPercent, 1), pl = std::max<int>(b.lowPercent, 1);
  uint32_t sum = b.widthSumBefore;
  for (uint32_t i = first; i < last; ++i) {
    const uint32_t before = sum;
    sum += uint32_t(levels.Width(int(i)));
    const bool endElement = i == first || i + 1 == last;
    const bool slope = levels.Slope(int(i));
    if (!slope && !(endElement && !narrowBins)) continue;
    const int level = levels.Level(int(i));
    const QvoThresholdEntry* previous = table.Last();
    const bool mean = previous && ((slope && narrowBins) || !slope);
    const int mid = mean ? (level + previous->mid) / 2 : level;
    if (!table.Add({0, 0, Clamp16(mid), Clamp16(int(before)), uint16_t(i == 0 ? 0 : i - 1)})) return false;
    if (!table.Add({0, 0, Clamp16(level), Clamp16(int(sum)), uint16_t(i)})) return false;
  }
  if (!CloseTable(table, levels, last, sum, PercentMargin, ph, pl)) return false;
  int from = int(first);
  int above = 0, below = 0;
  const auto entries = table.Entries();
  for (size_t k = 0; k < entries.size(); ++k) {
    QvoThresholdEntry& e = entries[k];
    if (k % 10 == 0) {
      int largest = 0, smallest = 0xFFFF;
      for (int i = from; i < from + kLookAhead; ++i) {
        largest = std::max(largest, levels.Level(i));
        smallest = std::min(smallest, levels.Level(i));
      }
      above = largest;
      below = smallest;
    }
    // Thresholds that CloseTable computed are kept. For the rest, mid 80 with levels from 40 to
    // 120 and both percents 50 gives high 100 and low 60.
    if (e.high == 0 && e.low == 0) {
      e.high = Clamp16(e.mid + ph * (above - e.mid) / 100);
      e.low = Clamp16(e.mid - pl * (e.mid - below) / 100);
    }
    for (int i = from; i <= int(e.lastIndex); ++i) {
      const int level = levels.Level(i);
      if (levels.Peak(i) && level > e.high && (level - e.high) < (above - e.high) / 5) e.high = Clamp16(level);
      if (levels.Valley(i) && level < e.low && (e.low - level) < (e.low - below) / 5) e.low = Clamp16(level);
    }
    from = e.lastIndex + 1;
  }
  return true;
}

// Used when the range has no slope. Each window of 13 elements sets `high` halfway between its
// lowest and highest peak and `low` halfway between its valleys: peaks from 90 to 130 and valleys
// from 20 to 40 give 110, 30 and mid 70.
bool WindowFinder(QvoEdgeBuffers& b, const Levels& levels, uint32_t first, uint32_t last) {
  TableBuilder table(b);
  uint32_t sum = b.widthSumBefore;
  int minPeak = 0, maxPeak = 0, minValley = 0, maxValley = 0;
  int previousMid = 0, previousLow = 0xFFFF;
  QvoThresholdEntry previous{};
  for (uint32_t start = first; start < last; start += kWindow) {
    const uint32_t end = std::min(last, start + kWindow);
    int lowPeak = 0xFFFF, highPeak = -1, lowValley = 0xFFFF, highValley = -1;
    for (uint32_t i = start; i < end; ++i) {
      sum += uint32_t(levels.Width(int(i)));
      const int level = levels.Level(int(i));
      if (levels.Peak(int(i))) {
        lowPeak = std::min(lowPeak, level);
        if (level > previousMid) highPeak = std::max(highPeak, level);
      }
      if (levels.Valley(int(i))) {
        highValley = std::max(highValley, level);
        if (level < previousLow) lowValley = std::min(lowValley, level);
      }
    }
    // A window without a suitable peak or valley keeps the value of the window before.
    if (lowPeak != 0xFFFF) minPeak = lowPeak;
    if (highPeak >= 0) maxPeak = highPeak;
    if (lowValley != 0xFFFF) minValley = lowValley;
    if (highValley >= 0) maxValley = highValley;
    QvoThresholdEntry e;
    e.high = Clamp16((minPeak + maxPeak) / 2);
    e.low = Clamp16((minValley + maxValley) / 2);
    e.mid = uint16_t((e.high + e.low) / 2);
    e.endPosition = Clamp16(int(sum));
    e.lastIndex = uint16_t(end - 1);
    if (!table.Add(e)) return false;
    previous = e;
    previousMid = e.mid;
    previousLow = e.low;
  }
  previous.endPosition = Clamp16(int(sum));
  return table.Add(previous);
}

}  // namespace

// Comparisons are strict, so an element level with a neighbour is neither peak, valley nor slope:
// in 50, 80, 80 the middle one is none of them.
bool QvoIsPeak(int level, int before, int after) { return level > before && level > after; }
bool QvoIsValley(int level, int before, int after) { return level < before && level < after; }
bool QvoIsSlope(int level, int before, int after) {
  return (level > before && level < after) || (level < before && level > after);
}

bool QvoHasSlope(const QvoEngine& engine, uint32_t first, uint32_t last) {
  const Levels levels{QvoLinear(const_cast<QvoEngine&>(engine)).reading.line};
  for (uint32_t i = first; i < last; ++i)
    if (levels.Slope(int(i))) return true;
  return false;
}

void QvoSetSpanThresholds(QvoEngine& engine, uint8_t levels, uint8_t percent) {
  QvoEdgeBuffers& b = QvoLinear(engine).edgeBuffers;
  b.spanLevels = levels;
  b.spanPercent = percent;
}

void QvoSelectPeakFinder(QvoEngine& engine, uint32_t model) {
  constexpr uint8_t kSpanLevels = 3, kPairedPercent = 85, kSinglePercent = 90;
  QvoEdgeBuffers& b = QvoLinear(engine).edgeBuffers;
  const bool paired = model == engine_model::kLinear;
  b.finder = paired ? QvoPeakFinder::Paired : QvoPeakFinder::Single;
  QvoSetSpanThresholds(engine, kSpanLevels, paired ? kPairedPercent : kSinglePercent);
}

uint16_t QvoElementEndPosition(const QvoEngine& engine, uint32_t n) {
  const QvoLineElements& line = const_cast<QvoEngine&>(engine).linear->reading.line;
  return line.Position(int(n));
}

// Returns false for an empty or overlong range, a line without levels, or a full table or list.
// The buffers may then be partly filled, so use them only after true.
bool QvoPeakWidths(QvoEngine& engine, uint32_t first, uint32_t last) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoEdgeBuffers& b = linear.edgeBuffers;
  const Levels levels{linear.reading.line};
  if (last <= first || last - first >= kLongestRange || levels.line.extremeLevels.empty()) return false;
  // Slot 0 stays free so that QvoExtendPeakWidths can put an element in front without moving the
  // lists.
  b.start = 1;
  b.centreCount = b.peakCount = b.significantCount = 0;
  b.widthSumBefore = SumBefore(levels, first, false);
  b.offsetSumBefore = SumBefore(levels, first, true);
  const bool built = QvoHasSlope(engine, first, last)
                         ? (b.finder == QvoPeakFinder::Paired ? PairedFinder(engine, b, levels, first, last)
                                                              : SingleFinder(engine, b, levels, first, last))
                         : WindowFinder(b, levels, first, last);
  if (!built || b.entryCount == 0) return false;

  const auto push = [&](auto& array, uint16_t& count, auto value) {
    if (count >= kQvoPeakCapacity) return false;
    array[size_t(b.start + count++)] =
        static_cast<typename std::remove_reference_t<decltype(array)>::value_type>(value);
    return true;
  };
  uint32_t widthSum = b.widthSumBefore, offsetSum = b.offsetSumBefore;
  int32_t skippedWidths = 0, skippedOffsets = 0;
  bool pendingSkip = false, firstSignificant = true;
  size_t entry = 0;
  for (uint32_t i = first; i < last; ++i) {
    // An entry is left once an element starts at or after its end position; at most one entry is
    // passed per element.
    if (entry + 1 < b.entryCount && b.thresholds[entry].endPosition <= widthSum) ++entry;
    const QvoThresholdEntry& t = b.thresholds[entry];
    const int level = levels.Level(int(i)), width = levels.Width(int(i)), offset = levels.Offset(int(i));
    widthSum += uint32_t(width);
    offsetSum += uint32_t(offset);
    const bool extreme = (levels.Peak(int(i)) && level > t.high) || (levels.Valley(int(i)) && level < t.low);
    // Unless it sits exactly on mid, an extreme must be narrower than its distance from mid: at
    // level 120 and mid 80, a width of 39 is kept and 40 is merged into the stretch.
    const bool significant = extreme && (width < std::abs(level - t.mid) || level == t.mid);
    if (!significant) {
      skippedWidths += width;
      skippedOffsets += offset;
      pendingSkip = true;
      continue;
    }
    int32_t distance = skippedOffsets + offset;
    // The first distance runs from the start of the range instead of a previous centre: offsets of
    // 37 and widths of 40 before the range turn an offset of 8 into 5.
    if (firstSignificant) distance += int32_t(b.offsetSumBefore) - int32_t(b.widthSumBefore);
    firstSignificant = false;
    const int deviation = level - t.mid;
    // Hundredths saturate at 65535, so distances and widths from 656 up are stored alike.
    if (!push(b.centreDistances, b.centreCount, std::clamp(distance * kHundredths, 0, 0xFFFF))) return false;
    if (!push(b.significantWidths, b.significantCount, std::min(width * kHundredths, 0xFFFF))) return false;
    b.significantDeviations[size_t(b.start + b.significantCount - 1)] = int16_t(deviation);
    // The merged run becomes one width with deviation 0 ahead of the extreme: skipped widths 3 and
    // 4 before a peak 5 wide and 30 above mid give widths 700, 500 and deviations 0, 30.
    if (pendingSkip) {
      b.widthDeviations[size_t(b.start + b.peakCount)] = 0;
      if (!push(b.peakWidths, b.peakCount, std::min(skippedWidths * kHundredths, 0xFFFF))) return false;
    }
    b.widthDeviations[size_t(b.start + b.peakCount)] = int16_t(deviation);
    if (!push(b.peakWidths, b.peakCount, std::min(width * kHundredths, 0xFFFF))) return false;
    skippedWidths = skippedOffsets = 0;
    pendingSkip = false;
  }
  // Both lists need a free place here, since the results of the pushes below go unchecked.
  if (b.centreCount > kQvoPeakCapacity - 1 || b.peakCount > kQvoPeakCapacity - 1) return false;
  if (pendingSkip) {
    b.widthDeviations[size_t(b.start + b.peakCount)] = 0;
    push(b.peakWidths, b.peakCount, std::min(skippedWidths * kHundredths, 0xFFFF));
  }
  // Runs from the last kept centre to the end of the table: offsets totalling 200, of which 20
  // were skipped, and an end at 210 give 30. This leaves one more centre distance than kept
  // extremes.
  const int32_t lastDistance =
      skippedOffsets - int32_t(offsetSum) + int32_t(b.thresholds[size_t(b.entryCount - 1)].endPosition);
  push(b.centreDistances, b.centreCount, std::clamp(lastDistance * kHundredths, 0, 0xFFFF));
  b.spanLength = uint16_t(std::min<uint32_t>(widthSum - b.widthSumBefore, 0xFFFF));
  return true;
}

// Returns 2 when the first element was cut out of the leading stretch, 1 when the last was cut out
// of the trailing one, and 0 with nothing changed; QvoUndoPeakExtension takes this value. Pass the
// same range as to QvoPeakWidths.
int QvoExtendPeakWidths(QvoEngine& engine, uint32_t first, uint32_t last) {
  QvoLinearContext& linear = QvoLinear(engine);
  QvoEdgeBuffers& b = linear.edgeBuffers;
  const Levels levels{linear.reading.line};
  if (b.peakCount < 2 || b.peakCount >= kQvoPeakCapacity) return 0;
  const auto dev = [&](int k) { return b.widthDeviations[size_t(b.start + k)]; };
  const int n = b.peakCount;
  if (dev(0) < 0 && dev(n - 1) < 0) return 0;
  const int firstLevel = levels.Level(int(first));
  const int mid = b.thresholds[0].mid;
  // Applies when the list opens with a stretch followed by a dark extreme and the second element
  // is a peak that was not kept. The first element then counts as dark: a stretch of 900 whose
  // first element is 2 wide becomes 200 and 700.
  if (dev(0) == 0 && dev(1) < 0 && levels.Level(int(first) + 1) > firstLevel &&
      levels.Level(int(first) + 2) < levels.Level(int(first) + 1) && b.start == 1) {
    const uint16_t w = uint16_t(std::min(levels.Width(int(first)) * kHundredths, 0xFFFF));
    if (b.peakWidths[1] < w) return 0;
    b.peakWidths[1] = uint16_t(b.peakWidths[1] - w);
    b.peakWidths[0] = w;
    const uint16_t c = uint16_t(std::min(levels.Offset(int(first)) * kHundredths, 0xFFFF));
    b.centreDistances[1] = uint16_t(b.centreDistances[1] >= c ? b.centreDistances[1] - c : 0);
    b.centreDistances[0] = c;
    b.widthDeviations[0] = int16_t(firstLevel - levels.Level(int(first) + 1));
    b.significantWidths[0] = w;
    b.significantDeviations[0] = int16_t(firstLevel - mid);
    // Moving `start` back makes slot 0 the first entry of the lists, so the counts must grow with
    // it.
    b.start = 0;
    ++b.peakCount, ++b.centreCount, ++b.significantCount;
    return 2;
  }
  const int lastElement = int(last) - 1;
  if (dev(n - 1) == 0 && dev(n - 2) < 0 && levels.Level(lastElement - 1) > levels.Level(lastElement) &&
      levels.Level(lastElement - 2) < levels.Level(lastElement - 1)) {
    const uint16_t w = uint16_t(std::min(levels.Width(lastElement) * kHundredths, 0xFFFF));
    uint16_t& stretch = b.peakWidths[size_t(b.start + n - 1)];
    // These tests come before the first write, so that returning 0 leaves the buffers untouched.
    if (stretch < w || b.centreCount >= kQvoPeakCapacity || b.significantCount >= kQvoPeakCapacity) return 0;
    stretch = uint16_t(stretch - w);
    b.peakWidths[size_t(b.start + n)] = w;
    b.widthDeviations[size_t(b.start + n)] = int16_t(levels.Level(lastElement) - levels.Level(lastElement - 1));
    b.centreDistances[size_t(b.start + b.centreCount)] =
        uint16_t(std::min(levels.Offset(lastElement) * kHundredths, 0xFFFF));
    b.significantWidths[size_t(b.start + b.significantCount)] = w;
    b.significantDeviations[size_t(b.start + b.significantCount)] = int16_t(levels.Level(lastElement) - mid);
    ++b.peakCount, ++b.centreCount, ++b.significantCount;
    return 1;
  }
  return 0;
}

void QvoUndoPeakExtension(QvoEngine& engine, int how) {
  QvoEdgeBuffers& b = QvoLinear(engine).edgeBuffers;
  // Testing `start` makes a repeated undo do nothing. The branch for 1 has no such test, so call
  // it just once per extension.
  if (how == 2 && b.start == 0) {
    b.peakWidths[1] = uint16_t(b.peakWidths[1] + b.peakWidths[0]);
    b.centreDistances[1] = uint16_t(b.centreDistances[1] + b.centreDistances[0]);
    b.start = 1;
    --b.peakCount, --b.centreCount, --b.significantCount;
  } else if (how == 1 && b.peakCount >= 2) {
    const int n = b.peakCount;
    b.peakWidths[size_t(b.start + n - 2)] =
        uint16_t(b.peakWidths[size_t(b.start + n - 2)] + b.peakWidths[size_t(b.start + n - 1)]);
    --b.peakCount, --b.centreCount, --b.significantCount;
  }
}

// Sets each stretch to whole modules and gives the remainder to its neighbours: with module 200
// and a count of 3, widths 500, 730, 480 become 565, 600, 545. `out` must not overlap `widths`, as
// original widths are read after their places in `out` may have changed.
bool QvoSplitMergedWidths(std::span<const uint16_t> widths, std::span<const int16_t> deviations, uint32_t module,
                          QvoStretchModules moduleCount, std::span<uint16_t> out) {
  const size_t n = widths.size();
  if (out.size() < n || deviations.size() < n || !moduleCount) return false;
  std::copy(widths.begin(), widths.end(), out.begin());
  for (size_t k = 0; k < n; ++k) {
    if (deviations[k] != 0) continue;
    // A stretch before a light element starts with a bar and so ends with one; likewise after one.
    bool sameColour;
    if (k == 0)
      sameColour = n > 1 && deviations[1] > 0;
    else if (k + 1 == n)
      sameColour = deviations[k - 1] > 0;
    else
      sameColour = (deviations[k + 1] > 0) == (deviations[k - 1] > 0);
    const int count = moduleCount(widths[k], sameColour, module);
    // A negative count abandons the whole split, with `out` possibly partly changed.
    if (count < 0) return false;
    const int remainder = int(widths[k]) - int(module) * count;
    if (remainder < 0) continue;
    out[k] = uint16_t(int(module) * count);
    const int half = remainder / 2;
    if (k == 0) {
      if (n > 1) out[1] = uint16_t(out[1] + remainder);
    } else if (k + 1 == n) {
      out[k - 1] = uint16_t(out[k - 1] + remainder);
    } else {
      out[k - 1] = uint16_t(out[k - 1] + half);
      // The second neighbour takes the odd unit: a remainder of 125 is shared as 62 and 63.
      out[k + 1] = uint16_t(out[k + 1] + remainder - half);
    }
  }
  return true;
}

}  // namespace kestro::qvo
