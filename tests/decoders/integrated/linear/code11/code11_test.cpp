// Code 11 through the engine's instance interface, on frames of the independent encoder's symbols.
#include <gtest/gtest.h>

#include <string>

#include "decoders/integrated/linear/code11/code11.h"
#include "decoders/integrated/linear/engine_reads.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;
using testing_linear::kEveryTurn;

constexpr int32_t kCode11Code = 0x10000000;

class Code11 : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::Code11Enable, 1);
  }
};

TEST_F(Code11, ReadsBothCheckCharactersAtAnyTurn) {
  const Artwork artwork = Encode({.symbology = BARCODE_CODE11, .data = "123-45", .height = 20});
  ExpectEverywhere(artwork, kEveryTurn, kCode11Code, '1', "123-4552");
}

TEST_F(Code11, VerifiesAndRemovesTheCheckCharactersAsTheOptionsSay) {
  struct Case {
    int vers;        // the encoder's: 0 C and K, 1 C alone, 2 none
    int32_t option;  // the check property
    int32_t modifier;
    std::string text;
  };
  const Case cases[] = {
      {0, 2, '3', "123-45"},   // both verified and removed
      {1, 1, '0', "123-455"},  // C alone, kept
      {1, 3, '3', "123-45"},   // C alone, removed
      {2, 4, '1', "123-45"},   // none verified: the modifier still follows bits 1 and 2
      {0, 4, '1', "123-4552"},
  };
  for (const Case& c : cases) {
    const Artwork artwork = Encode({.symbology = BARCODE_CODE11, .data = "123-45", .option2 = c.vers, .height = 20});
    Set(Id::Code11Check, c.option);
    ExpectEverywhere(artwork, {{2.5, 0}, {2.5, 180}}, kCode11Code, c.modifier, c.text);
  }
}

TEST_F(Code11, DropsASymbolWhoseChecksDoNotHold) {
  // One check character where two are expected, and none where one is.
  Image frame = Photograph(Encode({.symbology = BARCODE_CODE11, .data = "123-45", .option2 = 1, .height = 20}));
  EXPECT_TRUE(Decode(frame).empty());
  Set(Id::Code11Check, 1);
  frame = Photograph(Encode({.symbology = BARCODE_CODE11, .data = "123-45", .option2 = 2, .height = 20}));
  EXPECT_TRUE(Decode(frame).empty());
}

TEST(Code11QuietZone, NeedsLightOverFourFifthsOfTheCharacter) {
  const IntgLineF line{{100, 50}, {200, 50}};
  EXPECT_FALSE(IntgCode11QuietZone(line, {20, 50}, true));  // 0.8 of its length before the start
  EXPECT_TRUE(IntgCode11QuietZone(line, {18, 50}, true));
  EXPECT_FALSE(IntgCode11QuietZone(line, {280, 50}, false));
  EXPECT_TRUE(IntgCode11QuietZone(line, {282, 50}, false));
}

}  // namespace
}  // namespace kestro
