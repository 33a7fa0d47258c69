// Automatic exposure: scales the product of exposure and gain so that the next frame comes out as bright as wanted.
#pragma once

#include "devices/sensor.h"
#include "imaging/image.h"
#include "settings/profile.h"

namespace kestro {

// Watching for presence wants a much brighter picture than decoding.
enum class ExposurePurpose { Decoding, Presence };

struct ExposureReading {
  ExposureGain setting;  // for the next frame
  int brightness = 0;    // of this one
  int target = 0;
};

// `current` is what the frame was taken with.
ExposureReading AutoExposure(const SettingsProfile& profile, ImageView frame, ExposureGain current, int frameIndex,
                             ExposurePurpose purpose);

// The values appear in the debug output.
enum class ExposureOutcome { Done = 0, SensorUnreadable = -1, NotComputed = -2 };

// Meters the frame and sets the sensor. Only the task that captures may call these two.
ExposureOutcome ExposureStep(ImageView frame, int frameIndex, ExposurePurpose purpose);
const ExposureReading& LastExposureReading();

}  // namespace kestro
