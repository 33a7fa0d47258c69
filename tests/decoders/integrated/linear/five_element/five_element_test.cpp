// COOP 2 of 5 (X'5') and China Post 2 of 5 (X'9') through the engine's instance interface. The encoder makes China
// Post symbols (its "Data Logic 2 of 5", wide elements 3 modules); it has no COOP 2 of 5, so those symbols are drawn
// here from the code's digit table (wide elements 2 modules).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "decoders/integrated/linear/engine_reads.h"
#include "decoders/integrated/linear/five_element/five_element.h"
#include "decoders/integrated/linear/scan_line.h"
#include "decoders/symbology/linear/check_digit.h"
#include "decoders/symbology/linear/two_of_five.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;
using testing_linear::kEveryTurn;

constexpr int32_t kXCode = 0;  // the 'X' codes have no code of their own; the sub-code tells them apart

// The digits with narrow elements of one module and wide of `wide`, each followed by a narrow space, between the
// start and stop patterns; `before` and `after` (bar first) stand beside them, closer than a quiet zone when given.
struct Drawing {
  std::vector<double> start;
  std::vector<double> stop;  // after the space that follows the last digit
  const std::array<uint8_t, 10>& patterns;
  double wide;
};
const Drawing kCoop{{2, 1, 2, 1}, {1, 2, 2}, two_of_five::kCoopPatterns, 2};
const Drawing kChinaPost{{1, 1, 1, 1}, {2, 1, 1}, two_of_five::kPatterns, 2};

Artwork Draw(const Drawing& code, const std::string& digits, const std::vector<double>& before = {},
             const std::vector<double>& after = {}) {
  std::vector<double> widths = before;
  widths.insert(widths.end(), code.start.begin(), code.start.end());
  for (const char c : digits) {
    const unsigned pattern = code.patterns[static_cast<size_t>(c - '0')];
    for (int i = 0; i < 5; ++i) widths.push_back(((pattern >> (4 - i)) & 1) != 0 ? code.wide : 1);
    widths.push_back(1);
  }
  widths.insert(widths.end(), code.stop.begin(), code.stop.end());
  widths.insert(widths.end(), after.begin(), after.end());
  return DrawBars(widths, 24);
}

Artwork CoopSymbol(const std::string& digits) { return Draw(kCoop, digits); }

std::string WithCheckDigit(const std::string& digits) {
  return digits +
         static_cast<char>(Mod10CheckDigit(ByteView(reinterpret_cast<const uint8_t*>(digits.data()), digits.size())));
}

class Coop25 : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::Nec25Enable, 1);
  }
};

TEST_F(Coop25, ReadsAtAnyTurn) { ExpectEverywhere(CoopSymbol("1234567890"), kEveryTurn, kXCode, '5', "1234567890"); }

TEST_F(Coop25, VerifiesTheCheckDigitAndSendsOrRemovesItAsTheOptionSays) {
  struct Case {
    int32_t option;
    int32_t modifier;
    std::string text;
  };
  const std::string symbol = WithCheckDigit("1234567890");
  const Case cases[] = {{1, '6', symbol}, {2, '7', "1234567890"}};
  for (const Case& c : cases) {
    Set(Id::Nec25Check, c.option);
    ExpectEverywhere(CoopSymbol(symbol), {{2.5, 0}, {2.5, 180}}, kXCode, c.modifier, c.text);
  }
  Set(Id::Nec25Check, 1);
  std::string wrong = symbol;
  wrong.back() = wrong.back() == '9' ? '0' : static_cast<char>(wrong.back() + 1);
  Image frame = Photograph(CoopSymbol(wrong), {.moduleSize = 2.5});
  EXPECT_TRUE(Decode(frame).empty());
}

TEST_F(Coop25, ReadsOneAndTwoDigitsOnlyWhenAllowed) {
  for (const std::string data : {"7", "42"}) {
    Image frame = Photograph(CoopSymbol(data));
    EXPECT_TRUE(Decode(frame).empty()) << data;
  }
  Set(Id::Nec25ShortLengths, 3);
  for (const std::string data : {"7", "42"}) {
    ExpectEverywhere(CoopSymbol(data), {{3, 0}, {3, 180}}, kXCode, '5', data);
  }
  // A lone digit cannot carry a check digit as well.
  Set(Id::Nec25Check, 1);
  Image frame = Photograph(CoopSymbol("7"));
  EXPECT_TRUE(Decode(frame).empty());
}

class ChinaPost25 : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::ChinaPostEnable, 1);
  }
};

TEST_F(ChinaPost25, ReadsTheEncodersSymbolsAtAnyTurn) {
  const Artwork artwork = Encode({.symbology = BARCODE_C25LOGIC, .data = "1234567890", .height = 20});
  ExpectEverywhere(artwork, kEveryTurn, kXCode, '9', "1234567890");
}

TEST_F(ChinaPost25, ReadsOneAndTwoDigitsOnlyWhenAllowed) {
  for (const std::string data : {"7", "42"}) {
    Image frame = Photograph(Encode({.symbology = BARCODE_C25LOGIC, .data = data, .height = 20}));
    EXPECT_TRUE(Decode(frame).empty()) << data;
  }
  Set(Id::ChinaPostShortLengths, 3);
  for (const std::string data : {"7", "42"}) {
    ExpectEverywhere(Encode({.symbology = BARCODE_C25LOGIC, .data = data, .height = 20}), {{3, 0}, {3, 180}}, kXCode,
                     '9', data);
  }
}

