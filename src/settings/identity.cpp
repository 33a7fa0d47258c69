#include "settings/identity.h"

#include "settings/fields/system.h"

namespace kestro {

static_assert(kIdentityHead.count + kIdentityTail.count == kIdentityLength);

Bytes GetDeviceInfoBlock() {
  Bytes identity = ActiveProfile().CopyOut(kIdentityHead);
  for (const uint8_t byte : ActiveProfile().CopyOut(kIdentityTail)) identity.push_back(byte);
  return identity;
}

std::string DeviceIdentityText() { return std::string(UpToNul(AsText(GetDeviceInfoBlock()))); }

void SetDeviceIdentity(SettingsProfile& profile, ByteView identity) {
  profile.CopyIn(kIdentityHead.first, identity.first(kIdentityHead.count));
  profile.CopyIn(kIdentityTail.first, identity.last(kIdentityTail.count));
}

}  // namespace kestro
