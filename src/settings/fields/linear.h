// The linear symbologies other than UPC and EAN. A maximum length of 0 stands for the symbology's own limit.
#pragma once

#include "settings/profile.h"

namespace kestro {

// Code 128.
inline constexpr Field kCode128Enabled{.byte = 1, .firstBit = 3};         // "C8ON"
inline constexpr Field kGs1128Enabled{.byte = 154, .firstBit = 0};        // "G8ON"
inline constexpr Field kCode128StripHighBit{.byte = 7, .firstBit = 1};    // "C8FNC", also "C8F4"
inline constexpr Field kCode128MinLength = WholeByte(540);                // "C8MIN"
inline constexpr Field kCode128MaxLength = WholeByte(541);                // "C8MAX"
inline constexpr Field kCode128ShortMargin1{.byte = 11, .firstBit = 5};   // "C8SM1"
inline constexpr Field kCode128ShortMargin2{.byte = 273, .firstBit = 6};  // "C8SM2"
inline constexpr Field kCode128Append{.byte = 283, .firstBit = 0};
inline constexpr Field kGs1Emulation{.byte = 150, .firstBit = 1};         // "UCEN"
inline constexpr Field kIsbtEnabled{.byte = 384, .firstBit = 7};          // "ISBT"
inline constexpr Field kIsbtUserPairEnabled{.byte = 384, .firstBit = 4};  // "ISBT1"
inline constexpr ByteRange kIsbtUserPair{.first = 380, .count = 4};
inline constexpr Field kIsbtStandardPair{.byte = 384, .firstBit = 0, .width = 3};  // 7 selects none
inline constexpr Field kIsbtStandardPairEnabled{.byte = 384, .firstBit = 3};
inline constexpr Field kIsbtStripIdentifier{.byte = 384, .firstBit = 5};
inline constexpr Field kIsbtListCodeWords{.byte = 384, .firstBit = 6};
inline constexpr Field kIsbtFlagsAsCheckCharacter{.byte = 385, .firstBit = 0};

// Code 39 and its relatives.
inline constexpr Field kCode39Enabled{.byte = 1, .firstBit = 1};                 // "39ON"
inline constexpr Field kCode39SendStartStop{.byte = 77, .firstBit = 0};          // "39TS"
inline constexpr Field kCode39Check{.byte = 2, .firstBit = 3};                   // "39CK"
inline constexpr Field kCode39SendCheck{.byte = 77, .firstBit = 5};              // "39TC"
inline constexpr Field kCode39Append{.byte = 282, .firstBit = 1};                // "39A0"
inline constexpr Field kCode39FullAscii{.byte = 2, .firstBit = 7};               // "39FA"
inline constexpr Field kCode39FullAsciiInOutput{.byte = 277, .firstBit = 1};     // result processing decodes the pairs
inline constexpr Field kCode39MinLength = WholeByte(542);                        // "39MIN"
inline constexpr Field kCode39MaxLength = WholeByte(543);                        // "39MAX"
inline constexpr Field kCode39QuietZone{.byte = 514, .firstBit = 0};             // "39QZ"
inline constexpr Field kCode39Security{.byte = 574, .firstBit = 0, .width = 4};  // "39MS"
inline constexpr Field kCode32Enabled{.byte = 2, .firstBit = 5};                 // "32ON"
inline constexpr Field kCode32PrefixA{.byte = 77, .firstBit = 2};                // "32PA"
inline constexpr Field kTriopticEnabled{.byte = 3, .firstBit = 2};               // "TION"

// Code 93.
inline constexpr Field kCode93Enabled{.byte = 1, .firstBit = 2};   // "93ON"
inline constexpr Field kCode93Append{.byte = 282, .firstBit = 3};  // "93AP": the bit of kUpcEAddOnRequired
inline constexpr Field kCode93MinLength = WholeByte(544);          // "93MIN"
inline constexpr Field kCode93MaxLength = WholeByte(545);          // "93MAX"

// Codabar.
inline constexpr Field kCodabarEnabled{.byte = 1, .firstBit = 4};          // "CRON"
inline constexpr Field kCodabarStripStartStop{.byte = 77, .firstBit = 7};  // "CRTS"
inline constexpr Field kCodabarCheck{.byte = 4, .firstBit = 0};            // "CRCK"
inline constexpr Field kCodabarStripCheck{.byte = 80, .firstBit = 6};      // "CRTC"
inline constexpr Field kCodabarConcatenate{.byte = 282, .firstBit = 0};    // "CRCO"
inline constexpr Field kCodabarClsi{.byte = 77, .firstBit = 6};            // "CRCL"
inline constexpr Field kCodabarMinLength = WholeByte(552);                 // "CRMIN"
inline constexpr Field kCodabarMaxLength = WholeByte(553);                 // "CRMAX"

// The 2 of 5 family.
inline constexpr Field kInterleaved25Enabled{.byte = 1, .firstBit = 5};          // "I5ON"
inline constexpr Field kInterleaved25Check{.byte = 3, .firstBit = 0};            // "I5CC"
inline constexpr Field kInterleaved25SendCheck{.byte = 77, .firstBit = 4};       // "I5TC"
inline constexpr Field kInterleaved25QuietZone{.byte = 514, .firstBit = 1};      // "I5QZ"
inline constexpr Field kInterleaved25MinLength = WholeByte(548);                 // "I5MIN"
inline constexpr Field kInterleaved25MaxLength = WholeByte(549);                 // "I5MAX"
inline constexpr Field kNec25Enabled{.byte = 280, .firstBit = 1};                // "N5ON"
inline constexpr Field kNec25CheckMode{.byte = 280, .firstBit = 2, .width = 2};  // "N5TC"
inline constexpr Field kStraight25Enabled{.byte = 1, .firstBit = 0};             // "D25ON"
inline constexpr Field kIata25Enabled{.byte = 0, .firstBit = 4};                 // "A5ON"
inline constexpr Field kMatrix25Enabled{.byte = 0, .firstBit = 5};               // "M5ON"
inline constexpr Field kMatrix25Check{.byte = 5, .firstBit = 7};                 // "M5CD"
inline constexpr Field kMatrix25SendCheck{.byte = 78, .firstBit = 2};            // "M5TC"

// Code 11.
inline constexpr Field kCode11Enabled{.byte = 0, .firstBit = 3};                  // "11ON"
inline constexpr Field kCode11CheckCount{.byte = 80, .firstBit = 4, .width = 2};  // "11CK"
inline constexpr Field kCode11CheckCountHighBit{.byte = 80, .firstBit = 5};
inline constexpr Field kCode11SendCheck{.byte = 77, .firstBit = 3};  // "11TS"
inline constexpr Field kCode11MinLength = WholeByte(546);            // "11MIN"
inline constexpr Field kCode11MaxLength = WholeByte(547);            // "11MAX"

// Telepen.
inline constexpr Field kTelepenEnabled{.byte = 0, .firstBit = 7};          // "TPON"
inline constexpr Field kTelepenOriginalOutput{.byte = 78, .firstBit = 4};  // "TPOU"

// MSI.
inline constexpr Field kMsiEnabled{.byte = 2, .firstBit = 2};                // "MPON"
inline constexpr Field kMsiCheckMode{.byte = 7, .firstBit = 4, .width = 2};  // "MPCK"
inline constexpr Field kMsiSendCheck{.byte = 77, .firstBit = 1};             // "MPTC"
inline constexpr Field kMsiMinLength = WholeByte(554);                       // "MPMIN"
inline constexpr Field kMsiMaxLength = WholeByte(555);                       // "MPMAX"

// GS1 DataBar.
inline constexpr Field kDataBarOmniEnabled{.byte = 4, .firstBit = 3};          // "RSSON"
inline constexpr Field kDataBarLimitedEnabled{.byte = 4, .firstBit = 4};       // "RSSLON"
inline constexpr Field kDataBarExpandedEnabled{.byte = 4, .firstBit = 5};      // "RSSEON"
inline constexpr Field kDataBarAsUpcEan{.byte = 76, .firstBit = 7};            // "RSS2UE"
inline constexpr Field kDataBarLimitedStripCheck{.byte = 149, .firstBit = 3};  // "RSSLCD"
inline constexpr Field kDataBarOmniStripCheck{.byte = 149, .firstBit = 0};     // "RSSCD"
inline constexpr Field kDataBarOmniStripAi{.byte = 149, .firstBit = 1};
inline constexpr Field kDataBarLimitedStripAi{.byte = 149, .firstBit = 4};
inline constexpr Field kDataBarMinLength = WholeByte(556);  // "RSSMIN"
inline constexpr Field kDataBarMaxLength = WholeByte(557);  // "RSSMAX"

}  // namespace kestro
