/*
 * Reads digits in pairs, one in the five bars and one in the five spaces between them.
 * ReadInterleaved2Of5 checks the element count and tries both directions. ReadForwards then
 * requires start, stop and even character widths before it reads the pairs, because their
 * thresholds come from the data itself. The mean ratio of the pairs gives the module count, which
 * in turn sets the size of the quiet zones, so these are tested only after the digits.
 */
#include "decoders/fastlinear/line/widths.h"
#include "decoders/fastlinear/symbols/readers.h"
#include "decoders/symbology/linear/check_digit.h"
#include "decoders/symbology/linear/two_of_five.h"

namespace kestro::fld {
namespace {

using enum FldProperty;
using two_of_five::kDigitElements;

constexpr int kStartElements = 4;
constexpr int kStopElements = 3;
constexpr int kPairElements = 2 * kDigitElements;
constexpr size_t kMinDigits = 10;  // shorter symbols are too easily mistaken for a part of a longer one

// Bars and spaces get separate thresholds, since ink growth widens one and narrows the other. Five
// elements hold three narrow and two wide: widths of 4 and 8 add up to 28, and 7 * 28 / 32 gives
// 6, between the two. At a ratio of 3 the factor still lands near two modules.
Thresholds ThresholdsOf(const Elements& pair) {
  return {7 * AlternateSum(pair, kDigitElements) / 32, 7 * AlternateSum(pair.From(1), kDigitElements) / 32};
}

// Appends the two digits and returns their ratio of wide to narrow, in percent.
std::optional<int> ReadPair(const Elements& pair, const Settings& settings, Text& text) {
  if (settings.TestsElementWidths() && WidestElement(pair, kPairElements) > pair.Span(0, kPairElements) / 4) {
    return std::nullopt;
  }
  const Classified classified = Classify(pair, kPairElements, ThresholdsOf(pair));
  for (const int offset : {1, 0}) {  // the bars, then the spaces
    unsigned pattern = 0;
    // Picks every second bit, since the two digits alternate. With the first and last bars wide,
    // bits 9 and 1 are set and become 0b10001.
    for (int i = 0; i < kDigitElements; ++i) pattern |= (classified.pattern >> (2 * i + offset) & 1) << i;
    const int digit = two_of_five::kDigitByPattern[pattern];
    if (digit == kNoValue) return std::nullopt;
    text.Push('0' + digit);
  }
  if (classified.narrowSum <= 0) return std::nullopt;
  // Four wide elements stand against six narrow ones, hence the factor of 1.5: sums of 32 and 24
  // give 200 percent.
  return 150 * classified.wideSum / classified.narrowSum;
}

// The outermost bars are not judged: beside a quiet zone their widths are the least reliable.
bool HasStartAndStop(const Segment& segment) {
  const Elements firstPair = segment.elements.From(kStartElements);
  const Elements stop = segment.elements.From(segment.count - kStopElements);
  return Classify(segment.elements.From(1), kStartElements - 1, ThresholdsOf(firstPair)).pattern == 0b000 &&
         Classify(stop, kStopElements - 1, ThresholdsOf(stop.From(-kPairElements))).pattern == 0b10;
}

// Five modules of space, and ten of line, at either end.
bool HasQuietZones(const Segment& segment, int moduleCount) {
  const int tenModules = 10 * segment.Width() / moduleCount;
  const auto isQuiet = [&](const Elements& beyond) {
    return beyond.LengthAhead() > tenModules && beyond.Width(0) > tenModules / 2;
  };
  return isQuiet(segment.Beyond()) && isQuiet(segment.Reversed().Beyond());
}

bool VerifyCheck(Symbol& symbol, uint32_t mode) {
  if (mode == 0) return true;
  if (!EndsWithMod10Check(symbol.text, mode > kVerifyAndStrip ? kPostalWeights : kGs1Weights)) return false;
  const bool strips = (mode & kVerifyAndStrip) != 0;
  if (strips) symbol.text.Pop();
  symbol.aimModifier = strips ? '3' : '1';
  // A verified check digit replaces the second read that is otherwise asked for.
  symbol.requiredReads = 1;
  return true;
}

std::optional<Symbol> ReadForwards(const Segment& segment, const Settings& settings) {
  const int pairs = segment.count / kPairElements;
  const Elements data = segment.elements.From(kStartElements);
  if (!HasStartAndStop(segment) || !CharacterWidthsAgree(data, pairs, kPairElements)) return std::nullopt;

  Symbol symbol{
      .letter = FldCodeLetter::Interleaved2Of5, .aimCode = 'I', .extent = ExtentOf(segment), .requiredReads = 2};
  int ratioSum = 0;
  for (int i = 0; i < pairs; ++i) {
    const auto ratio = ReadPair(data.From(i * kPairElements), settings, symbol.text);
    if (!ratio) return std::nullopt;
    ratioSum += *ratio;
  }
  const int ratio = (ratioSum + pairs / 2) / pairs;
  // A pair has four wide and six narrow elements; start and stop add one wide and six narrow.
  // Seven pairs at 250 percent make 11450 / 100 + 6 = 120 modules.
  symbol.moduleCount = (ratio + pairs * (4 * ratio + 600)) / 100 + 6;

  if (!HasQuietZones(segment, symbol.moduleCount) || !VerifyCheck(symbol, settings[ItfCheck])) return std::nullopt;
  // Measured after VerifyCheck, so a stripped check digit does not count towards the limits.
  const size_t length = symbol.text.size();
  if (length < kMinDigits || !settings.AllowsLength(length, ItfMinLength, ItfMaxLength)) return std::nullopt;
  return symbol;
}

}  // namespace

std::optional<Symbol> ReadInterleaved2Of5(const Segment& segment, const Settings& settings) {
  // Start and stop leave a remainder of seven. The lower bound rules out a segment of just seven
  // elements, which would have no pairs to divide by.
  if (segment.count % kPairElements != kStartElements + kStopElements || segment.count < kPairElements ||
      !settings.IsOn(ItfEnable)) {
    return std::nullopt;
  }
  return ReadEitherWay(segment, [&](const Segment& oriented) { return ReadForwards(oriented, settings); });
}

}  // namespace kestro::fld
