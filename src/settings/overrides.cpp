#include "settings/overrides.h"

#include "settings/fields/host_port.h"
#include "settings/fields/packet.h"
#include "settings/fields/scan.h"
#include "settings/fields/signals.h"
#include "settings/fields/system.h"

namespace kestro {

void ApplyProfileOverrides(SettingsProfile& profile) {
  profile.Apply({
      {ByteOf(kBlockCheck), 0x02},        // a check byte over the whole packet
      {ByteOf(kBaudCode), 0x68},          // 38400 baud
      {ByteOf(kHostAcknowledges), 0x0A},  // on
      {ByteOf(kParityCode), 0x88},        // 8N2
      {ByteOf(kStatisticsMode), 0x20},    // off, and a history of one read
      {kOptionBits[0], 0x08},
      {ByteOf(kInterfaceOverrides), 0x80},  // stays on
  });
}

void ApplyForcedSettings(SettingsProfile& profile) {
  if (profile[kInterfaceOverrides]) ApplyProfileOverrides(profile);
  if (profile[kHostAcknowledges] && !profile[kAcknowledgeBeepKept]) profile.Set(kAcknowledgeBeep, 0);
}

}  // namespace kestro
