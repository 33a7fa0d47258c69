#include "settings/reset.h"

#include <optional>

#include "settings/defaults.h"
#include "settings/fields/host_port.h"
#include "settings/fields/system.h"
#include "settings/files.h"

namespace kestro {
namespace {

std::optional<int> keptOutputRoute;

}  // namespace

void SettingsReset(SettingsProfile& profile) {
  // Built aside, so that no reader of the live profile sees the stages.
  SettingsProfile fresh;
  SettingsDefaults(fresh);
  CustomSettingsLoad(fresh);
  if (fresh[kCustomDefaultsMark]) {
    fresh.Set(kCustomDefaultsMark, 0);
    keptOutputRoute.reset();
  } else {
    fresh.Set(kOutputRoute, profile[kOutputRoute]);
  }
  for (const ByteRange range : {kIdentityHead, kIdentityTail}) fresh.CopyIn(range.first, profile.CopyOut(range));
  for (const Field field : {kDefaultSet, kModel}) fresh.Set(field, profile[field]);
  profile = fresh;
}

void PortFieldKeep(const SettingsProfile& profile) {
  keptOutputRoute.reset();
  if (profile[kOutputRouteLocked]) keptOutputRoute = profile[kOutputRoute];
}

void PortFieldRestore(SettingsProfile& profile) {
  if (!profile[kOutputRouteLocked]) keptOutputRoute.reset();
  if (keptOutputRoute) profile.Set(kOutputRoute, *keptOutputRoute);
}

}  // namespace kestro
