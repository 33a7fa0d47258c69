// The OCR template language: what compiles, into which formats and font slots, and what is refused.
#include <gtest/gtest.h>

#include <vector>

#include "decoders/integrated/ocr/template_compiler.h"

namespace kestro {
namespace {

// Compiles short byte strings and checks the outcome through the status and through
// IntgOcrTemplates(), which shows the set now in force. That set is shared state: a successful
// compile replaces it and a refused one leaves it alone, so each test compiles what it needs
// before it looks at the formats.
constexpr uint8_t kOcrA = static_cast<uint8_t>(IntgOcrFontCode::OcrA);
constexpr uint8_t kOcrB = static_cast<uint8_t>(IntgOcrFontCode::OcrB);

// Enables just the user template unless told otherwise, so that built-in formats don't add to the
// counts.
IntgOcrSetupStatus Compile(const std::vector<uint8_t>& bytes, uint32_t enableBits = kIntgOcrEnableUser) {
  return IntgOcrCompileTemplates(ByteView(bytes), enableBits, 0);
}

std::vector<int> PositionCounts() {
  std::vector<int> counts;
  for (const IntgOcrFormat& format : IntgOcrTemplates().formats) counts.push_back(format.positionCount);
  return counts;
}

TEST(OcrTemplates, AcceptsAndRefusesByTheLanguagesRules) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool accepted;
  };
  // In these bytes 1 starts a format and is followed by its font code, and 0 ends the template.
  const Case cases[] = {
      {"one row of two", {1, kOcrB, 'A', 'B', 0}, true},
      {"a row of one", {1, kOcrB, 'A', 0}, false},
      {"no start code", {'A', 'B', 0}, false},
      {"a font code without a font", {1, 9, 'A', 'B', 0}, false},
      {"a character the font lacks", {1, kOcrB, 'A', 'a', 0}, false},
      {"a repeat beyond fifty", {1, kOcrB, 'A', kIntgOcrRepeat, 51, 0}, false},
      {"a set used in a later format", {1, kOcrB, 3, 7, 'X', 'Y', 4, 10, 7, 'A', 1, kOcrB, 10, 7, 10, 7, 0}, true},
      {"a set defined twice", {1, kOcrB, 3, 7, 'X', 4, 'A', 'B', 1, kOcrB, 3, 7, 'Y', 4, 'A', 'B', 0}, false},
      {"trailing spaces then a letter", {1, kOcrB, 'A', 'B', ' ', ' ', 'C', 0}, false},
      {"trailing spaces then the end", {1, kOcrB, 'A', 'B', ' ', ' ', 0}, true},
  };
  for (const Case& c : cases) {
    // Only accepted or refused is compared; the name of the case tells which rule was meant to
    // decide.
    EXPECT_EQ(Compile(c.bytes) == IntgOcrSetupStatus::Done, c.accepted) << c.name;
  }
}

TEST(OcrTemplates, VariableRepeatsExpandFirstItemFastest) {
  ASSERT_EQ(Compile({1, kOcrB, 'A', kIntgOcrRepeatRange, 3, 6, 0}), IntgOcrSetupStatus::Done);
  // A variable repeat becomes one fixed format per length, so 3 to 6 gives four.
  EXPECT_EQ(PositionCounts(), (std::vector<int>{3, 4, 5, 6}));

  ASSERT_EQ(Compile({1, kOcrB, 'A', kIntgOcrRepeatRange, 4, 5, 'B', kIntgOcrRepeatRange, 1, 2, 0}),
            IntgOcrSetupStatus::Done);
  EXPECT_EQ(PositionCounts(), (std::vector<int>{5, 6, 6, 7}));  // (4,1), (5,1), (4,2), (5,2)
}

TEST(OcrTemplates, RefusesMoreThan255FormatsAndKeepsTheFormatsInForce) {
  ASSERT_EQ(Compile({1, kOcrB, 'A', 'B', 0}), IntgOcrSetupStatus::Done);
  // 16 x 16 combinations would wrap a one-byte format count.
  const std::vector<uint8_t> tooMany = {1, kOcrB, 'A', kIntgOcrRepeatRange, 2, 17, 'B', kIntgOcrRepeatRange, 1, 16, 0};
  EXPECT_EQ(Compile(tooMany), IntgOcrSetupStatus::InvalidTemplate);
  // The single format of two positions from the first compile is still there, so a refused
  // template costs the caller nothing.
  EXPECT_EQ(PositionCounts(), (std::vector<int>{2}));
}

TEST(OcrTemplates, FontSlotsAndBuiltInTemplates) {
  // OCR-A formats also try OCR-B.
  ASSERT_EQ(Compile({1, kOcrA, 'A', 'B', 0}), IntgOcrSetupStatus::Done);
  // One format was compiled, yet it fills two font slots.
  EXPECT_EQ(IntgOcrTemplates().fonts.size(), 2U);
  EXPECT_EQ(IntgOcrTemplates().fontMask, kIntgOcrFontBitOcrA | kIntgOcrFontBitOcrB);

  // The price template and the combined ISBN and price template, without a user template.
  ASSERT_EQ(IntgOcrCompileTemplates({}, kIntgOcrEnablePrice, 0), IntgOcrSetupStatus::Done);
  // The price bit brings in both groups, 4 price formats and 16 combined ones, although the ISBN
  // bit is off.
  EXPECT_EQ(IntgOcrTemplates().formats.size(), 4U + 16U);
  EXPECT_EQ(IntgOcrTemplates().enableBits, kIntgOcrEnablePrice);

  // The default template: eight alphanumeric positions in OCR-A or OCR-B.
  ASSERT_EQ(IntgOcrCompileTemplates(IntgOcrDefaultTemplate(), kIntgOcrEnableUser, 0), IntgOcrSetupStatus::Done);
  // Two fonts but a single format: a second font adds a slot, not another copy of the format.
  EXPECT_EQ(PositionCounts(), (std::vector<int>{8}));
}

}  // namespace
}  // namespace kestro
