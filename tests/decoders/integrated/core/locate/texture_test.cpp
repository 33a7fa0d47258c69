/*
 * Runs the periodic-texture search on whole frames and checks the postal lines it reports, then
 * tests its energy measure alone. The decodePostal stub collects each candidate in a shared vector
 * that SetUp() empties, and Run() asks for postal codes only.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "decoders/integrated/core/locate/texture.h"
#include "rig.h"

namespace kestro {
namespace {

std::vector<IntgPostalCandidate> lines;

class TextureTest : public LocateTest {
 protected:
  void SetUp() override {
    LocateTest::SetUp();
    lines.clear();
    IntgEntries().decodePostal = [](const IntgPostalCandidate& c) { lines.push_back(c); };
  }

  IntgSessionStatus Run(Image& frame) {
    IntgDecodeParams request = NothingEnabled();
    request.postalOptions = 0;
    return Decode(frame, request, kIntgPeriodicTextureSubEngine);
  }
};

class PostalTurnTest : public TextureTest, public ::testing::WithParamInterface<double> {};

TEST_P(PostalTurnTest, FindsALineAlongThePostalCodeWithItsSampleSpacing) {
  constexpr double kPitch = 5;  // pixels from bar to bar: a bar and a gap of one module each
  const Shot shot{.moduleSize = kPitch / 2, .angle = GetParam()};
  Image frame = Photograph(Encode({.symbology = BARCODE_POSTNET, .data = "12345"}), shot);
  ASSERT_EQ(Run(frame), IntgSessionStatus::Finished);
  const double radians = shot.angle * std::numbers::pi / 180;
  // One good candidate is enough; others may point elsewhere. The absolute value accepts a line
  // running either way, within 15 degrees of the code.
  const bool found = std::ranges::any_of(lines, [&](const IntgPostalCandidate& c) {
    const double dx = c.end.x - c.start.x;
    const double dy = c.end.y - c.start.y;
    const double along = std::abs(dx * std::cos(radians) + dy * std::sin(radians)) / std::hypot(dx, dy);
    // Expects 4.26 samples from bar to bar, so 5 / 4.26, about 1.17 pixels each. That is near the
    // four-sample period the energy measure favours.
    return along > std::cos(15 * std::numbers::pi / 180) && std::abs(c.sampleSpacing - kPitch / 4.26) < 0.15 &&
           c.squarePixels;
  });
  EXPECT_TRUE(found) << lines.size() << " lines";
}

INSTANTIATE_TEST_SUITE_P(Turns, PostalTurnTest, ::testing::Values(0.0, 45.0, 90.0));

TEST_F(TextureTest, AFlatFrameYieldsNoLine) {
  Image frame(640, 480, 180);
  ASSERT_EQ(Run(frame), IntgSessionStatus::Finished);
  EXPECT_TRUE(lines.empty());
}

TEST(OscillationEnergy, IsHighestForAPeriodOfFourSamples) {
  std::array<int32_t, 16> period{};
  std::array<int32_t, 16> alternate{};
  for (int i = 0; i < 16; ++i) {
    // Two samples dark, two light. The alternating signal swings just as far but repeats every two
    // samples and scores zero, so contrast alone earns nothing.
    period[i] = (i / 2) % 2 == 0 ? 0 : 255;
    alternate[i] = i % 2 == 0 ? 0 : 255;
  }
  EXPECT_EQ(IntgOscillationEnergy(period), 11532);
  EXPECT_EQ(IntgOscillationEnergy(alternate), 0);
  EXPECT_EQ(IntgOscillationEnergy(std::array<int32_t, 16>{}), 0);
}

}  // namespace
}  // namespace kestro
