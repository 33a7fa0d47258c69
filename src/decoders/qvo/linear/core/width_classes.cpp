// Wide and narrow: the limits of each colour's two width classes, derived from one character, and the
// classification of a character's elements against them.
#include <algorithm>
#include <array>

#include "decoders/qvo/linear/core/element_reader.h"

namespace kestro::qvo {

namespace {

// Elements of colour `phase` (0 the character's first element's colour) of the current character.
template <typename F>
void ForEachOfColour(const QvoReaderContext& context, int phase, F&& f) {
  // The character starts at `current` and is read toward lower indices: with nine elements, phase
  // 0 visits k = 0, 2, 4, 6, 8 and phase 1 visits 1, 3, 5, 7.
  const QvoElementReader& reader = context.reader;
  for (int k = phase; k < reader.elementsPerCharacter; k += 2) f(k, context.line.Width(reader.current - k));
}

struct References {
  uint16_t wide = 0, narrow = 0;
};

// Sorts one colour's widths and takes the outermost, or the rounded mean of the outer two: 2, 2,
// 3, 5, 8 gives wide 8, or 7 as a mean, and narrow 2. `sum` is added to, not reset.
References ReferencesOf(const QvoReaderContext& context, int phase, bool wideMean, bool narrowMean, uint32_t& sum) {
  std::array<uint16_t, 16> widths{};
  size_t n = 0;
  ForEachOfColour(context, phase, [&](int, uint16_t w) {
    // Beyond 16 elements of a colour, widths still count in the sum but no longer in the
    // references.
    if (n < widths.size()) widths[n++] = w;
    sum += w;
  });
  std::sort(widths.begin(), widths.begin() + n);
  References r;
  if (n == 0) return r;
  r.wide = wideMean && n >= 2 ? uint16_t((widths[n - 1] + widths[n - 2] + 1) / 2) : widths[n - 1];
  r.narrow = narrowMean && n >= 2 ? uint16_t((widths[0] + widths[1] + 1) / 2) : widths[0];
  return r;
}

// Ratio bytes are sixteenths: (byte >> 2) against four times the width.
bool TooWide(const QvoElementReader& reader, References r) { return r.narrow * (reader.maxRatio >> 2) < r.wide * 4; }
// A minRatio of 32 stands for 2.0: 32 >> 2 is 8, so narrow 10 needs a wide reference of at least
// 20.
bool TooUniform(const QvoElementReader& reader, References r) { return r.wide * 4 < r.narrow * (reader.minRatio >> 2); }
// The widths look alike, so their rounded mean is taken as narrow and twice that as wide: 10 and
// 11 become narrow 11 and wide 22. Clearing the low bit keeps wide exactly twice narrow.
void FallBackToOneWidth(References& r) {
  r.wide = uint16_t((r.wide + r.narrow + 1) & ~1);
  r.narrow = uint16_t(r.wide / 2);
}

// The tolerance byte holds three choices of two bits each, lowest first.
struct Tolerance {
  int narrowFloor = 0;  // how far below the narrow reference a narrow element may be: 1/16 .. 1/2 of it
  int deadBand = 0;     // how much of the gap between the classes neither takes: none, 1/16 .. 1/4
  int wideCeiling = 0;  // how far above the wide reference a wide element may be: 1/2 .. 3 times it
};
Tolerance ToleranceOf(uint8_t byte) {
  return {.narrowFloor = byte & 3, .deadBand = byte >> 2 & 3, .wideCeiling = byte >> 4 & 3};
}

constexpr uint16_t kLeastNarrowFloor = 2;

QvoWidthLimits LimitsOf(const QvoElementReader& reader, References r, int margin) {
  const Tolerance tolerance = ToleranceOf(reader.tolerance);
  QvoWidthLimits limits;
  const int halfGap = (r.wide + 1 - r.narrow) / 2;
  // With wide 30, narrow 10 and no margin, the classes meet at 20; a margin of 2 gives narrowMax
  // 18 and wideMin 22, and widths from 18 to 21 belong to neither.
  const int reach = halfGap - margin;  // how far each class extends toward the other
  limits.wideMin = uint16_t(std::max(r.wide - reach, 0));
  limits.narrowMax = uint16_t(std::max(r.narrow + reach, 0));
  // An odd gap rounds up and would make the classes overlap: wide 31 and narrow 10 give wideMin 20
  // and narrowMax 21, so narrowMax is pulled back to 20.
  if (limits.narrowMax >= limits.wideMin) limits.narrowMax = limits.wideMin;
  const uint32_t ceiling[] = {r.wide / 2u, r.wide, 2u * r.wide, 3u * r.wide};
  // The ceiling is added to the reference, so the limit lies at 1.5, 2, 3 or 4 times wide.
  limits.wideMax = QvoSaturate16(r.wide + ceiling[tolerance.wideCeiling]);
  constexpr int kFloorShift[] = {4, 3, 2, 1};
  limits.narrowMin = uint16_t(std::max<int>(r.narrow >> kFloorShift[tolerance.narrowFloor], kLeastNarrowFloor));
  return limits;
}

// The dead band as a shift of the half gap between the classes; 0 for none.
int DeadBandShift(const QvoElementReader& reader) {
  constexpr int kShift[] = {0, 4, 3, 2};
  return kShift[ToleranceOf(reader.tolerance).deadBand];
}

}  // namespace

// Sets the limits that QvoClassifyWideNarrow reads. Bars come first because the spaces' balance
// test and fallback depend on them. A failure on the bars changes only the error; a failure on the
// spaces leaves the new bar limits and width sum beside the old space limits.
bool QvoDeriveWidthLimits(QvoReaderContext& context) {
  QvoElementReader& reader = context.reader;
  uint32_t sum = 0;
  References bar = ReferencesOf(context, 0, reader.widthReference & width_reference::kWideBarMean,
                                reader.widthReference & width_reference::kNarrowBarMean, sum);
  if (TooWide(reader, bar)) {
    reader.error = QvoReaderError::Ratio;
    return false;
  }
  bool barsFellBack = false;
  if (TooUniform(reader, bar)) {
    if (!(reader.widthReference & width_reference::kBarsOneWidth)) {
      reader.error = QvoReaderError::Ratio;
      return false;
    }
    FallBackToOneWidth(bar);
    barsFellBack = true;
  }
  const int shift = DeadBandShift(reader);
  const int halfGap = (bar.wide + 1 - bar.narrow) / 2;
  // Shift 0 means no dead band, not a margin of the whole half gap. Other shifts give at least 1,
  // so that a small gap keeps its band.
  const int barMargin = shift == 0 ? 0 : std::max(halfGap >> shift, 1);
  reader.wideBar = bar.wide;
  reader.narrowBar = bar.narrow;
  reader.bars = LimitsOf(reader, bar, barMargin);
  reader.widthSum = QvoSaturate16(sum);
  if (reader.mode & reader_mode::kBarsOnly) return true;
  if (reader.widthReference & width_reference::kShared) {
    reader.spaces = reader.bars;
    return true;
  }
  uint32_t spaceSum = 0;
  // Once the bars fell back to one width, the spaces take the mean of their two widest and their
  // single narrowest, whatever the flags say.
  References space =
      ReferencesOf(context, 1, barsFellBack || (reader.widthReference & width_reference::kWideSpaceMean),
                   !barsFellBack && (reader.widthReference & width_reference::kNarrowSpaceMean), spaceSum);
  reader.widthSum = QvoSaturate16(reader.widthSum + spaceSum);
  const uint32_t smaller = std::min(bar.narrow, space.narrow), larger = std::max(bar.narrow, space.narrow);
  // With a balanceRatio of 32, narrow references of 10 and 21 fail, since 84 exceeds 80.
  if (larger * 4 > smaller * (reader.balanceRatio >> 2) || TooWide(reader, space)) {
    reader.error = QvoReaderError::Ratio;
    return false;
  }
  if (TooUniform(reader, space)) {
    if (!(reader.widthReference & width_reference::kSpacesOneWidth)) {
      reader.error = QvoReaderError::SpacesUniform;
      return false;
    }
    FallBackToOneWidth(space);
  }
  const int spaceMargin = shift == 0 ? 0 : std::max(barMargin >> shift, 1);
  reader.wideSpace = space.wide;
  reader.narrowSpace = space.narrow;
  reader.spaces = LimitsOf(reader, space, spaceMargin);
  return true;
}

namespace {

enum class WidthClass { Narrow, Wide, Outside };

// narrowMax is exclusive and wideMin inclusive, so a width at their meeting point is wide. A width
// under narrowMin is Outside without being tested against the wide range.
WidthClass ClassOf(const QvoWidthLimits& limits, uint16_t w) {
  if (w < limits.narrowMax) return w >= limits.narrowMin ? WidthClass::Narrow : WidthClass::Outside;
  return w >= limits.wideMin && w <= limits.wideMax ? WidthClass::Wide : WidthClass::Outside;
}

// Bit k of a colour's byte for its i-th element of `count`.
int BitOf(const QvoElementReader& reader, int i, int count) {
  return reader.mode & reader_mode::kFirstReadLowest ? i : count - 1 - i;
}

}  // namespace

// Needs limits derived beforehand. Each colour's bits go into one byte, so no more than eight
// elements per colour fit.
uint16_t QvoClassifyWideNarrow(QvoReaderContext& context) {
  QvoElementReader& reader = context.reader;
  const int n = reader.elementsPerCharacter;
  if (reader.current - (n - 1) < 0) {
    reader.error = QvoReaderError::LineStart;
    return kQvoNoPattern;
  }
  const int barCount = (n + 1) / 2, spaceCount = n / 2;
  uint8_t barBits = 0, spaceBits = 0;
  bool failed = false;
  ForEachOfColour(context, 0, [&](int k, uint16_t w) {
    const WidthClass c = ClassOf(reader.bars, w);
    if (c == WidthClass::Outside) failed = true;
    if (c == WidthClass::Wide) barBits |= uint8_t(1 << BitOf(reader, k / 2, barCount));
  });
  const bool shared = reader.widthReference & width_reference::kShared;
  const bool classifySpaces = reader.widthReference & width_reference::kClassifySpaces;
  // Under shared limits the spaces are classified only on request, and then just as a check: their
  // bits stay out of the returned pattern.
  if (!failed && (!shared || classifySpaces)) {
    const QvoWidthLimits& limits = shared ? reader.bars : reader.spaces;
    ForEachOfColour(context, 1, [&](int k, uint16_t w) {
      const WidthClass c = ClassOf(limits, w);
      if (c == WidthClass::Outside) failed = true;
      if (c == WidthClass::Wide) spaceBits |= uint8_t(1 << BitOf(reader, k / 2, spaceCount));
    });
    if (shared && reader.unit == 0 && spaceBits == 0) failed = true;
  }
  if (failed) {
    reader.error = QvoReaderError::Unclassified;
    return kQvoNoPattern;
  }
  if (shared) return barBits;
  const bool spacesFirst = (reader.mode & reader_mode::kFirstReadLowest) && !(reader.mode & reader_mode::kGapElement);
  return spacesFirst ? QvoClassPattern(spaceBits, barBits) : QvoClassPattern(barBits, spaceBits);
}

}  // namespace kestro::qvo
