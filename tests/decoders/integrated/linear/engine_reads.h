// Reading frames through the engine's instance interface: what each result says, for the tests of the linear
// symbologies that the engine follows over the lattice.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "decoders/integrated/core/api/property_id.h"
#include "decoders/integrated/integrated.h"
#include "support/frames.h"

namespace kestro::testing_linear {

struct Read {
  int32_t code = 0;
  int32_t modifier = 0;
  int32_t linkKind = 0;
  std::string data;
};

inline std::vector<Read>& Reads() {
  static std::vector<Read> reads;
  return reads;
}

class EngineReads : public testing::Test {
 protected:
  using Id = IntgPropertyId;

  void SetUp() override {
    handle_ = IntgCreate();
    Set(Id::ImageWidth, kFrameWidth);
    Set(Id::ImageHeight, kFrameHeight);
    Set(Id::ImageStride, kFrameWidth);
    Set(Id::RunExtraction, 1);
    const PropertyValue::Callback read = [](int32_t handle, int32_t) {
      Read r;
      r.code = IntgGetNumber(handle, Id::ResultSymbology).value_or(-1);
      r.modifier = IntgGetNumber(handle, Id::ResultModifier).value_or(-1);
      r.linkKind = IntgGetNumber(handle, Id::ResultLinkKind).value_or(0);
      std::array<uint8_t, 256> data{};
      PropertyValue out{std::span<uint8_t>(data)};
      if (IntgGetProperty(handle, Id::ResultData, out)) r.data = std::string(AsText(out.Bytes()));
      Reads().push_back(r);
      return 1;
    };
    Set(Id::ResultCallback, PropertyValue(read));
  }
  void TearDown() override { IntgDestroy(handle_); }

  void Set(Id id, const PropertyValue& value) { ASSERT_TRUE(IntgSetProperty(handle_, id, value)); }

  std::vector<Read> Decode(Image& frame) {
    Reads().clear();
    std::span<uint8_t> pixels = frame.Pixels();
    Set(Id::ImagePixels, PropertyValue(pixels));
    EXPECT_EQ(IntgDecode(handle_), IntgDecodeStatus::Finished);
    return Reads();
  }

  // One read of code, modifier and data on every shot of the artwork.
  void ExpectEverywhere(const Artwork& artwork, std::initializer_list<std::pair<double, double>> shots, int32_t code,
                        int32_t modifier, const std::string& data) {
    for (const auto& [moduleSize, angle] : shots) {
      Image frame = Photograph(artwork, {.moduleSize = moduleSize, .angle = angle, .blur = 0.7});
      const auto got = Decode(frame);
      ASSERT_EQ(got.size(), 1U) << data << ": " << moduleSize << " pixels, " << angle << " degrees";
      EXPECT_EQ(got[0].code, code);
      EXPECT_EQ(got[0].modifier, modifier);
      EXPECT_EQ(got[0].data, data);
    }
  }

  IntgHandle handle_ = 0;
};

// The shots that every symbology reads: upright, upside down, vertical and turned, at 2 and 3 pixels a module.
inline constexpr std::initializer_list<std::pair<double, double>> kEveryTurn = {{2, 0},  {2, 180}, {2, 90},
                                                                                {2, 15}, {3, 0},   {3, 195}};

}  // namespace kestro::testing_linear
