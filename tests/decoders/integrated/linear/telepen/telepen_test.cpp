// Telepen through the engine's instance interface, on frames of the independent encoder's symbols.
#include <gtest/gtest.h>

#include <string>

#include "decoders/integrated/linear/engine_reads.h"
#include "decoders/symbology/linear/telepen.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;
using testing_linear::kEveryTurn;

// Fixture that runs the shared setup first and then switches Telepen on, so each test sets only
// what differs from that.
class Telepen : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::TelepenEnable, 1);
  }
};

TEST_F(Telepen, ReadsFullAsciiAtAnyTurn) {
  const Artwork artwork = Encode({.symbology = BARCODE_TELEPEN, .data = "Ab_fz", .height = 20});
  Image frame = Photograph(artwork, {.moduleSize = 2});
  // This first read supplies the symbology code that the reads below must repeat; the size check
  // has to stop the test before got[0] is touched on an empty result.
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  ExpectEverywhere(artwork, kEveryTurn, got[0].code, '0', "Ab_fz");
}

TEST_F(Telepen, TellsNulFromItsTwinAndReadsTheNumericFormWhenAsked) {
  // The explicit length 3 keeps the characters after the embedded NUL, where a plain literal would
  // end at "A". The f is the other half of the shared pattern, value 102.
  const Artwork nul =
      Encode({.symbology = BARCODE_TELEPEN, .data = std::string("A\0f", 3), .inputMode = DATA_MODE, .height = 20});
  Image frame = Photograph(nul, {.moduleSize = 2.5});
  auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, std::string("A\0f", 3));

  const Artwork numeric = Encode({.symbology = BARCODE_TELEPEN_NUM, .data = "123456", .height = 20});
  Set(Id::TelepenOriginalOutput, 1);
  // The code comes from the NUL symbol's read, so both forms must report the same one.
  ExpectEverywhere(numeric, {{2.5, 0}, {2.5, 180}}, got[0].code, '0', "123456");
}

// Every pattern of the table is one the reader can tell apart from the others of its length.
TEST(TelepenTable, PatternsAreDistinctButForTheSharedOne) {
  for (size_t i = 0; i < telepen::kCharacters.size(); ++i) {
    // Starting at i + 1 takes each pair once, with a the earlier entry; the exception below
    // therefore also needs value 0 to stand before 102 in the table.
    for (size_t j = i + 1; j < telepen::kCharacters.size(); ++j) {
      const auto& a = telepen::kCharacters[i];
      const auto& b = telepen::kCharacters[j];
      if (a.elements != b.elements || a.pairs != b.pairs) continue;
      EXPECT_TRUE(a.value == 0 && b.value == 102) << int{a.value} << " " << int{b.value};
    }
  }
}

}  // namespace
}  // namespace kestro
