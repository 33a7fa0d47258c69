// The hexadecimal bar code (X'F' long, X'E' short) through the engine's instance interface. No encoder makes it, so
// the symbols are drawn here: narrow bars and all spaces one module, wide bars two; a narrow and a wide bar before
// the first character and again after the last.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <string>
#include <vector>

#include "decoders/integrated/linear/engine_reads.h"
#include "decoders/integrated/linear/hex_bar/hex_bar.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;
using testing_linear::kEveryTurn;

constexpr int32_t kXCode = 0;
constexpr int32_t kLongModifier = '1';  // the result reader's modifiers for X'F' and X'E'
constexpr int32_t kShortModifier = '0';

// Widths in modules, a bar first.
std::vector<int> HexWidths(const std::vector<int>& digits, bool parity) {
  std::vector<int> widths{1, 1, 2, 1};
  for (const int d : digits) {
    for (int bit = 3; bit >= 0; --bit) widths.insert(widths.end(), {((d >> bit) & 1) != 0 ? 2 : 1, 1});
    if (parity) widths.insert(widths.end(), {std::popcount(static_cast<unsigned>(d)) % 2 == 1 ? 2 : 1, 1});
  }
  widths.insert(widths.end(), {1, 1, 2});
  return widths;
}

Artwork HexSymbol(const std::vector<int>& digits, bool parity) {
  const std::vector<int> widths = HexWidths(digits, parity);
  return DrawBars(std::vector<double>(widths.begin(), widths.end()), 24);
}

ModuleRows HexModules(const std::vector<int>& digits, bool parity) {
  std::vector<bool> row;
  bool dark = true;
  for (const int w : HexWidths(digits, parity)) {
    row.insert(row.end(), static_cast<size_t>(w), dark);
    dark = !dark;
  }
  return {row};
}

class HexBar : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::XfEnable, 1);
  }
};

TEST_F(HexBar, ReadsTheLongFormAtAnyTurn) {
  ExpectEverywhere(HexSymbol({2, 0, 0, 0, 1, 13}, true), kEveryTurn, kXCode, kLongModifier, "00029");
}

TEST_F(HexBar, ReadsTheShortFormAtAnyTurn) {
  ExpectEverywhere(HexSymbol({2, 0, 0, 15, 15}, false), kEveryTurn, kXCode, kShortModifier, "00255");
}

TEST_F(HexBar, ReadsCharactersOfOneBarWidthByTheirNeighbours) {
  // 0 and 15 in the short form are bars of one width; 0 in the long form too.
  ExpectEverywhere(HexSymbol({1, 15, 0, 0, 0}, false), {{3, 0}, {3, 180}}, kXCode, kShortModifier, "61440");
  ExpectEverywhere(HexSymbol({8, 0, 8, 0, 0, 0}, true), {{2.5, 0}, {2.5, 180}}, kXCode, kLongModifier, "32768");
}

// As a screen shows it: no blur, whole pixels a module, every edge between two pixels.
TEST_F(HexBar, ReadsBothFormsSharpAtEachRightAngle) {
  struct Case {
    std::vector<int> digits;
    bool parity;
    int32_t modifier;
    std::string value;
  };
  const Case cases[] = {{{2, 0, 0, 0, 1, 13}, true, kLongModifier, "00029"},
                        {{2, 0, 0, 15, 15}, false, kShortModifier, "00255"}};
  for (const int damagedCodes : {0, 1}) {
    Set(Id::DamagedCodes, damagedCodes);
    for (const Case& c : cases) {
      for (const int moduleSize : {2, 3}) {
        for (int turns = 0; turns < 4; ++turns) {
          Image frame = SharpFrame(HexModules(c.digits, c.parity), {.moduleSize = moduleSize, .quarterTurns = turns});
          const auto got = Decode(frame);
          ASSERT_EQ(got.size(), 1U) << c.value << ": " << moduleSize << " pixels, " << 90 * turns
                                    << " degrees, damaged " << damagedCodes;
          EXPECT_EQ(got[0].modifier, c.modifier);
          EXPECT_EQ(got[0].data, c.value);
        }
      }
    }
  }
}

TEST_F(HexBar, RefusesABadSum) {
  Image frame = Photograph(HexSymbol({2, 0, 0, 0, 1, 14}, true), {.moduleSize = 2.5});
  EXPECT_TRUE(Decode(frame).empty());
}

TEST(HexBarDigits, UniformCharactersTakeTheirNeighboursMeaning) {
  constexpr int U = kIntgXfUniform;
  struct Case {
    std::array<int, kIntgXfLastColumn> digits;
    int count;
    bool agree;
    std::array<int, kIntgXfLastColumn> resolved;
  };
  const Case cases[] = {
      {{U, 8, 0, 0, 0, 0}, 6, true, {15, 8, 0, 0, 0, 0}},  // the first: 15, as the 8 after it says too
      {{2, 3, U, 8, 0, 0}, 6, true, {2, 3, 15, 8, 0, 0}},  // after an odd digit and before one with bit 3
      {{2, 4, U, 4, 0, 0}, 6, true, {2, 4, 0, 4, 0, 0}},   // after an even digit and before one without
      {{2, 4, U, 9, 0, 1}, 6, false, {}},                  // forwards 0, backwards 15
      {{2, 0, 0, 2, U, 0}, 5, true, {2, 0, 0, 2, 0, 0}},   // the last: 0
  };
  for (const Case& c : cases) {
    auto digits = c.digits;
    EXPECT_EQ(IntgXfResolveDigits(digits, c.count), c.agree);
    if (c.agree) {
      EXPECT_EQ(digits, c.resolved);
    }
  }
}

}  // namespace
}  // namespace kestro
