// The image sensor's registers: exposure, gain and its own streaming switch. It has no digital gain.
#pragma once

#include <optional>

namespace kestro {

struct ExposureGain {
  int exposure = 0;  // 0 to 65535; a longer one is set as the longest
  int gain = 0;      // 1 to 15; a value outside is set as the nearest of these

  friend bool operator==(const ExposureGain&, const ExposureGain&) = default;
};

bool SensorStream(bool on);

std::optional<int> SensorGetExposure();
std::optional<int> SensorGetGain();
std::optional<ExposureGain> SensorGetExposureGain();

bool SensorSetExposure(int exposure);
bool SensorSetGain(int gain);
bool SensorSetExposureGain(const ExposureGain& setting);

}  // namespace kestro