TEST_F(ChinaPost25, NeitherCodeReadsAsTheOther) {
  Set(Id::Nec25Enable, 1);
  const auto got = [&](const Artwork& artwork) {
    Image frame = Photograph(artwork);
    return Decode(frame);
  };
  const auto chinaPost = got(Encode({.symbology = BARCODE_C25LOGIC, .data = "1234567890", .height = 20}));
  ASSERT_EQ(chinaPost.size(), 1U);
  EXPECT_EQ(chinaPost[0].modifier, '9');
  const auto coop = got(CoopSymbol("1234567890"));
  ASSERT_EQ(coop.size(), 1U);
  EXPECT_EQ(coop[0].modifier, '5');
}

// Each wrapper alone on the centre row: the forward ones on an upright symbol, the backward ones on one turned round.
TEST(FiveElementWrappers, EachFindsItsPatternAndTheSymbolReadsFromThere) {
  testing_linear::ScanLineRig rig;
  rig.request.x5Options = 0;
  rig.request.x9Options = 0;
  struct Case {
    IntgScanWrapper wrapper;
    const Drawing* code;
    double angle;
    std::string text;
  };
  const Case cases[] = {
      {IntgScanX5StartForward, &kCoop, 0, "]X531415926"},
      {IntgScanX5StopForward, &kCoop, 0, "]X531415926"},
      {IntgScanX5StartBackward, &kCoop, 180, "]X531415926"},
      {IntgScanX5StopBackward, &kCoop, 180, "]X531415926"},
      {IntgScanX9StartForward, &kChinaPost, 0, "]X931415926"},
      {IntgScanX9StopForward, &kChinaPost, 0, "]X931415926"},
      {IntgScanX9StartBackward, &kChinaPost, 180, "]X931415926"},
      {IntgScanX9StopBackward, &kChinaPost, 180, "]X931415926"},
  };
  for (const Case& c : cases) {
    Image frame = Photograph(Draw(*c.code, "31415926"), {.moduleSize = 2.5, .angle = c.angle, .blur = 0.7});
    EXPECT_EQ(rig.Scan(frame, IntgLineDirection::Horizontal, c.wrapper), std::vector<std::string>{c.text})
        << &c - cases;
  }
  // A start wrapper does not take a stop pattern for its own.
  Image upright = Photograph(Draw(kCoop, "31415926"), {.moduleSize = 2.5, .blur = 0.7});
  EXPECT_TRUE(rig.Scan(upright, IntgLineDirection::Horizontal, IntgScanX5StartBackward).empty());
}

// A digit drawn straight into the tracker's edges: narrow 5 samples, wide 10, between two given spaces.
class FiveElementDigit : public testing::Test {
 protected:
  using Reader = int (*)(IntgScanTracker&);
  int Read(Reader read, unsigned pattern, int32_t before, int32_t after) {
    std::vector<int32_t> widths{before};
    for (int i = 0; i < 5; ++i) widths.push_back(((pattern >> (4 - i)) & 1) != 0 ? 10 : 5);
    widths.push_back(after);
    edges_.assign(1, 0);
    for (const int32_t w : widths) edges_.push_back(edges_.back() + 64 * w);
    IntgScanTracker t;
    t.edges = edges_;
    t.edgeCount = static_cast<int>(edges_.size());
    t.firstEdge = 1;
    return read(t);
  }

  std::vector<int32_t> edges_;
};

TEST_F(FiveElementDigit, EachCodeReadsItsOwnTable) {
  for (int digit = 0; digit < 10; ++digit) {
    const auto d = static_cast<size_t>(digit);
    EXPECT_EQ(Read(IntgX5ReadDigit, two_of_five::kCoopPatterns[d], 5, 5), digit);
    EXPECT_EQ(Read(IntgX9ReadDigit, two_of_five::kPatterns[d], 5, 5), digit);
  }
}

TEST_F(FiveElementDigit, CoopNeedsSpacesNarrowerThanTwoModulesAround) {
  const unsigned seven = two_of_five::kCoopPatterns[7];
  EXPECT_EQ(Read(IntgX5ReadDigit, seven, 9, 5), 7);
  EXPECT_EQ(Read(IntgX5ReadDigit, seven, 10, 5), -1);  // 640 edge units
  EXPECT_EQ(Read(IntgX5ReadDigit, seven, 5, 10), -1);
  EXPECT_EQ(Read(IntgX9ReadDigit, two_of_five::kPatterns[7], 10, 10), 7);
}

TEST_F(FiveElementDigit, ThreeNarrowSpansAndOneWithAWideElementReadAsNoDigit) {
  // Elements 0 and 1 of five, one of them only a little wide: a 2 of 5 misprint.
  EXPECT_EQ(Read(IntgX9ReadDigit, 0b10000, 5, 5), -1);
}

}  // namespace
}  // namespace kestro
