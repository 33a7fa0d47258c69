/*
 * Splits the nine elements of a character into wide and narrow and looks up the resulting pattern,
 * with up to three ways to choose the thresholds. ReadCode39Character tries the middle of each
 * width range, then one eighth of the whole width, then the sorted widths, and returns the first
 * reading it accepts. Each attempt ends in ClassifyWith, which turns thresholds into a value and a
 * ratio. Nothing is kept between calls.
 */
#include "decoders/fastlinear/symbols/code39_character.h"

#include "decoders/symbology/linear/code39.h"

namespace kestro::fld {
namespace {

using code39::kCharacterElements;

constexpr int kBars = 5;
constexpr int kSpaces = 4;

std::optional<Code39Character> ClassifyWith(const Elements& character, Thresholds thresholds) {
  const Classified classified = Classify(character, kCharacterElements, thresholds);
  const int value = code39::kValueByPattern[classified.pattern];
  if (value == kNoValue || classified.narrowSum <= 0) return std::nullopt;
  // Three wide elements stand against six narrow ones, so twice the quotient of the sums is the
  // ratio: sums of 15 and 12 give 250 percent.
  return Code39Character{value, 200 * classified.wideSum / classified.narrowSum};
}

template <size_t kCount>
std::array<int, kCount> SortedAlternate(const Elements& elements) {
  std::array<int, kCount> widths;
  for (size_t i = 0; i < kCount; ++i) widths[i] = elements.Width(2 * static_cast<int>(i));
  std::ranges::sort(widths);
  return widths;
}

// Each gap between sorted widths has a score for being the one between narrow and wide. The gap that holds the middle
// of the range earns it, and so does the largest gap.
template <size_t kCount>
int GapScore(const std::array<int, kCount>& sorted, const std::array<int, kCount - 1>& scores) {
  const int middle = (sorted.front() + sorted.back()) / 2;
  const auto size = [&](size_t gap) { return sorted[gap + 1] - sorted[gap]; };
  size_t holding = 0;
  size_t largest = 0;
  for (size_t gap = 0; gap < scores.size(); ++gap) {
    if (sorted[gap] <= middle && middle < sorted[gap + 1]) holding = gap;
    if (size(gap) > size(largest)) largest = gap;
  }
  return scores[holding] + scores[largest];
}

// Scores how much the character looks like two wide bars and one wide space. Only a clear answer either way counts.
std::optional<Thresholds> ThresholdsByOrder(const Elements& character) {
  constexpr int kPerfectBars = 300;
  constexpr int kConvincingTotal = 480;
  constexpr int kNegligibleTotal = 120;
  constexpr int kNegligibleLead = 25;
  const auto bars = SortedAlternate<kBars>(character);
  const auto spaces = SortedAlternate<kSpaces>(character.From(1));
  if (bars[0] <= 0) return std::nullopt;

  const int barContrast = (bars[3] + bars[4]) / 2 - (bars[0] + bars[1] + bars[2]) / 3;
  const int barScore = GapScore(bars, {10, 33, 100, 33}) + std::min(100, 100 * barContrast / bars[0]);
  const int spaceGapScore = GapScore(spaces, {0, 50, 100});
  const int spaceSpread = spaces[3] - spaces[0];
  const int widestSpaceLead = spaceSpread == 0 ? 50 : 100 * (spaces[3] - (spaces[1] + spaces[2]) / 2) / spaceSpread;
  const int total = barScore + spaceGapScore + widestSpaceLead;

  // Bars of 2, 2, 2, 4, 4 score 200 for the gap and 100 for the contrast. That perfect 300 settles
  // the matter whatever the spaces look like.
  if (barScore == kPerfectBars || total >= kConvincingTotal) {
    return Thresholds{(bars[2] + bars[3]) / 2, (spaces[2] + spaces[3]) / 2};
  }
  if (total <= kNegligibleTotal || (widestSpaceLead <= kNegligibleLead && spaceGapScore == 0)) {
    // The other answer is three wide spaces and no wide bar. Spaces of 2, 4, 4, 4 give a threshold
    // of 3, and no bar exceeds the widest one.
    return Thresholds{bars[4], (spaces[0] + spaces[1]) / 2};
  }
  return std::nullopt;
}

}  // namespace

std::optional<Code39Character> ReadCode39Character(const Elements& character, bool fullEffort) {
  const WidthRange bars = AlternateRange(character, kBars);
  const WidthRange spaces = AlternateRange(character.From(1), kSpaces);
  // Where the bars vary little beside the spaces, splitting their range would only sort noise, so
  // this attempt is skipped.
  if (3 * bars.Spread() > spaces.Spread()) {
    const auto read = ClassifyWith(character, {bars.Middle(), spaces.Middle()});
    if (read && code39::HasWideBars(read->value)) return read;
  }

  // At ratios from 2 to 3 a character is 12 to 15 modules wide. An eighth, rounded, is then about
  // 1.5 to 1.9 modules, between narrow and wide.
  const int eighth = (character.Span(0, kCharacterElements) + 4) / 8;
  const auto read = ClassifyWith(character, {eighth, eighth});
  if (read || !fullEffort) return read;

  const auto thresholds = ThresholdsByOrder(character);
  return thresholds ? ClassifyWith(character, *thresholds) : std::nullopt;
}

}  // namespace kestro::fld
