// The device's identity, the store, and how settings may be changed.
#pragma once

#include "settings/profile.h"

namespace kestro {

// Identity.
inline constexpr ByteRange kIdentityHead{.first = 225, .count = 12};  // the first 12 of the identity's 14 characters
inline constexpr ByteRange kIdentityTail{.first = 473, .count = 2};
// once all are set, setting codes may not write here
inline constexpr ByteRange kIdentityGuard{.first = 225, .count = 14};
inline constexpr ByteRange kHardwareId{.first = 389, .count = 12};   // hexadecimal digits
inline constexpr ByteRange kSecondaryId{.first = 589, .count = 11};  // hexadecimal digits
inline constexpr ByteRange kProductName{.first = 630, .count = 15};  // "VN_WPN"; overlaps kInsertionRules
inline constexpr Field kDefaultSet = WholeByte(466);                 // chooses a list of extra defaults
inline constexpr Field kModel = WholeByte(509);
inline constexpr Field kFactoryMode{.byte = 518, .firstBit = 4};  // "FACMOD"

// The store.
// a save and the host port apply ApplyProfileOverrides
inline constexpr Field kInterfaceOverrides{.byte = 248, .firstBit = 7};
// the next save writes the custom defaults too; set in that file
inline constexpr Field kCustomDefaultsMark{.byte = 472, .firstBit = 1};
inline constexpr Field kOutputRouteLocked{.byte = 472, .firstBit = 2};  // setting codes leave kOutputRoute alone
inline constexpr Field kCheckByte = WholeByte(766);                     // XOR of all bytes before it
inline constexpr Field kEndMark = WholeByte(767);

// Setting barcodes and commands.
inline constexpr Field kSettingBarcodesLocked{.byte = 181, .firstBit = 2};  // outside programming mode
inline constexpr Field kSettingBarcodesNeedTrigger{.byte = 181, .firstBit = 6};
inline constexpr Field kSettingBarcodesAnyTime{.byte = 182, .firstBit = 2};  // else only in programming mode
// 128 bits that digit entry sets and clears by number
inline constexpr ByteRange kOptionBits{.first = 245, .count = 16};
// "RC": barcodes hold setting codes, not command texts
inline constexpr Field kRawSettingCodes{.byte = 270, .firstBit = 0};
inline constexpr Field kEchoSettingBarcodes{.byte = 463, .firstBit = 0};              // "XM"
inline constexpr Field kLinearBatch{.byte = 508, .firstBit = 2, .width = 2};          // "SYB1": its last value
inline constexpr Field kTwoDimensionalBatch{.byte = 508, .firstBit = 4, .width = 2};  // "SYB2": its last value
inline constexpr Field kRetailPreset{.byte = 517, .firstBit = 6};                     // "MARKET"
// "DBG": the low bit switches the debug output
inline constexpr Field kDebugLevel{.byte = 629, .firstBit = 0, .width = 3};
inline constexpr Field kDebugDumpsData{.byte = 629, .firstBit = 1};
inline constexpr Field kDebugShowsData{.byte = 629, .firstBit = 2};  // in the timing line

}  // namespace kestro
