/*
 * Works out the next exposure and gain from the brightness of a frame and writes them to the
 * sensor. ExposureStep reads the current setting, has AutoExposure compute the new one, and keeps
 * the result for LastExposureReading. Exposure times gain is treated as the amount of light: the
 * product is scaled towards the target brightness and then divided by the gain chosen for the
 * frame.
 */
#include "app/exposure.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/console.h"
#include "imaging/metering.h"
#include "settings/fields/exposure.h"

namespace kestro {
namespace {

constexpr int kSaturated = 255;
constexpr int kPresenceTarget = 200;
constexpr int kPlainGain = 4;

constexpr MeteringRegion kCentre{.x = 220, .y = 140, .width = 200, .height = 200, .xStep = 16, .yStep = 8};
constexpr MeteringRegion kUpperHalf{.x = 140, .y = 50, .width = 360, .height = 160, .xStep = 8, .yStep = 4};
// Both halves share one size and step, so their readings compare like for like; rows 210 to 279
// between them are not measured.
constexpr MeteringRegion kLowerHalf{.x = 140, .y = 280, .width = 360, .height = 160, .xStep = 8, .yStep = 4};

ExposureReading lastReading;

int64_t LimitExposure(const SettingsProfile& profile, int64_t exposure) {
  // The longest exposure comes as two bytes: 2 and 88 give 2 * 256 + 88 = 600. Zero in either
  // limit selects its default.
  int longest = profile[kMaxExposureHigh] << 8 | profile[kMaxExposureLow];
  int shortest = profile[kMinExposure];
  if (longest == 0) longest = 5000;
  if (shortest == 0) shortest = 100;
  // std::clamp needs ordered limits, so a pair that is equal or reversed is replaced as a whole.
  if (longest <= shortest) {
    DebugPrint("error exp time config parameter, reset to default! \r");
    shortest = 10;
    longest = 250;
  }
  return std::clamp<int64_t>(exposure, shortest, longest);
}

int MeasureBrightness(const SettingsProfile& profile, ImageView frame) {
  if (!profile[kTwoRegionMetering]) return RegionStats(frame, kCentre);
  // Where the halves disagree, the brighter one holds a reflection.
  constexpr int kLargestAgreement = 69;
  const auto [darker, brighter] = std::minmax({RegionStats(frame, kUpperHalf), RegionStats(frame, kLowerHalf)});
  // Readings of 80 and 140 differ by 60 and give 110; 80 and 160 differ by 80 and give 80. A
  // saturated half is left out however close the other is.
  return brighter != kSaturated && brighter - darker <= kLargestAgreement ? (darker + brighter) / 2 : darker;
}

int64_t WantedProduct(ExposureGain current, int brightness, int target) {
  constexpr int kLargestStep = 16;
  // A saturated frame does not tell by how much, so it gets a bold step down.
  constexpr int kSaturationStep = 8;
  constexpr int64_t kLeastAfterSaturation = 10;

  const int64_t product = int64_t{current.exposure} * current.gain;
  // Exposure 1000 at gain 4 is 4000; with target 200 and brightness 100 it becomes 8000. At
  // brightness 255 it would be 3137, which the saturation step cuts to 392.
  int64_t wanted = product * target / brightness;
  if (brightness >= kSaturated) wanted = std::max(wanted / kSaturationStep, kLeastAfterSaturation);
  return std::min(wanted, product * kLargestStep);
}

// Varying the gain from frame to frame gives the decoders both a short exposure and a quiet one.
int GainForFrame(const SettingsProfile& profile, int frameIndex) {
  constexpr std::array<uint8_t, kGainTable.count> kBuiltIn = {1, 1, 2, 2, 3, 3, 4, 4};
  const Bytes table = profile.CopyOut(kGainTable);
  // Two frames share an entry, as the exposure is set on even frames only: frames 6 and 7 use
  // entry 3.
  const int entry = frameIndex / 2 % kGainTable.count;
  // A single zero rejects the whole table, so a gain of zero never reaches the division in
  // AutoExposure.
  return std::ranges::count(table, 0) == 0 ? table[entry] : kBuiltIn[entry];
}

int WantedGain(const SettingsProfile& profile, int frameIndex) {
  if (profile[kFixedGain] != 0) return profile[kFixedGain];
  return profile[kUseGainTable] ? GainForFrame(profile, frameIndex) : kPlainGain;
}

int FixedExposure(const SettingsProfile& profile) {
  return profile[kFixedExposureHigh] << 16 | profile[kFixedExposureMiddle] << 8 | profile[kFixedExposureLow];
}

}  // namespace

ExposureReading AutoExposure(const SettingsProfile& profile, ImageView frame, ExposureGain current, int frameIndex,
                             ExposurePurpose purpose) {
  const bool presence = purpose == ExposurePurpose::Presence;
  // At least 1, because WantedProduct divides by it.
  const int brightness = std::max(MeasureBrightness(profile, frame), 1);
  const int target = presence ? kPresenceTarget : profile[kTargetBrightness];
  const int gain = presence ? kPlainGain : WantedGain(profile, frameIndex);
  const int gainLimit = std::max(profile[kGainLimit] / 16, 1);

  // A fixed exposure other than zero is used as it stands, without LimitExposure. Presence frames
  // ignore it.
  int exposure = presence ? 0 : FixedExposure(profile);
  if (exposure == 0)
    exposure = static_cast<int>(LimitExposure(profile, WantedProduct(current, brightness, target) / gain));
  return {.setting = {exposure, std::min(gain, gainLimit)}, .brightness = brightness, .target = target};
}

ExposureOutcome ExposureStep(ImageView frame, int frameIndex, ExposurePurpose purpose) {
  const SettingsProfile& profile = ActiveProfile();
  const auto current = SensorGetExposureGain();
  if (!current) return ExposureOutcome::SensorUnreadable;
  // Stored before the early returns, so the reading shows the sensor's setting even when nothing
  // is computed; brightness and target then keep their earlier values.
  lastReading.setting = *current;
  if (purpose == ExposurePurpose::Decoding) {
    // With both switches set, leaving the exposure alone counts as done; with just one, the caller
    // is told that nothing was computed. Presence frames heed neither.
    if (profile[kAutoExposureOff] && profile[kExposureControlOff]) return ExposureOutcome::Done;
    if (profile[kAutoExposureOff] || profile[kExposureControlOff]) return ExposureOutcome::NotComputed;
  }
  lastReading = AutoExposure(profile, frame, *current, frameIndex, purpose);
  if (lastReading.setting != *current) SensorSetExposureGain(lastReading.setting);
  return ExposureOutcome::Done;
}

const ExposureReading& LastExposureReading() { return lastReading; }

}  // namespace kestro
