// MSI through the engine's instance interface, on frames of the independent encoder's symbols.
#include <gtest/gtest.h>

#include <string>

#include "decoders/integrated/linear/engine_reads.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;
using testing_linear::kEveryTurn;

class Msi : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::MsiEnable, 1);
    Set(Id::MsiCheck, 0);
  }
};

Artwork MsiSymbol(int checks) {
  return Encode({.symbology = BARCODE_MSI_PLESSEY, .data = "1234567", .option2 = checks, .height = 20});
}

TEST_F(Msi, ReadsTheEncoderSymbolAtAnyTurn) {
  const Artwork artwork = MsiSymbol(0);
  Image frame = Photograph(artwork, {.moduleSize = 2});
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  ExpectEverywhere(artwork, kEveryTurn, got[0].code, '0', "1234567");
}

TEST_F(Msi, VerifiesAndRemovesTheCheckDigitsAsTheOptionsSay) {
  struct Case {
    int checks;      // the encoder's: 1 modulo 10, 2 modulo 10 twice, 4 modulo 11 then 10
    int32_t option;  // the check property
    int32_t modifier;
    std::string text;
  };
  const Case cases[] = {
      {1, 1, '1', "12345674"},  {1, 5, '5', "1234567"},
      {2, 3, '3', "123456741"}, {4, 2, '2', "123456741"},  // the modulo 11 digit of 1234567 is 4 too
      {0, 0, '0', "1234567"},
  };
  for (const Case& c : cases) {
    Set(Id::MsiCheck, c.option);
    Image frame = Photograph(MsiSymbol(c.checks), {.moduleSize = 2.5});
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << c.text;
    EXPECT_EQ(got[0].modifier, c.modifier);
    EXPECT_EQ(got[0].data, c.text);
  }
}

TEST_F(Msi, DropsASymbolWhoseCheckDigitsDoNotHold) {
  // No check digit where one is expected; one where two are.
  Set(Id::MsiCheck, 1);
  Image frame = Photograph(MsiSymbol(0), {.moduleSize = 2.5});
  EXPECT_TRUE(Decode(frame).empty());
  Set(Id::MsiCheck, 3);
  frame = Photograph(MsiSymbol(1), {.moduleSize = 2.5});
  EXPECT_TRUE(Decode(frame).empty());
  // "1234" with its modulo 11 digit 3, then the modulo 10 digit: only the modulo 11 option accepts it.
  frame = Photograph(Encode({.symbology = BARCODE_MSI_PLESSEY, .data = "1234", .option2 = 4, .height = 20}),
                     {.moduleSize = 2.5});
  EXPECT_TRUE(Decode(frame).empty());
  Set(Id::MsiCheck, 2);
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data.substr(0, 5), "12343");
}

}  // namespace
}  // namespace kestro
