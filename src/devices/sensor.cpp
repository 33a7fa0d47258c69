#include "devices/sensor.h"

#include <algorithm>
#include <array>
#include <vector>

#include "board/drivers.h"
#include "devices/camera.h"

namespace kestro {
namespace {

namespace driver = camera_driver;
using Registers = std::vector<RegisterValue>;

struct GainCode {
  uint16_t coarse;
  uint16_t fine;

  friend bool operator==(const GainCode&, const GainCode&) = default;
};

// For the gains 1 to 15.
constexpr std::array<GainCode, 15> kSensorGainTable = {{
    {0, 0x10},
    {1, 0x10},
    {1, 0x18},
    {3, 0x10},
    {3, 0x14},
    {3, 0x18},
    {3, 0x1C},
    {7, 0x10},
    {7, 0x12},
    {7, 0x14},
    {7, 0x16},
    {7, 0x18},
    {7, 0x1A},
    {7, 0x1C},
    {7, 0x1E},
}};
constexpr int kCoarseShift = 2;
constexpr uint16_t kCoarseMask = 7 << kCoarseShift;
constexpr int kGainOfUnknownCode = 3;

// Analogue trims that the sensor needs along with its gain.
struct GainTrim {
  uint16_t address;
  uint16_t atUnity;
  uint16_t belowFour;
  uint16_t fromFour;
};
constexpr std::array<GainTrim, 2> kSc031gsTrims = {{{0x3314, 0x1D, 0x28, 0x28}, {0x3317, 0x10, 0x0A, 0x0A}}};
constexpr std::array<GainTrim, 4> kSc035hgsTrims = {
    {{0x3314, 0x6B, 0x4F, 0x74}, {0x3317, 0x14, 0x10, 0x15}, {0x3631, 0x58, 0x48, 0x48}, {0x3630, 0x4A, 0x4C, 0x4C}}};

constexpr std::array<RegisterValue, 3> kSc031gsStart = {
    {{driver::kRegisterStreaming, 1}, {0x4418, 0x08}, {0x4419, 0x8E}}};
constexpr std::array<RegisterValue, 4> kSc035hgsStart = {
    {{driver::kRegisterStreaming, 1}, {0x4418, 0x0A}, {0x363D, 0x10}, {0x4419, 0x80}}};

bool IsSc035hgs() { return CameraSensorVariant() == SensorVariant::Sc035hgs; }

Registers ExposureRegisters(int exposure) {
  constexpr int kLongestExposure = 0xFFFF;  // what the two registers hold
  exposure = std::clamp(exposure, 0, kLongestExposure);
  return {{driver::kRegisterExposureHigh, static_cast<uint8_t>(exposure >> 8)},
          {driver::kRegisterExposureLow, static_cast<uint8_t>(exposure)}};
}

// Writes the gain in one request with the registers given, so that all take effect on the same frame.
bool WriteWithGain(Registers registers, int gain) {
  if (gain < 1 && IsSc035hgs()) return false;
  const auto coarse = CameraRegisterRead(driver::kRegisterCoarseGain);
  if (!coarse) return false;

  gain = std::clamp<int>(gain, 1, kSensorGainTable.size());
  const GainCode code = kSensorGainTable[gain - 1];
  registers.push_back(
      {driver::kRegisterCoarseGain, static_cast<uint16_t>((*coarse & ~kCoarseMask) | code.coarse << kCoarseShift)});
  registers.push_back({driver::kRegisterFineGain, code.fine});
  using Trims = std::span<const GainTrim>;
  for (const GainTrim& trim : IsSc035hgs() ? Trims(kSc035hgsTrims) : Trims(kSc031gsTrims)) {
    registers.push_back({trim.address, gain == 1 ? trim.atUnity : gain < 4 ? trim.belowFour : trim.fromFour});
  }
  return CameraRegistersWrite(registers);
}

}  // namespace

bool SensorStream(bool on) {
  if (CameraRegisterRead(driver::kRegisterStreaming) == uint16_t{on}) return true;
  if (!on) return CameraRegisterWrite(driver::kRegisterStreaming, 0);
  return IsSc035hgs() ? CameraRegistersWrite(kSc035hgsStart) : CameraRegistersWrite(kSc031gsStart);
}

std::optional<ExposureGain> SensorGetExposureGain() {
  std::array<RegisterValue, 4> registers = {{{driver::kRegisterExposureHigh},
                                             {driver::kRegisterExposureLow},
                                             {driver::kRegisterCoarseGain},
                                             {driver::kRegisterFineGain}}};
  if (!CameraRegistersRead(registers)) return std::nullopt;
  const auto& [high, low, coarse, fine] = registers;
  const GainCode code{static_cast<uint16_t>((coarse.value & kCoarseMask) >> kCoarseShift), fine.value};
  const auto entry = std::ranges::find(kSensorGainTable, code);
  return ExposureGain{
      .exposure = static_cast<uint16_t>(high.value << 8 | low.value),
      .gain =
          entry != kSensorGainTable.end() ? static_cast<int>(entry - kSensorGainTable.begin()) + 1 : kGainOfUnknownCode,
  };
}

std::optional<int> SensorGetExposure() {
  const auto setting = SensorGetExposureGain();
  return setting ? std::optional(setting->exposure) : std::nullopt;
}

std::optional<int> SensorGetGain() {
  const auto setting = SensorGetExposureGain();
  return setting ? std::optional(setting->gain) : std::nullopt;
}

bool SensorSetExposure(int exposure) { return CameraRegistersWrite(ExposureRegisters(exposure)); }

bool SensorSetGain(int gain) { return WriteWithGain({}, gain); }

bool SensorSetExposureGain(const ExposureGain& setting) {
  return WriteWithGain(ExposureRegisters(setting.exposure), setting.gain);
}

}  // namespace kestro
