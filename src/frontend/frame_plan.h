// Which engines get a frame, for how long, and where in it a symbol counts.
#pragma once

#include <optional>

#include "frontend/engine.h"
#include "imaging/geometry.h"
#include "settings/fields/scan.h"
#include "settings/profile.h"

namespace kestro {

struct FramePlan {
  EngineSet engines;  // empty: the frame is not decoded
  int timeoutMs = 0;  // 0 is no limit
};

// lastDecoded is the engine that read the frame before, if one did.
FramePlan PlanFrame(const SettingsProfile& profile, int frameIndex, std::optional<Engine> lastDecoded, ScanMode mode);

// The "DI" time-out, before PlanFrame stretches it.
int BaseDecodeTimeoutMs(const SettingsProfile& profile);

// The rectangle of a frame that "DECLFT", "DECTOP", "DECRGT" and "DECBOT" give.
Rect AreaOfInterest(const SettingsProfile& profile);

}  // namespace kestro
