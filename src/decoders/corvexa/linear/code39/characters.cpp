#include "decoders/corvexa/linear/code39/characters.h"

#include <array>
#include <optional>

#include "decoders/symbology/linear/code39.h"

namespace kestro {
namespace {

using code39::kCharacterElements;

constexpr int kBars = 5;
constexpr int kSpaces = 4;

struct Thresholds {
  int bar;
  int space;
};

int CvxCode39Value(CvxElements character, Thresholds thresholds) {
  return code39::kValueByPattern[CvxWidePattern(character, kCharacterElements, thresholds.bar, thresholds.space)];
}

// Bars and spaces are split apart, which ink spread does not disturb. That fails when all bars are narrow.
int ValueByMidpoints(CvxElements character) {
  const CvxWidthSplit bars = CvxSplitNarrowWide(character, kBars);
  const CvxWidthSplit spaces = CvxSplitNarrowWide(character.From(1), kSpaces);
  if (3 * bars.spread <= spaces.spread) return kNoValue;
  const int value = CvxCode39Value(character, {bars.threshold, spaces.threshold});
  return value != kNoValue && code39::HasWideBars(value) ? value : kNoValue;
}

int ValueByCharacterWidth(CvxElements character) {
  const int threshold = (character.Width(0, kCharacterElements) + 4) / 8;  // about a module and a half
  return CvxCode39Value(character, {threshold, threshold});
}

template <size_t kCount>
std::array<int, kCount> SortedWidths(CvxElements elements) {
  std::array<int, kCount> widths;
  for (size_t index = 0; index < kCount; ++index) widths[index] = elements[2 * static_cast<int>(index)];
  std::ranges::sort(widths);
  return widths;
}

// Sorted widths divide into narrow and wide at their midpoint, or at their largest gap. Each earns its gap's points.
template <size_t kCount>
int DivisionScore(const std::array<int, kCount>& widths, const std::array<int, kCount - 1>& pointsByGap) {
  const auto gapWidth = [&](size_t gap) { return widths[gap + 1] - widths[gap]; };
  const int midpoint = (widths.front() + widths.back()) / 2;
  size_t atMidpoint = 0;
  size_t largest = 0;
  for (size_t gap = 1; gap < pointsByGap.size(); ++gap) {
    if (widths[gap] <= midpoint) atMidpoint = gap;
    if (gapWidth(gap) > gapWidth(largest)) largest = gap;
  }
  return pointsByGap[atMidpoint] + pointsByGap[largest];
}

// Scores how much the character looks like two wide bars and one wide space, and divides it by rank if it clearly
// does or clearly does not.
std::optional<Thresholds> ThresholdsByRank(CvxElements character) {
  constexpr int kPerfectBars = 300;
  constexpr int kClearlyWideBars = 480;
  constexpr int kClearlyNoWideBars = 120;
  constexpr int kWideSpacesAlike = 25;
  const auto bars = SortedWidths<kBars>(character);
  const auto spaces = SortedWidths<kSpaces>(character.From(1));

  const int wideBarExcess = (bars[3] + bars[4]) / 2 - (bars[0] + bars[1] + bars[2]) / 3;
  const int barScore = DivisionScore(bars, {10, 33, 100, 33}) + std::min(100 * wideBarExcess / bars[0], 100);
  const int spaceScore = DivisionScore(spaces, {0, 50, 100});
  const int spaceSpread = spaces[3] - spaces[0];
  const int separation = spaceSpread == 0 ? 50 : 100 * (spaces[3] - (spaces[1] + spaces[2]) / 2) / spaceSpread;
  const int total = barScore + spaceScore + separation;

  if (barScore == kPerfectBars || total >= kClearlyWideBars) {
    return Thresholds{(bars[2] + bars[3]) / 2, (spaces[2] + spaces[3]) / 2};
  }
  if (total <= kClearlyNoWideBars || (spaceScore == 0 && separation <= kWideSpacesAlike)) {
    return Thresholds{bars[4], (spaces[0] + spaces[1]) / 2};
  }
  return std::nullopt;
}

// A wide space counts as much as the two wide bars beside it, so that ink spread cancels out.
int WideRatioPercent(CvxElements character, int value) {
  constexpr int kNarrowElements = 6;
  int wide = 0;
  int wideCount = 0;
  int narrow = 0;
  for (int index = 0; index < kCharacterElements; ++index) {
    if (code39::kPatterns[value] >> (kCharacterElements - 1 - index) & 1) {
      const int weight = index % 2 == 0 ? 1 : 2;
      wide += weight * character[index];
      wideCount += weight;
    } else {
      narrow += character[index];
    }
  }
  return 100 * kNarrowElements / wideCount * wide / narrow;
}

}  // namespace

int CvxCode39Characters::CvxCode39Char(CvxElements character) {
  if (security_ > 1) {
    const int share = 256 * CvxWidestElement(character, kCharacterElements) / character.Width(0, kCharacterElements);
    widestShare_ = std::max(widestShare_, share);
  }
  int value = ValueByMidpoints(character);
  if (value == kNoValue) value = ValueByCharacterWidth(character);
  if (value == kNoValue && security_ > 2) {
    if (const auto thresholds = ThresholdsByRank(character)) {
      ++rescued_;
      value = CvxCode39Value(character, *thresholds);
    }
  }
  if (value != kNoValue) ratio_.Add(WideRatioPercent(character, value));
  return value;
}

int CvxCode39Characters::WideElementPenalty() const {
  constexpr int kWidestSoundShare = 60;
  return std::max(widestShare_ - kWidestSoundShare, 0) / 4;
}

}  // namespace kestro
