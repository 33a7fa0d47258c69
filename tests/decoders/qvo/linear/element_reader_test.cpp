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

}  // namespace
}  // namespace kestro::qvo
