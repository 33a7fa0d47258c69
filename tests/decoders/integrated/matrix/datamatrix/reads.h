// Reading Data Matrix frames through the engine's instance interface, with only Data Matrix enabled.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "decoders/integrated/core/api/property_id.h"
#include "decoders/integrated/integrated.h"
#include "support/frames.h"

namespace kestro::testing_dm {

// Runs a frame through an engine instance and collects what it reports. SetUp creates the
// instance, fixes the frame size and registers a callback; Decode empties the shared list, points
// the engine at the pixels and decodes, during which the callback appends one Read per result.
// TearDown destroys the instance, so no setting carries over to the next test.
struct Read {
  int32_t code = 0;
  int32_t modifier = 0;
  std::string data;
};

// The callback captures nothing and so cannot reach the fixture; this one list, shared across the
// program, carries its results back to Decode.
inline std::vector<Read>& Reads() {
  static std::vector<Read> reads;
  return reads;
}

inline constexpr int32_t kDarkOnLight = 1;
inline constexpr int32_t kLightOnDark = 2;

class DmReads : public testing::Test {
 protected:
  using Id = IntgPropertyId;

  void SetUp() override {
    handle_ = IntgCreate();
    Set(Id::ImageWidth, kFrameWidth);
    Set(Id::ImageHeight, kFrameHeight);
    Set(Id::ImageStride, kFrameWidth);
    Set(Id::DataMatrixEnable, kDarkOnLight);
    const PropertyValue::Callback read = [](int32_t handle, int32_t) {
      Read r;
      // A missing number becomes -1, which no expected modifier equals.
      r.code = IntgGetNumber(handle, Id::ResultSymbology).value_or(-1);
      r.modifier = IntgGetNumber(handle, Id::ResultModifier).value_or(-1);
      std::array<uint8_t, 4096> data{};
      PropertyValue out{std::span<uint8_t>(data)};
      if (IntgGetProperty(handle, Id::ResultData, out)) r.data = std::string(AsText(out.Bytes()));
      Reads().push_back(r);
      return 1;
    };
    Set(Id::ResultCallback, PropertyValue(read));
  }
  void TearDown() override { IntgDestroy(handle_); }

  // ASSERT_TRUE leaves only this function, so after a refused property the test is marked failed
  // but its caller carries on.
  void Set(Id id, const PropertyValue& value) { ASSERT_TRUE(IntgSetProperty(handle_, id, value)); }

  // The frame must have the width and height given in SetUp, because only the pixel span changes
  // here. The list is returned by value, so a later Decode does not disturb earlier results.
  std::vector<Read> Decode(Image& frame) {
    Reads().clear();
    std::span<uint8_t> pixels = frame.Pixels();
    Set(Id::ImagePixels, PropertyValue(pixels));
    EXPECT_EQ(IntgDecode(handle_), IntgDecodeStatus::Finished);
    return Reads();
  }

  // The one text read from the frame, or a note of what came instead.
  std::string ReadOne(Image& frame) {
    const auto got = Decode(frame);
    if (got.size() != 1) return "<" + std::to_string(got.size()) + " reads>";
    return got[0].data;
  }

  IntgHandle handle_ = 0;
};

}  // namespace kestro::testing_dm
