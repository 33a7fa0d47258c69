// Aztec Code through the engine's instance interface, on camera frames of the independent encoder's symbols.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "decoders/integrated/core/api/property_id.h"
#include "decoders/integrated/integrated.h"
#include "support/frames.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;

constexpr int32_t kNormalPass = 1;  // bits of the option word
constexpr int32_t kInvertedPass = 2;

struct Read {
  std::string data;
  int32_t modifier = 0;
};

std::vector<Read> reads;

class AztecFrames : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = IntgCreate();
    Set(Id::ImageWidth, kFrameWidth);
    Set(Id::ImageHeight, kFrameHeight);
    Set(Id::ImageStride, kFrameWidth);
    Set(Id::AztecEnable, kNormalPass);
    const PropertyValue::Callback read = [](int32_t handle, int32_t) {
      Read r;
      r.modifier = IntgGetNumber(handle, Id::ResultModifier).value_or(-1);
      std::array<uint8_t, 4096> data{};
      PropertyValue out{std::span<uint8_t>(data)};
      if (IntgGetProperty(handle, Id::ResultData, out)) r.data = std::string(AsText(out.Bytes()));
      reads.push_back(r);
      return 1;
    };
    Set(Id::ResultCallback, PropertyValue(read));
  }
  void TearDown() override { IntgDestroy(handle_); }

  void Set(Id id, const PropertyValue& value) { ASSERT_TRUE(IntgSetProperty(handle_, id, value)); }

  std::vector<Read> Decode(Image& frame) {
    reads.clear();
    Set(Id::ImagePixels, PropertyValue(frame.Pixels()));
    EXPECT_EQ(IntgDecode(handle_), IntgDecodeStatus::Finished);
    return reads;
  }

  IntgHandle handle_ = 0;
};

// option2 1..4 are compact symbols of that many layers, 5..36 full-range ones of option2 - 4 layers.
Artwork Aztec(const std::string& data, int size, int inputMode = DATA_MODE) {
  return Encode({.symbology = BARCODE_AZTEC, .data = data, .option2 = size, .inputMode = inputMode});
}

TEST_F(AztecFrames, CompactAndFullRangeSizesReadAtEveryTurn) {
  struct Case {
    int size;
    std::string data;
    double moduleSize;
  };
  const Case cases[] = {
      {1, "Compact 1", 6},
      {4, "Compact, four layers: Mixed text 0123456789", 5},
      {9, "Full range, five layers, with 8-bit codewords and the reference grid around the bullseye.", 4},
      {16, std::string(200, 'z') + "0123456789", 4},
  };
  for (const Case& c : cases) {
    const Artwork artwork = Aztec(c.data, c.size);
    for (const double angle : {0.0, 90.0, 180.0, 270.0, 20.0, 225.0}) {
      Image frame = Photograph(artwork, {.moduleSize = c.moduleSize, .angle = angle});
      const auto got = Decode(frame);
      ASSERT_EQ(got.size(), 1U) << "size " << c.size << ", " << angle << " degrees";
      EXPECT_EQ(got[0].data, c.data);
    }
  }
}

// Where the scan lines miss the one-module centre by half a module, the radial profiles see the light first ring
// over the centre; the third ring still gives the bullseye's square.
TEST_F(AztecFrames, ABullseyeMeasuredBesideItsCentreModuleReads) {
  const std::string data = "Compact, three layers, measured off its centre";
  const Artwork artwork = Aztec(data, 3);
  int read = 0;
  int tried = 0;
  for (const double moduleSize : {4.0, 4.3, 4.6, 5.0}) {
    for (int dx = 0; dx < 4; ++dx) {
      for (int dy = 0; dy < 4; ++dy) {
        Image frame = Photograph(artwork, {.moduleSize = moduleSize, .centre = {320 + dx, 240 + dy}, .blur = 0.8});
        const auto got = Decode(frame);
        ++tried;
        if (got.size() == 1 && got[0].data == data) ++read;
      }
    }
  }
  EXPECT_EQ(read, tried);
}

// The label leans away, so the modules shrink across the symbol; the anchors, snapped one by one from the bullseye
// outward, follow them where the bullseye's square alone would drift off the outer layers.
TEST_F(AztecFrames, ALeaningSymbolReadsThroughItsAnchors) {
  struct Case {
    int size;
    double tilt;
  };
  for (const Case c : {Case{4, 35}, Case{10, 30}, Case{14, 25}}) {
    const std::string data = "Leaning away by " + std::to_string(static_cast<int>(c.tilt)) + " degrees, " +
                             std::to_string(c.size) + " layers or sizes in";
    Image frame = Photograph(Aztec(data, c.size), {.moduleSize = 4.5, .angle = 15, .tilt = c.tilt});
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << "size " << c.size;
    EXPECT_EQ(got[0].data, data);
  }
}

// At two or three pixels a module a centre placed a pixel or two off puts the diagonal cuts beside the bullseye.
TEST_F(AztecFrames, SmallModulesReadAtEveryTurn) {
  const std::string data = "Small modules, 2 layers";
  const Artwork artwork = Aztec(data, 2);
  for (const double moduleSize : {2.5, 3.0}) {
    for (const double angle : {0.0, 30.0, 45.0, 100.0}) {
      Image frame = Photograph(artwork, {.moduleSize = moduleSize, .angle = angle, .blur = 0.5});
      const auto got = Decode(frame);
      ASSERT_EQ(got.size(), 1U) << moduleSize << " pixels a module, " << angle << " degrees";
      EXPECT_EQ(got[0].data, data);
    }
  }
}

TEST_F(AztecFrames, MirroredAndLightOnDarkSymbolsRead) {
  const Artwork artwork = Aztec("Seen from behind", 2);
  Image mirrored = Photograph(artwork, {.moduleSize = 5, .angle = 30, .mirrored = true});
  auto got = Decode(mirrored);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, "Seen from behind");

  Image inverted = Photograph(Aztec("Light on dark", 2), {.moduleSize = 5, .angle = 10, .inverted = true});
  EXPECT_TRUE(Decode(inverted).empty());
  Set(Id::AztecEnable, kNormalPass | kInvertedPass);
  got = Decode(inverted);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, "Light on dark");
}

TEST_F(AztecFrames, BinaryDataEndingInAllOnesKeepsItsLastByte) {
  const std::string data = "Bytes \x80\x81\xfe\xff";
  Image frame = Photograph(Aztec(data, 7), {.moduleSize = 5});
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, data);
}

TEST_F(AztecFrames, DamageWithinTheCorrectionGivesTheExactData) {
  const std::string data = "Aztec symbol with a blot on it";
  const Shot shot{.moduleSize = 5, .angle = 15};
  Image frame = BlankFrame(shot);
  Paint(frame, Aztec(data, 6), shot);
  for (int y = shot.centre.y + 30; y < shot.centre.y + 45; ++y) {
    for (int x = shot.centre.x - 40; x < shot.centre.x - 20; ++x) frame.At(x, y) = 220;
  }
  Develop(frame, shot);
  const auto got = Decode(frame);
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].data, data);
}

}  // namespace
}  // namespace kestro
