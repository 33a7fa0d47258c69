#include "settings/profile.h"

namespace kestro {
namespace {

SettingsProfile liveProfile;

}  // namespace

SettingsProfile& ActiveProfile() { return liveProfile; }

}  // namespace kestro
