#include "decoders/qvo/linear/core/element_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestro::qvo {
namespace {

// Module counts of one four-element character read from its last element toward the line start, the unit and the
// ink spread taken from the character itself.
std::vector<int> ModuleCounts(const std::vector<uint16_t>& widths) {
  QvoReaderContext context;
  context.line.widths = widths;
  context.line.firstColour = 1;
  QvoElementReader& reader = context.reader;
  reader.elementsPerCharacter = 4;
  reader.modulesPerCharacter = 7;
  reader.mode = reader_mode::kUnitPerCharacter | reader_mode::kCorrectionPerCharacter | reader_mode::kMeasuredSign;
  reader.current = int(widths.size()) - 1;
  QvoDeriveModuleUnit(context);
  const uint16_t pattern = QvoClassifyModules(context);
  if (pattern == 0xFFFF) return {};
  // Bars in the high byte and spaces in the low one, the first pair in the highest bits.
  return {(pattern >> 10 & 3) + 1, (pattern >> 2 & 3) + 1, (pattern >> 8 & 3) + 1, (pattern & 3) + 1};
}

TEST(QvoElementReader, ModuleCountsOfADigit) {
  // Reading order is from the last width: 7 16 11 8 is a bar of 1, a space of 3, a bar of 2 and a space of 1 at 6
  // units a module. Its narrow bar and narrow space sum to exactly two and a half modules: taken as two single
  // modules, not as a double one that would turn the ink spread round and give 1 3 1 2.
  EXPECT_EQ(ModuleCounts({8, 11, 16, 7}), (std::vector<int>{1, 3, 2, 1}));
  // 2 3 1 1 at 9 units a module with bars 5 units too thick: the first bar alone would round to 3 modules; the
  // spread is measured and taken off.
  EXPECT_EQ(ModuleCounts({4, 14, 22, 23}), (std::vector<int>{2, 3, 1, 1}));
}

// The pair measure of a three-element character of `modules` modules, its widths given in reading order and read
// toward the line start, with ambiguous pairs flagged.
struct PairMeasure {
  uint32_t packed, alternative;
  int ambiguous;
  bool operator==(const PairMeasure&) const = default;
};
PairMeasure MeasurePairs(const std::vector<uint16_t>& readingOrder, uint16_t modules) {
  const std::vector<uint16_t> widths(readingOrder.rbegin(), readingOrder.rend());
  QvoReaderContext context;
  context.line.widths = widths;
  context.line.firstColour = 1;
  QvoElementReader& reader = context.reader;
  reader.elementsPerCharacter = uint16_t(widths.size());
  reader.modulesPerCharacter = modules;
  reader.ambiguityOption = true;
  reader.current = int(widths.size()) - 1;
  QvoMeasureCharacter(context);
  return {reader.packed, reader.alternativePacked, reader.retries};
}

// A pair is ambiguous when its remainder lies from 8/20 to 12/20 of the character's width, both ends included; the
// other rounding then goes into the alternative pattern. The first pair comes in the lowest nibble.
TEST(QvoElementReader, AmbiguousPairsLieWithinAFifthOfAModuleOfAHalf) {
  // 7 modules over 20 units: 7 x 4 = 1 r 8 (exactly 8/20: ambiguous, 1 or 2), 7 x 18 = 6 r 6.
  EXPECT_EQ(MeasurePairs({2, 2, 16}, 7), (PairMeasure{0x61, 0x62, 1}));
  // 7 x 16 = 5 r 12 (exactly 12/20: ambiguous, 6 or 5), 7 x 12 = 4 r 4.
  EXPECT_EQ(MeasurePairs({8, 8, 4}, 7), (PairMeasure{0x46, 0x45, 1}));
  // 5 modules over 21 units: 5 x 10 = 2 r 8, below 8/20 of 21 (8.4): not ambiguous; 5 x 16 = 3 r 17 rounds up.
  EXPECT_EQ(MeasurePairs({5, 5, 11}, 5), (PairMeasure{0x42, 0x42, 0}));
}

}  // namespace
}  // namespace kestro::qvo
