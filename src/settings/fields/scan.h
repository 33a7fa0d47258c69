// Scan modes, their time limits, repeats and presence detection.
#pragma once

#include "settings/profile.h"

namespace kestro {

enum class ScanMode : uint8_t {
  Session = 0,        // a press or a presence starts a session, which a read, a release or the time limit ends
  Continuous = 1,     // scans without a trigger
  Held = 2,           // scans while the key is down; one read per press
  HeldRepeating = 5,  // like Held, but goes on after a read
};

// reads remembered for the same-code rules, less one
inline constexpr Field kHistoryDepth{.byte = 180, .firstBit = 0, .width = 3};
inline constexpr Field kStatisticsMode{.byte = 180, .firstBit = 6, .width = 2};  // any but 0 forces continuous scanning
inline constexpr Field kHostTriggerHoldEnabled{.byte = 181, .firstBit = 0};      // needs kHostTriggerHoldAfterRead too
inline constexpr Field kNoReadTextForHostTrigger{.byte = 181, .firstBit = 1};
inline constexpr Field kMultiCodeRules{.byte = 182, .firstBit = 7};
inline constexpr Field kScanMode{.byte = 183, .firstBit = 4, .width = 4};  // "WM": a ScanMode
inline constexpr Field kSameCodeRule = WholeByte(189);                     // "SSTO": the next two fields as one byte
inline constexpr Field kSameCodeDelay{.byte = 189, .firstBit = 0, .width = 7};  // 50 ms units
inline constexpr Field kSameCodeNever{.byte = 189, .firstBit = 7};
inline constexpr Field kScanTimeLimit{.byte = 192, .firstBit = 4, .width = 4};  // seconds; 0 means 5, 15 none
inline constexpr Field kHostTriggerHoldSeconds = WholeByte(196);
inline constexpr Field kKeyHoldSeconds = WholeByte(197);
inline constexpr Field kTriggerPeriod{.byte = 198, .firstBit = 0, .width = 4};  // seconds; 0 means 7
inline constexpr Field kSameCodeExemptInSession{.byte = 200, .firstBit = 2};
inline constexpr Field kPressKeepsHistory{.byte = 200, .firstBit = 3};
inline constexpr Field kNoReadText{.byte = 206, .firstBit = 7};
inline constexpr Field kEndSessionAfterNoRead{.byte = 212, .firstBit = 6};
inline constexpr Field kOverrunMessage{.byte = 212, .firstBit = 7};
inline constexpr Field kSessionEndsAtRelease{.byte = 244, .firstBit = 3};  // instead of after the trigger period
// also mutes presence events in continuous mode
inline constexpr Field kContinuousLightToggle{.byte = 252, .firstBit = 7};
inline constexpr Field kLightingIdleTimerOrder{.byte = 260, .firstBit = 3};
inline constexpr Field kHostTriggerHoldAfterRead{.byte = 273, .firstBit = 4};
inline constexpr Field kNoReadTextAtTimeLimit{.byte = 275, .firstBit = 7};
inline constexpr Field kScanTimeLimitTripled{.byte = 276, .firstBit = 6};
inline constexpr Field kPresenceThreshold = WholeByte(295);                            // "OBTHD"
inline constexpr Field kDecodePauseAfterRead{.byte = 296, .firstBit = 0, .width = 7};  // 50 ms units
inline constexpr Field kAutoTrigger{.byte = 385, .firstBit = 1};                       // "EMI"
inline constexpr Field kKeyHoldLimited{.byte = 385, .firstBit = 3};
inline constexpr Field kCollectionWindow = WholeByte(388);  // seconds, or quarters of one
inline constexpr Field kCollectionWindowInQuarters{.byte = 434, .firstBit = 1};
inline constexpr Field kPresenceDetection{.byte = 436, .firstBit = 0};
inline constexpr Field kPresenceWithoutIllumination{.byte = 436, .firstBit = 1};
inline constexpr Field kReleaseDelay = WholeByte(445);                        // 10 ms units
inline constexpr Field kPresenceStartDelay = WholeByte(446);                  // 10 ms units; 0 means 22, 255 none
inline constexpr Field kMotionMode{.byte = 519, .firstBit = 2, .width = 2};   // "MOTION"
inline constexpr Field kSessionEndsAfterRead{.byte = 519, .firstBit = 4};     // "PR1"
inline constexpr Field kFrameInterval = WholeByte(530);                       // "RI": 100 ms units
inline constexpr Field kMotionDelay{.byte = 531, .firstBit = 0, .width = 3};  // "MOTDLY"
inline constexpr Field kAutoTriggerOnTime = WholeByte(600);                   // "EMIT0": 500 ms units
inline constexpr Field kAutoTriggerOffTime = WholeByte(601);                  // "EMIT1": 500 ms units
inline constexpr Field kAimerDelay = WholeByte(620);                          // "SCNDLY": 10 ms units

}  // namespace kestro
