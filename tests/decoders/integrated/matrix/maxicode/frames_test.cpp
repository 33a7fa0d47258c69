// MaxiCode on camera frames of the independent encoder's hexagon symbols: through the engine's instance interface,
// and each sampler alone from the measured bull's-eye.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "decoders/integrated/core/api/property_id.h"
#include "decoders/integrated/core/image/image.h"
#include "decoders/integrated/core/session/context.h"
#include "decoders/integrated/core/session/session.h"
#include "decoders/integrated/integrated.h"
#include "decoders/integrated/matrix/maxicode/context.h"
#include "decoders/integrated/matrix/maxicode/maxicode.h"
#include "decoders/integrated/matrix/maxicode/samplers.h"
#include "support/frames.h"

namespace kestro {
namespace {

using Id = IntgPropertyId;

// The result callback captures nothing and so cannot reach the fixture; it leaves its texts here,
// and Decode empties the list before each frame.
std::vector<std::string> reads;

class MaxiCodeFrames : public testing::Test {
 protected:
  // The enable value has one bit for each mode: 127 sets bits 0 to 6, and clearing bit 4 turns
  // mode 4 off.
  void SetUp() override {
    handle_ = IntgCreate();
    Set(Id::ImageWidth, kFrameWidth);
    Set(Id::ImageHeight, kFrameHeight);
    Set(Id::ImageStride, kFrameWidth);
    Set(Id::MaxiCodeEnable, 127);
    // Fetches the text through the handle it is given, into a local buffer of 512 bytes, so the
    // text is copied into reads before the buffer goes.
    const PropertyValue::Callback read = [](int32_t handle, int32_t) {
      std::array<uint8_t, 512> data{};
      PropertyValue out{std::span<uint8_t>(data)};
      if (IntgGetProperty(handle, Id::ResultData, out)) reads.emplace_back(AsText(out.Bytes()));
      return 1;
    };
    Set(Id::ResultCallback, PropertyValue(read));
  }
  void TearDown() override { IntgDestroy(handle_); }

  // A failed ASSERT here is recorded but leaves only Set, so the calling test goes on.
  void Set(Id id, const PropertyValue& value) { ASSERT_TRUE(IntgSetProperty(handle_, id, value)); }

  // The texts are taken as soon as IntgDecode returns, so the callback must have run by then. A
  // frame without a report still has to end as Finished, with an empty list.
  std::vector<std::string> Decode(Image& frame) {
    reads.clear();
    Set(Id::ImagePixels, PropertyValue(frame.Pixels()));
    EXPECT_EQ(IntgDecode(handle_), IntgDecodeStatus::Finished);
    return reads;
  }

