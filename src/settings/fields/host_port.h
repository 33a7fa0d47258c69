// The host interface, the RS-232 line and what the host may do.
#pragma once

#include "settings/profile.h"

namespace kestro {

enum class HostInterface : uint8_t { Rs232 = 0x5, UsbKeyboard = 0xB, UsbSerial = 0xC, UsbPointOfSale = 0xD };

inline constexpr Field kHostInterface{.byte = 155, .firstBit = 4, .width = 4};  // "IF": a HostInterface
inline constexpr Field kBaudCode{.byte = 158, .firstBit = 0, .width = 4};  // "23BD": 300 baud (0) up to 115200 (10)
inline constexpr Field kEightDataBits{.byte = 160, .firstBit = 3};         // "23DB": else seven
inline constexpr Field kOneStopBit{.byte = 160, .firstBit = 4};            // "23SB": else two
// "23PT": odd, space, even, mark; any other: none
inline constexpr Field kParityCode{.byte = 160, .firstBit = 5, .width = 3};
inline constexpr Field kScanCodeLine{.byte = 161, .firstBit = 0};  // the line is 8N1 and carries PC scan codes
inline constexpr Field kOutputRoute{.byte = 164, .firstBit = 0, .width = 3};  // see kOutputRouteLocked
// the keyboard and USB serial interfaces use the RS-232 port
inline constexpr Field kUsbOverRs232{.byte = 178, .firstBit = 6};
inline constexpr Field kTestMode{.byte = 260, .firstBit = 7};       // "TEST": also lets DC2 and DC3 work the trigger
inline constexpr Field kPackedFraming{.byte = 519, .firstBit = 1};  // "PACK"

// Kept for the cordless model; nothing here acts on them.
inline constexpr Field kWirelessApp{.byte = 476, .firstBit = 2};                    // "BTAPP"
inline constexpr Field kWirelessTimeout{.byte = 507, .firstBit = 2, .width = 3};    // "BT_TO"
inline constexpr Field kWirelessSleep{.byte = 507, .firstBit = 5, .width = 2};      // "BTSLP"
inline constexpr Field kWirelessMode{.byte = 512, .firstBit = 4};                   // "BTMOD"
inline constexpr Field kWirelessPrefix{.byte = 512, .firstBit = 6};                 // "BTPRE"
inline constexpr Field kWirelessAutoUpload{.byte = 512, .firstBit = 7};             // "BTAUTO"
inline constexpr Field kBatteryLowLevel = WholeByte(615);                           // "LOWLVL"
inline constexpr Field kBatteryShutdownLevel = WholeByte(616);                      // "DWNLVL"
inline constexpr Field kBatteryWarningLevel = WholeByte(617);                       // "PRELVL"
inline constexpr Field kBatteryCheckCount{.byte = 618, .firstBit = 0, .width = 2};  // "CHKCNT"

inline HostInterface HostInterfaceOf(const SettingsProfile& profile) { return HostInterface(profile[kHostInterface]); }

constexpr bool IsUsbInterface(HostInterface interface) {
  return interface >= HostInterface::UsbKeyboard && interface <= HostInterface::UsbPointOfSale;
}

}  // namespace kestro
