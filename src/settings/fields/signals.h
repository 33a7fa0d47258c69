// The beeper and the LED.
#pragma once

#include "settings/profile.h"

namespace kestro {

inline constexpr Field kBeeperUnmuted{.byte = 170, .firstBit = 1};  // "MT"
inline constexpr Field kPowerUpBeep{.byte = 170, .firstBit = 2};    // "PO"
inline constexpr Field kGoodReadLed{.byte = 183, .firstBit = 3};    // "IN"
inline constexpr Field kTransmitErrorHighBeeps{.byte = 184, .firstBit = 0};
inline constexpr Field kTransmitErrorLowBeep{.byte = 184, .firstBit = 1};
inline constexpr Field kTransmitErrorForAllFailures{.byte = 184, .firstBit = 2};
inline constexpr Field kLongBeeps{.byte = 184, .firstBit = 4};  // "BD": 60 ms instead of 30
inline constexpr Field kTwoBeepsForTwoParts{.byte = 184, .firstBit = 6};
inline constexpr Field kBeeperVolume{.byte = 185, .firstBit = 0, .width = 2};        // "GL"
inline constexpr Field kGoodReadBeep{.byte = 185, .firstBit = 2};                    // "GR"
inline constexpr Field kGoodReadPitch{.byte = 185, .firstBit = 5, .width = 3};       // "GF": 0 silences the beep
inline constexpr Field kGoodReadExtraBeeps{.byte = 187, .firstBit = 0, .width = 2};  // "BI"
inline constexpr Field kErrorExtraBeeps{.byte = 187, .firstBit = 2, .width = 2};     // "BR"
inline constexpr Field kLedIndication{.byte = 512, .firstBit = 0, .width = 2};       // "LEDIND"

// A host that acknowledges each packet silences the acknowledgement beep, unless that is asked for.
inline constexpr Field kHostAcknowledges{.byte = 159, .firstBit = 3};
inline constexpr Field kAcknowledgeBeep{.byte = 184, .firstBit = 3};
inline constexpr Field kAcknowledgeBeepKept{.byte = 251, .firstBit = 2};

// Either silences the beep for a symbol that is filed into an incomplete set.
inline constexpr Field kPartialReadToneOff{.byte = 244, .firstBit = 5};
inline constexpr Field kPartialReadSilent{.byte = 245, .firstBit = 7};

}  // namespace kestro
