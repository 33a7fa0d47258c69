#include <gmock/gmock.h>

#include <vector>

#include "app/exposure.h"
#include "app/frame_store.h"
#include "settings/defaults.h"
#include "settings/fields/exposure.h"

namespace kestro {
namespace {

using ::testing::ElementsAre;

ExposureGain NextSetting(uint8_t grey, int frameIndex = 0, ExposurePurpose purpose = ExposurePurpose::Decoding) {
  const Image frame(kFrameWidth, kFrameHeight, grey);
  return AutoExposure(ActiveProfile(), frame.View(), {.exposure = 100, .gain = 2}, frameIndex, purpose).setting;
}

TEST(AutoExposure, ScalesTowardsTheTargetInBoundedSteps) {
  SettingsDefaults(ActiveProfile());
  EXPECT_EQ(NextSetting(60), (ExposureGain{400, 1}));
  EXPECT_EQ(NextSetting(60, 6), (ExposureGain{100, 4}));
  EXPECT_EQ(NextSetting(255), (ExposureGain{11, 1}));
  EXPECT_EQ(NextSetting(0), (ExposureGain{3200, 1}));
  EXPECT_EQ(NextSetting(100, 0, ExposurePurpose::Presence), (ExposureGain{100, 4}));
  ActiveProfile().Set(kGainTable[7], 0);
  EXPECT_EQ(NextSetting(60, 6).gain, 2);
}

TEST(Enhancement, TakesEveryOtherFrameOrAll) {
  SettingsProfile& profile = ActiveProfile();
  SettingsDefaults(profile);
  const auto enhancedFrames = [] {
    std::vector<int> frames;
    for (int index = 0; index < 5; ++index) {
      if (MaybeEnhanceImage(index)) frames.push_back(index);
    }
    return frames;
  };
  EXPECT_THAT(enhancedFrames(), ElementsAre(1, 3));
  profile.Set(kEnhanceEveryFrame, 1);
  EXPECT_THAT(enhancedFrames(), ElementsAre(0, 1, 2, 3, 4));

  profile.Set(kEnhanceSteps, 0);
  RawImage().At(0, 0) = 77;
  EXPECT_THAT(enhancedFrames(), ElementsAre());
  EXPECT_EQ(RawImage().At(0, 0), 77) << "an older frame must not come back";
}

}  // namespace
}  // namespace kestro
