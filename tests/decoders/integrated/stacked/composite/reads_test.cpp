// MicroPDF417 and composite components through the engine's instance interface, on frames of the independent
// encoder's symbols.
#include <gtest/gtest.h>

#include <string>

#include "decoders/integrated/linear/engine_reads.h"

namespace kestro {
namespace {

using testing_linear::EngineReads;

constexpr int32_t kPdf417Code = 0x1000;

class CompositeReads : public EngineReads {
 protected:
  void SetUp() override {
    EngineReads::SetUp();
    Set(Id::MicroPdf417Enable, 1);
    Set(Id::EdgeDecoding, 2);
  }
};

TEST_F(CompositeReads, ReadsMicroPdf417OfEveryWidthUprightAndUpsideDown) {
  struct Case {
    int columns;
    double angle;
    std::string data;
  };
  const Case cases[] = {
      {1, 0, "12345"},
      {2, 180, "Micro text"},
      {3, 0, "Bytes \x01\x02\xFE"},
      {4, 180, "0123456789012345678901234567890123456789"},
      {4, 20, "Turned a little"},
  };
  for (const Case& c : cases) {
    const Artwork artwork = Encode({.symbology = BARCODE_MICROPDF417, .data = c.data, .option2 = c.columns});
    Image frame = Photograph(artwork, {.moduleSize = 3, .angle = c.angle});
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << c.data;
    EXPECT_EQ(got[0].code, kPdf417Code) << c.data;
    EXPECT_EQ(got[0].data, c.data);
  }
}

TEST_F(CompositeReads, ReadsTheCcCComponentOverGs1128) {
  Set(Id::Code128Enable, 1);
  Set(Id::Composite, 1);
  const Artwork artwork = Encode({.symbology = BARCODE_GS1_128_CC,
                                  .data = "[21]ABC123456789",
                                  .option1 = 3,
                                  .primary = "[01]12345678901231",
                                  .inputMode = GS1_MODE});
  Image frame = Photograph(artwork, {.moduleSize = 3});
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 2U);
  EXPECT_EQ(got[1].code, kPdf417Code);
  EXPECT_EQ(got[1].data, "21ABC123456789");
}

TEST_F(CompositeReads, GivesNothingForAComponentWithoutItsLinearSymbol) {
  const Artwork artwork = Encode({.symbology = BARCODE_EANX_CC,
                                  .data = "[21]A1B2C3",
                                  .option1 = 1,
                                  .primary = "331234567890",
                                  .inputMode = GS1_MODE});
  constexpr double kModule = 3;
  Image frame = BlankFrame({.moduleSize = kModule});
  Paint(frame, artwork, {.moduleSize = kModule});
  // Paper over the lower part, where the linear symbol stands.
  const int height = static_cast<int>(artwork.image.Height() / artwork.pixelsPerModule * kModule);
  for (int y = kFrameHeight / 2 - height / 2 + height / 3; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) frame.At(x, y) = 220;
  }
  Develop(frame, {.moduleSize = kModule});
  EXPECT_TRUE(Decode(frame).empty());
}

}  // namespace
}  // namespace kestro