  IntgHandle handle_ = 0;
};

// Modes 2 and 3 take their postal code, country and service class from primary; the other modes
// used here leave it empty.
Artwork MaxiCode(int mode, const std::string& data, const std::string& primary = "") {
  return Encode({.symbology = BARCODE_MAXICODE, .data = data, .option1 = mode, .primary = primary});
}

TEST_F(MaxiCodeFrames, ModesTwoToSixReadAtSeveralTurns) {
  struct Case {
    int mode;
    std::string primary;
    std::string data;
    std::string expected;  // without the identifier
  };
  // The primary 152382802840001 comes back as 152382802, 840 and 001, each followed by \x1d. The
  // literals are split after \x1d where a hex digit follows, since the escape would otherwise
  // swallow it; the T of TEST is none and can stay.
  const Case cases[] = {
      {2, "152382802840001", "TEST",
       "152382802\x1d"
       "840\x1d"
       "001\x1dTEST"},
      {3, "B1050056999", "Alpha",
       "B1050\x1d"
       "056\x1d"
       "999\x1d"
       "Alpha"},
      {4, "", "Standard error correction, mode 4", "Standard error correction, mode 4"},
      {5, "", "Enhanced, mode 5", "Enhanced, mode 5"},
      {6, "", "Mode 6", "Mode 6"},
  };
  for (const Case& c : cases) {
    const Artwork artwork = MaxiCode(c.mode, c.data, c.primary);
    for (const double angle : {0.0, 25.0, 90.0, 200.0}) {
      Image frame = Photograph(artwork, {.moduleSize = 6, .angle = angle});
      const auto got = Decode(frame);
      // Guards got[0] below, and also fails when one frame is reported twice.
      ASSERT_EQ(got.size(), 1U) << "mode " << c.mode << ", " << angle << " degrees";
      EXPECT_EQ(got[0], c.expected);
    }
  }
}

// As a screen shows the encoder's picture: no blur, no noise, black on white, and each right angle.
TEST_F(MaxiCodeFrames, ASharpSymbolReadsAtEveryRightAngle) {
  for (const double moduleSize : {5.0, 7.0, 10.0}) {
    for (const int quarter : {0, 1, 2, 3}) {
      // The text differs for each size and turn, so a result left from an earlier frame cannot
      // pass.
      const std::string data =
          "Sharp, " + std::to_string(static_cast<int>(moduleSize)) + " pixels, turn " + std::to_string(quarter);
      Image frame = Photograph(
          MaxiCode(4, data),
          {.moduleSize = moduleSize, .angle = 90.0 * quarter, .blur = 0, .noise = 0, .ink = 0, .paper = 255});
      const auto got = Decode(frame);
      ASSERT_EQ(got.size(), 1U) << data;
      EXPECT_EQ(got[0], data);
    }
  }
}

TEST_F(MaxiCodeFrames, AModeThatIsNotEnabledIsNotReported) {
  // 127 without bit 4 is 111: the other modes stay enabled.
  Set(Id::MaxiCodeEnable, 127 & ~(1 << 4));
  Image frame = Photograph(MaxiCode(4, "Mode four is off"), {.moduleSize = 6});
  EXPECT_TRUE(Decode(frame).empty());
}

// Each sampler alone, from a bull's-eye found where the frame's centre is.
class MaxiCodeSamplers : public testing::TestWithParam<IntgMcSampler> {};

TEST_P(MaxiCodeSamplers, EachSamplerReadsAlone) {
  const std::string data = "Each sampler alone";
  // This setting belongs to the engine and not to work, so it is set here whatever an earlier test
  // left in it.
  IntgEngineSettings()[IntgSetting::MaxiCodeSecondaryMessage] = 1;
  for (const double angle : {0.0, 40.0, 100.0, 180.0, 250.0, 300.0}) {
    Image frame = Photograph(MaxiCode(4, data), {.moduleSize = 6, .angle = angle});
    IntgDecodeParams params;
    IntgDecodeContext ctx;
    ctx.params = &params;
    ctx.image = IntgWholeImage(frame.Pixels().data(), kFrameWidth, kFrameHeight, kFrameWidth);
    static IntgMaxiCodeWork work;
    // The static object outlives each turn; clearing it keeps one angle's bull's-eye, samples and
    // text from helping the next.
    work = {};
    work.decodeContext = &ctx;
    // The three stages pass their results on through work, so the order is fixed: locate, sample,
    // decode.
    ASSERT_TRUE(IntgMaxiCodeLocate(work, kFrameWidth / 2, kFrameHeight / 2, 60)) << angle;
    ASSERT_TRUE(IntgMaxiCodeSample(work, GetParam())) << angle;
    work.decodeContext = nullptr;  // decoded, not reported
    ASSERT_EQ(IntgMaxiCodeDecodeSamples(work), IntgMcOutcome::Reported) << angle;
    // Unlike the data read through the callback, the text in work still begins with its
    // identifier.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(work.text.data()), static_cast<size_t>(work.length)),
              "]U0" + data);
  }
}

INSTANTIATE_TEST_SUITE_P(Both, MaxiCodeSamplers, testing::Values(IntgMcSampler::Lattice, IntgMcSampler::Grid));

}  // namespace
}  // namespace kestro
