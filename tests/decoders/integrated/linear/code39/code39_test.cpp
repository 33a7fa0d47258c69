// Code 39 through the engine's instance interface, on camera frames of the independent encoder's symbols.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoders/integrated/core/api/property_id.h"
#include "decoders/integrated/integrated.h"
#include "support/frames.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;

constexpr int32_t kCode39Code = 0x20;
constexpr int32_t kCheckVerified = 1;  // property Code39Check
constexpr int32_t kCheckRemoved = 2;

struct Read {
  int32_t code = 0;
  int32_t modifier = 0;
  std::string data;
};

std::vector<Read> reads;

class Code39 : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = IntgCreate();
    Set(Id::ImageWidth, kFrameWidth);
    Set(Id::ImageHeight, kFrameHeight);
    Set(Id::ImageStride, kFrameWidth);
    Set(Id::Code39Enable, 1);
    Set(Id::RunExtraction, 1);
    const PropertyValue::Callback read = [](int32_t handle, int32_t) {
      Read r;
      r.code = IntgGetNumber(handle, Id::ResultSymbology).value_or(-1);
      r.modifier = IntgGetNumber(handle, Id::ResultModifier).value_or(-1);
      std::array<uint8_t, 256> data{};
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
    std::span<uint8_t> pixels = frame.Pixels();
    Set(Id::ImagePixels, PropertyValue(pixels));
    EXPECT_EQ(IntgDecode(handle_), IntgDecodeStatus::Finished);
    return reads;
  }

  IntgHandle handle_ = 0;
};

TEST_F(Code39, ReadsTheEncoderSymbolAtAnyTurnAndSize) {
  const Artwork artwork = Encode({.symbology = BARCODE_CODE39, .data = "CODE-39 $/+%", .height = 30});
  const std::pair<double, double> shots[] = {{2, 0}, {2, 180}, {2, 90}, {2, 15}, {3, 0}, {3, 180}, {3, 15}};
  for (const auto& [moduleSize, angle] : shots) {
    Image frame = Photograph(artwork, {.moduleSize = moduleSize, .angle = angle, .blur = 0.7});
    const auto got = Decode(frame);
    ASSERT_EQ(got.size(), 1U) << moduleSize << " pixels, " << angle << " degrees";
    EXPECT_EQ(got[0].code, kCode39Code);
    EXPECT_EQ(got[0].modifier, '0');
    EXPECT_EQ(got[0].data, "CODE-39 $/+%");
  }
}

}  // namespace
}  // namespace kestro
