/*
 * Runs the device drivers on a simulated board and checks what arrives there: sensor registers,
 * the lighting word, the tones played and the terminal flags of the serial line. Each test starts
 * with the board installed and the active profile back at its defaults. Settings go in through
 * that profile, which the drivers read for themselves, and results are read from the board or
 * through the drivers' own getters. A test opens the devices it needs; the fixture closes them.
 */
#include <gmock/gmock.h>

#include "devices/beeper.h"
#include "devices/camera.h"
#include "devices/lighting.h"
#include "devices/sensor.h"
#include "devices/serial_line.h"
#include "settings/defaults.h"
#include "settings/fields/exposure.h"
#include "settings/fields/host_port.h"
#include "settings/fields/signals.h"
#include "sim/simulated_board.h"
#include "sim/temporary_folder.h"

namespace kestro {
namespace {

using ::testing::ElementsAre;
using Tone = beeper_driver::Tone;

class Devices : public ::testing::Test {
 protected:
  Devices() {
    InstallBoard(board);
    SettingsDefaults(profile);
  }
  // The body runs before the members are destroyed, so the camera and beeper close while the board
  // still exists.
  ~Devices() override {
    CameraClose();
    BeeperClose();
  }

  SettingsProfile& profile = ActiveProfile();
  sim::TemporaryFolder folder;
  // Must stay below folder: members are built in order of declaration, and the board takes the
  // folder's path.
  sim::SimulatedBoard board{folder.Path()};
};

TEST_F(Devices, EveryGainReadsBackAndBringsItsSensorsTrims) {
  constexpr uint16_t kTrim = 0x3314;
  for (const auto& [sensorId, trimAtUnity, trimAtMost] : {std::array{0, 0x1D, 0x28}, std::array{5, 0x6B, 0x74}}) {
    board.camera.SetSensorId(sensorId);
    ASSERT_TRUE(CameraOpen());
    for (int gain = 1; gain <= 15; ++gain) {
      ASSERT_TRUE(SensorSetExposureGain({300 * gain, gain}));
      EXPECT_EQ(SensorGetExposureGain(), (ExposureGain{300 * gain, gain}));
    }
    // The loop ends at gain 15, hence the trim for the most; going back to 1 must bring the lower
    // trim back.
    EXPECT_EQ(board.camera.SensorRegister(kTrim), trimAtMost);
    SensorSetGain(1);
    EXPECT_EQ(board.camera.SensorRegister(kTrim), trimAtUnity);
  }
}

// The fixed exposure has 24 bits, the sensor's register 16.
TEST_F(Devices, AnExposureTooLongForTheSensorIsSetAsTheLongest) {
  ASSERT_TRUE(CameraOpen());
  // Cut to 16 bits, 0x10000 would become 0 and 0x10000 + 300 would become 300, so these two tell
  // clamping from truncation.
  for (const int exposure : {0x10000, 0x10000 + 300, 0xFFFFFF}) {
    ASSERT_TRUE(SensorSetExposureGain({exposure, 2}));
    EXPECT_EQ(SensorGetExposure(), 0xFFFF) << exposure;
    ASSERT_TRUE(SensorSetExposure(exposure));
    EXPECT_EQ(SensorGetExposure(), 0xFFFF) << exposure;
  }
  ASSERT_TRUE(SensorSetExposure(-5));
  EXPECT_EQ(SensorGetExposure(), 0);
}

TEST_F(Devices, NoFrameIsHandedOutUnlessTheCameraStreams) {
  EXPECT_FALSE(CameraTakeFrame());
  ASSERT_TRUE(CameraOpen());
  EXPECT_FALSE(CameraTakeFrame());
  ASSERT_TRUE(CameraStreamOn());
  while (!CameraTakeFrame()) continue;
  EXPECT_TRUE(CameraReturnFrame());
  // One frame was taken, so a second return has nothing to give back and is refused.
  EXPECT_FALSE(CameraReturnFrame());
}

TEST_F(Devices, TheLightingWordCarriesTheSettings) {
  ASSERT_TRUE(CameraOpen());
  profile.Set(kIlluminationControl, 1);
  profile.Set(kLightingDriverOptions, 0);
  LightingSet({.illumination = true, .aimer = true, .mode = 2});
  EXPECT_EQ(board.camera.GetStatus().lighting, 0x72U);
  LightingOff();
  profile.Set(kAimerMode, 2);
  AimerIdle();
  EXPECT_EQ(board.camera.GetStatus().lighting, 0x142U);
}

TEST_F(Devices, TheGoodReadBeepFollowsItsSettings) {
  ASSERT_TRUE(BeeperOpen());
  profile.Set(kLongBeeps, 0);
  for (const int pitch : {7, 0, 1}) {
    profile.Set(kGoodReadPitch, pitch);
    GoodReadBeep(1);
  }
  profile.Set(kGoodReadBeep, 0);
  GoodReadBeep(1);
  // Four calls leave just two tones, in this order.
  EXPECT_THAT(board.beeper.Tones(), ElementsAre(Tone{2700, 30}, Tone{2315, 30}));
}

TEST_F(Devices, TheLineFormatComesFromTheProfile) {
  const auto bits = [&] { return LineControlBits(Rs232SettingsFromProfile(profile)); };
  profile.Set(kBaudCode, 10);
  profile.Set(kEightDataBits, 0);
  profile.Set(kOneStopBit, 0);
  profile.Set(kParityCode, 3);
  EXPECT_EQ(bits(), tcflag_t{B115200 | CS7 | CSTOPB | PARENB | PARODD | CMSPAR});
  // From here the framing and parity set above, still in the profile, give way to 9600 baud with 8
  // data bits.
  profile.Set(kScanCodeLine, 1);
  for (const int code : {5, 6, 15}) {
    profile.Set(kBaudCode, code);
    EXPECT_EQ(bits(), tcflag_t{B9600 | CS8}) << code;
  }
}

}  // namespace
}  // namespace kestro
