#include "frontend/frame_plan.h"

#include <algorithm>

#include "imaging/image.h"
#include "settings/fields/decoder.h"
#include "settings/fields/exposure.h"

namespace kestro {
namespace {

constexpr int kTimeoutUnitMs = 50;
constexpr int kStoredImageFactor = 3;
constexpr int kLongDecodeFactor = 5;

// Every few frames the alternate engines get their turn, unless one of the usual ones has just succeeded.
EngineSet EnginesInTurn(const SettingsProfile& profile, int frameIndex, std::optional<Engine> lastDecoded) {
  const EngineSet usual = EngineSet::FromMask(profile[kEngineSelection]);
  const EngineSet alternate = EngineSet::FromMask(profile[kAlternateEngineSelection]);
  const int period = profile[kAlternateEnginePeriod];
  if (alternate.Empty() || period == 0 || (lastDecoded && usual.Has(*lastDecoded))) return usual;
  return frameIndex % period == period - 1 ? alternate : usual;
}

bool WantsQuickEngines(const SettingsProfile& profile, ScanMode mode) {
  return (mode == ScanMode::Continuous && profile[kQuickInContinuousMode] != 0) ||
         (mode == ScanMode::Session && profile[kQuickInSessionMode] != 0);
}

}  // namespace

int BaseDecodeTimeoutMs(const SettingsProfile& profile) {
  return profile[kDecodeTimeout] * kTimeoutUnitMs * std::max(profile[kDecodeTimeoutFactor], 1);
}

FramePlan PlanFrame(const SettingsProfile& profile, int frameIndex, std::optional<Engine> lastDecoded, ScanMode mode) {
  FramePlan plan{EnginesInTurn(profile, frameIndex, lastDecoded), BaseDecodeTimeoutMs(profile)};
  if (profile[kUseImageInMemory] != 0) plan.timeoutMs *= kStoredImageFactor;
  if (profile[kLongDecode] != 0 && frameIndex % 2 != 0) plan.timeoutMs *= kLongDecodeFactor;
  if (plan.engines.Empty()) return plan;

  if (frameIndex == 0 && profile[kQuickFirstFrame] != 0) plan.engines.Add(Engine::Integrated);
  if (WantsQuickEngines(profile, mode)) {
    plan.engines.Remove(Engine::Integrated);
    plan.engines.Add(Engine::Qvo);
  }
  return plan;
}

Rect AreaOfInterest(const SettingsProfile& profile) {
  const auto scaled = [&](Field percent, int side) { return std::min(profile[percent], 100) * (side - 1); };
  return {.left = scaled(kDecodeWindowLeft, kFrameWidth) / 100,
          .top = scaled(kDecodeWindowTop, kFrameHeight) / 100,
          .right = (scaled(kDecodeWindowRight, kFrameWidth) + 99) / 100,
          .bottom = (scaled(kDecodeWindowBottom, kFrameHeight) + 99) / 100};
}

}  // namespace kestro
