// Bits that presets write and nothing here reads. They are kept for the hosts that read the profile back, and are named
// for the preset that writes them.
#pragma once

#include "settings/profile.h"

namespace kestro {

// Symbology presets.
inline constexpr Field kReservedCouponBit{.byte = 3, .firstBit = 5};     // "UC00"
inline constexpr Field kReservedDataBarBit{.byte = 114, .firstBit = 4};  // "G100"
inline constexpr Field kReservedCodabarBit{.byte = 508, .firstBit = 7};  // "CR00"

// Resets for an interface.
inline constexpr Field kReservedSerialSymbolBit{.byte = 7, .firstBit = 2};
inline constexpr Field kReservedInterfaceZeroByte = WholeByte(172);
inline constexpr Field kReservedSerialHistoryBit{.byte = 180, .firstBit = 5};
inline constexpr Field kReservedKeyboardByte = WholeByte(191);
inline constexpr Field kReservedTriggerBit{.byte = 198, .firstBit = 7};
inline constexpr Field kReservedInterfaceZeroBit{.byte = 248, .firstBit = 0};
inline constexpr Field kReservedSerialOptionBit{.byte = 252, .firstBit = 1};

// Sets of defaults.
inline constexpr Field kReservedLinearSetBit{.byte = 1, .firstBit = 6};
inline constexpr Field kReservedCode128MarginBit{.byte = 11, .firstBit = 0};
inline constexpr Field kReservedBaudBit{.byte = 158, .firstBit = 5};
inline constexpr Field kReservedLowBaudBit{.byte = 158, .firstBit = 7};
inline constexpr Field kReservedAcknowledgeBits{.byte = 159, .firstBit = 0, .width = 2};
inline constexpr Field kReservedAcknowledgeBit{.byte = 159, .firstBit = 4};
inline constexpr Field kReservedOutputRouteBit{.byte = 164, .firstBit = 3};
inline constexpr Field kReservedGainBit{.byte = 173, .firstBit = 4};
inline constexpr Field kReservedMainOverrideByte = WholeByte(176);
inline constexpr Field kReservedPacketCheckBit{.byte = 201, .firstBit = 0};
inline constexpr Field kReservedPacketCheckBits{.byte = 201, .firstBit = 3, .width = 2};
inline constexpr Field kReservedExposureByte = WholeByte(291);
inline constexpr Field kReservedTuning = WholeByte(437);

}  // namespace kestro
