// What is added to, removed from and rewritten in the data on its way to the host.
#pragma once

#include "settings/profile.h"

namespace kestro {

// Identifiers.
inline constexpr Field kAimIdentifier{.byte = 79, .firstBit = 5};               // "AIM"
inline constexpr Field kSanyoIdentifier{.byte = 79, .firstBit = 6};             // "SANYO"
inline constexpr Field kDataBarOmniIdentifier{.byte = 149, .firstBit = 2};      // "SI_RS4"
inline constexpr Field kDataBarLimitedIdentifier{.byte = 149, .firstBit = 5};   // "SI_RSL"
inline constexpr Field kDataBarExpandedIdentifier{.byte = 149, .firstBit = 6};  // "SI_RSE"

// Prefix and suffix.
inline constexpr Field kTerminatorCr{.byte = 166, .firstBit = 3};
inline constexpr Field kPrefix1 = WholeByte(490);                    // "PFIX1"
inline constexpr Field kPrefix2 = WholeByte(491);                    // "PFIX2"
inline constexpr Field kSuffix1 = WholeByte(492);                    // "SFIX1"
inline constexpr Field kSuffix2 = WholeByte(493);                    // "SFIX2"
inline constexpr Field kPrefix1Enabled{.byte = 510, .firstBit = 0};  // "AP1"
inline constexpr Field kPrefix2Enabled{.byte = 510, .firstBit = 1};  // "AP2"
inline constexpr Field kSuffix1Enabled{.byte = 510, .firstBit = 2};  // "AS1"
inline constexpr Field kSuffix2Enabled{.byte = 510, .firstBit = 3};  // "AS2"

// Edits of single characters.
inline constexpr Field kRemoveLeadingZeros{.byte = 80, .firstBit = 7};        // "RZ"
inline constexpr Field kRemoveCharacter1Enabled{.byte = 151, .firstBit = 1};  // "RM1E"
inline constexpr Field kRemoveCharacter2Enabled{.byte = 151, .firstBit = 2};  // "RM2E"
inline constexpr Field kPdf417SingleBackslashes{.byte = 151, .firstBit = 3};
inline constexpr Field kRemoveCharacter1 = WholeByte(152);       // "RM1P"
inline constexpr Field kRemoveCharacter2 = WholeByte(153);       // "RM2P"
inline constexpr Field kInvertCase{.byte = 167, .firstBit = 3};  // "TU"
inline constexpr Field kLowerCase{.byte = 167, .firstBit = 4};   // "LC"
inline constexpr Field kCollapseSpaces{.byte = 190, .firstBit = 7};
inline constexpr Field kUpperCase{.byte = 264, .firstBit = 5};  // "UC"
inline constexpr Field kReplaceFrom1 = WholeByte(386);          // "RPS1"
inline constexpr Field kReplaceTo1 = WholeByte(387);            // "RPD1"
inline constexpr Field kReplaceFrom2 = WholeByte(401);          // "RPS2"
inline constexpr Field kReplaceTo2 = WholeByte(402);            // "RPD2"
inline constexpr Field kInsertPositionHigh = WholeByte(460);    // "PH"
inline constexpr Field kInsertPositionLow = WholeByte(461);
inline constexpr Field kInsertCharacter = WholeByte(462);
inline constexpr Field kOutputWindowStart = WholeByte(523);       // "CUT"
inline constexpr Field kOutputWindowEnd = WholeByte(524);         // "CUT"
inline constexpr Field kRemoveTrailingCount = WholeByte(575);     // "RT"
inline constexpr Field kRemoveLeadingCount = WholeByte(576);      // "RL"
inline constexpr Field kInterleaved25KeepCount = WholeByte(577);  // "IH": one more than the digits kept
// "PH": eight rules of three bytes; overlaps kProductName
inline constexpr ByteRange kInsertionRules{.first = 630, .count = 24};

// GS1 layouts, of which the commands leave one on at a time.
inline constexpr Field kGs1Parenthesised{.byte = 475, .firstBit = 0};            // "UDI"
inline constexpr Field kUdiDeviceIdentifier{.byte = 476, .firstBit = 0};         // "UDI1"
inline constexpr Field kUdiLabelledFields{.byte = 476, .firstBit = 1};           // "UDI2"
inline constexpr Field kUdiDeviceIdentifierVariant{.byte = 476, .firstBit = 3};  // "UDI3"
inline constexpr Field kGs1GtinOnly{.byte = 476, .firstBit = 6};
inline constexpr Field kGs1ParenthesisedVariant{.byte = 477, .firstBit = 3};

// Rewrites and gates.
inline constexpr Field kJoinExtraData{.byte = 260, .firstBit = 1};
inline constexpr Field kDataMatrixHyphenToTab{.byte = 300, .firstBit = 0};  // "DMCOV", also "DMCR"
inline constexpr Field kDigitsOnly{.byte = 300, .firstBit = 1};  // "NUMALL": also keeps the light on after a read
inline constexpr Field kIdentityDocumentsUnchanged{.byte = 300, .firstBit = 2};  // "PASPT1"
inline constexpr Field kGsFormat{.byte = 476, .firstBit = 4, .width = 2};  // "GSFRT": the low bit spells GS as "#GS#"
inline constexpr Field kStoreInBarcodeLog{.byte = 512, .firstBit = 5};     // "BTSTO"
inline constexpr Field kQrFmpFormat{.byte = 516, .firstBit = 4};           // "QRFMT"
inline constexpr Field kInterleaved25AsEan13{.byte = 517, .firstBit = 1};  // "I5EAN"
inline constexpr Field kBankTypeableLine{.byte = 519, .firstBit = 0};      // "FEBRA"

// Control characters.
inline constexpr Field kGsSpelledOut{.byte = 476, .firstBit = 4};  // the low bit of kGsFormat
inline constexpr Field kLfAsCr{.byte = 477, .firstBit = 0};
inline constexpr Field kGsAndFinalCrAsNumbers{.byte = 477, .firstBit = 1};  // "#29" and "#13"
inline constexpr Field kGsAsNumberWithEndMark{.byte = 477, .firstBit = 2};  // "#29", and "#13" behind all data
inline constexpr Field kControlBytesAsNames{.byte = 479, .firstBit = 0};
inline constexpr Field kDollarMAsCr{.byte = 479, .firstBit = 3};

// Fields taken from labels.
inline constexpr Field kDataMatrixKeepEleven{.byte = 154, .firstBit = 7};
inline constexpr Field kPdf417LabelFields{.byte = 253, .firstBit = 0};

// Programmable formats. The table's four entries have their parts in three places, and overlap other settings.
inline constexpr ByteRange kFormatTable{.first = 81, .count = 68};
inline constexpr Field kRuleProgramEnabled{.byte = 244, .firstBit = 4};
inline constexpr Field kKeyNames{.byte = 247, .firstBit = 5};
inline constexpr ByteRange kFormatMatchPositions{.first = 296, .count = 4};
inline constexpr ByteRange kFormatMatchTexts{.first = 478, .count = 12};

}  // namespace kestro
