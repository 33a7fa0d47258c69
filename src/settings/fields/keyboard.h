// How the USB keyboard types.
#pragma once

#include "settings/profile.h"

namespace kestro {

inline constexpr Field kKeyboardLayout = WholeByte(162);                  // "KBCT": its top bit is kKeyboardAltMode
inline constexpr Field kKeyboardAltMode{.byte = 162, .firstBit = 7};      // "KBDALT"
inline constexpr Field kInterCharacterDelay = WholeByte(188);             // "ICDY"
inline constexpr Field kKeyDelay = WholeByte(199);                        // "HIDDLY": 2 ms units
inline constexpr Field kKeyboardGsAsAltCode{.byte = 476, .firstBit = 5};  // the high bit of kGsFormat
inline constexpr Field kKeyboardGsAsF8{.byte = 477, .firstBit = 4};
inline constexpr Field kKeyboardGsAsCtrlBracket{.byte = 477, .firstBit = 5};
inline constexpr Field kKeyboardAltCodeBytes{.byte = 478, .firstBit = 0};  // also makes the trigger wait for the output
inline constexpr Field kKeyboardAltCodeUcs2{.byte = 479, .firstBit = 1};
inline constexpr Field kKeyboardAltCodeCp1251{.byte = 479, .firstBit = 2};
// "KBDIPT": 3 types bytes through the layout, any other through a code page
inline constexpr Field kKeyboardInputEncoding{.byte = 511, .firstBit = 0, .width = 2};
inline constexpr Field kKeyboardUnicodeOutput{.byte = 511, .firstBit = 2};           // "KBDOPT"
inline constexpr Field kKeyboardCodePage{.byte = 511, .firstBit = 3, .width = 4};    // "KBDCPE"
inline constexpr Field kKeyboardSpellDataMatrixGs{.byte = 514, .firstBit = 7};       // "KBDDMR"
inline constexpr Field kKeyboardSpellControlBytes{.byte = 515, .firstBit = 7};       // "KBDNPE"
inline constexpr Field kKeyboardGsPairSplit{.byte = 517, .firstBit = 4};             // "ST"
inline constexpr Field kKeyboardControlKeys{.byte = 531, .firstBit = 7};             // "VN_CTL"
inline constexpr Field kPrefixKeyModifiers{.byte = 532, .firstBit = 0, .width = 3};  // "PFCTL"
inline constexpr Field kPrefixKeyUsage = WholeByte(533);                             // "PFSTR"
inline constexpr Field kSuffixKeyModifiers{.byte = 534, .firstBit = 0, .width = 3};  // "SFCTL"
inline constexpr Field kSuffixKeyUsage = WholeByte(535);  // "SFSTR": its low nibble is kDecodeTimeoutFactor
inline constexpr Field kKeyboardControlCharacterMode{.byte = 537, .firstBit = 4, .width = 2};  // "KBDCSN"

}  // namespace kestro
