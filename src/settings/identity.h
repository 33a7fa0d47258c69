// Who this scanner is: its model, its firmware version and its serial number.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "settings/profile.h"

namespace kestro {

inline constexpr std::string_view kModelText = "RB-7716";
inline constexpr std::string_view kMinorVersion = "13";
inline constexpr std::string_view kSettingsVersion = "01";

inline constexpr size_t kIdentityLength = 14;

// All 14 bytes of the live profile; zeros while no identity is set.
Bytes GetDeviceInfoBlock();
// The same up to the first zero.
std::string DeviceIdentityText();

// Takes exactly 14 bytes.
void SetDeviceIdentity(SettingsProfile& profile, ByteView identity);

}  // namespace kestro
