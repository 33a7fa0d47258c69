// The handlers of the library's own setting groups, for the registry's tables.
#pragma once

#include "decoders/qvo/protocol/protocol.h"

namespace kestro::qvo {

// Group ids of the library's own groups and of the groups it reads.
namespace group_id {
inline constexpr uint8_t kCode128 = 'C';
inline constexpr uint8_t kEventOptions = 's';
inline constexpr uint8_t kCommandOptions = 't';
inline constexpr uint8_t kPostalOptions = '7';
inline constexpr uint8_t kScripts = 0x7C;
inline constexpr uint8_t kEditing = 'e';
inline constexpr uint8_t kLibrary = 0x40;  // system commands, capture action, decoder control, library status
inline constexpr uint8_t kBypass = '0';
inline constexpr uint8_t kVersion = '0';
inline constexpr uint8_t kActions = ' ';
inline constexpr uint8_t kCounters = ' ';
inline constexpr uint8_t kProfiles = 'P';
inline constexpr uint8_t kQrCode = 'U';
inline constexpr uint8_t kRereadTiming = 'q';
}  // namespace group_id

// Event options, bits of the first store byte of group 's'.
namespace event_option {
inline constexpr uint8_t kListChanges = 1 << 0;
inline constexpr uint8_t kListEnds = 1 << 1;
inline constexpr uint8_t kEcho = 1 << 2;
inline constexpr uint8_t kListingPass = 1 << 3;
inline constexpr uint8_t kAppendNotices = 1 << 4;
}  // namespace event_option
uint8_t EventOptions(const QvoProtocol& protocol);

// Group 't'.
bool QvoCommandSymbolsOff(const QvoProtocol& protocol);
bool QvoAutoSaveOff(const QvoProtocol& protocol);
uint8_t QvoCommandSymbolAcceptance(const QvoProtocol& protocol);

void QvoEventOptionsDefaults(QvoProtocol& protocol, const QvoSettingGroupRow& row);
void QvoPostalOptionsDefaults(QvoProtocol& protocol, const QvoSettingGroupRow& row);
void QvoCommandOptionsHandler(QvoProtocol& protocol, QvoParamRequest& request);

void QvoSystemCommandHandler(QvoProtocol& protocol, QvoParamRequest& request);
void QvoCaptureActionHandler(QvoProtocol& protocol, QvoParamRequest& request);
void QvoBypassCommandHandler(QvoProtocol& protocol, QvoParamRequest& request);
void QvoActionCommandHandler(QvoProtocol& protocol, QvoParamRequest& request);
void QvoProfileCommandHandler(QvoProtocol& protocol, QvoParamRequest& request);
void QvoDecoderControlHandler(QvoProtocol& protocol, QvoParamRequest& request);

void QvoCounterStatusHandler(QvoProtocol& protocol, QvoParamRequest& request);
void QvoVersionStatusHandler(QvoProtocol& protocol, QvoParamRequest& request);
void QvoLibraryStatusHandler(QvoProtocol& protocol, QvoParamRequest& request);
void QvoProfileStatusHandler(QvoProtocol& protocol, QvoParamRequest& request);

void QvoActionFlagsClear(QvoProtocol& protocol);

// Group 'Y', result collection and the code filter: where its fields lie.
namespace multi_code_store {
inline constexpr uint8_t kGroup = 'Y';
inline constexpr uint32_t kMode = 0;  // 0 off, 1 collect, 2 filter
inline constexpr uint32_t kSlotCount = 1;
inline constexpr uint32_t kDeliverIncomplete = 2;
inline constexpr uint32_t kReportProgress = 3;
inline constexpr uint32_t kPlacement = 4;
inline constexpr uint32_t kCompleteIdentifier = 5;
inline constexpr uint32_t kIncompleteIdentifier = 6;
inline constexpr uint32_t kSlotSymbologies = 8;  // eight u16
inline constexpr uint32_t kSlotLengths = 24;     // eight u16
inline constexpr uint32_t kTimeout = 40;         // u16 ms
inline constexpr uint32_t kPatterns = 42;        // eight packed strings
inline constexpr uint32_t kPatternSize = 28;     // 26 bytes
inline constexpr uint8_t kPatternCapacity = 26;
inline constexpr uint32_t kCompleteExtra = 266;  // three packed strings of 4 bytes
inline constexpr uint32_t kIncompleteExtra = 272;
inline constexpr uint32_t kSeparator = 278;
inline constexpr uint32_t kShortStringSize = 6;
inline constexpr uint32_t kProtection = 284;
inline constexpr uint32_t kSize = 290;
}  // namespace multi_code_store
// Writes of the codes that shape the slots empty them, through the protocol's hook.
void QvoMultiCodeHandler(QvoProtocol& protocol, QvoParamRequest& request);
// Group 'v': four capture rules, then the mark byte (non-zero: capture images carry the mark), then the protection
// words. Numbers are little-endian; the pattern and the parameter string are packed strings.
namespace capture_rule_store {
inline constexpr uint8_t kGroup = 'v';
inline constexpr uint32_t kRuleCount = 4;
inline constexpr uint32_t kRuleBytes = 106;
inline constexpr uint32_t kMarkByte = kRuleCount * kRuleBytes;
// Offsets inside a rule.
inline constexpr uint16_t kMode = 0;
inline constexpr uint16_t kSymbology = 1;
inline constexpr uint16_t kLength = 2;
inline constexpr uint16_t kPattern = 4;
inline constexpr uint16_t kPatternBytes = 28;  // length word and 26 characters
inline constexpr uint16_t kPreCheck = 32;
inline constexpr uint16_t kMinimumSize = 33;  // percent of the full image
inline constexpr uint16_t kOffsetX = 34;
inline constexpr uint16_t kOffsetY = 36;
inline constexpr uint16_t kWidth = 38;
inline constexpr uint16_t kHeight = 40;
inline constexpr uint16_t kUnit = 42;
inline constexpr uint16_t kSymbolHeight = 44;
inline constexpr uint16_t kScaleMode = 46;
inline constexpr uint16_t kBinarize = 47;
inline constexpr uint16_t kFileFormat = 48;
inline constexpr uint16_t kQuality = 49;
inline constexpr uint16_t kStretch = 50;
inline constexpr uint16_t kSharpen = 51;
inline constexpr uint16_t kSmoothing = 52;  // tenths of sigma
inline constexpr uint16_t kSnapping = 53;
inline constexpr uint16_t kParameters = 54;
inline constexpr uint16_t kParameterBytes = 52;  // length word and 50 bytes
static_assert(kParameters + kParameterBytes == kRuleBytes);
// The parameter code of a rule's image-processing string; codes + rule index.
inline constexpr uint8_t kParametersCode = 0xC4;
}  // namespace capture_rule_store

// The capture rules' handler validates a new image-processing string before it stores it; defined with the capture.
void QvoCaptureRulesHandler(QvoProtocol& protocol, QvoParamRequest& request);
void QvoCaptureRulesDefaults(QvoProtocol& protocol, const QvoSettingGroupRow& row);
// Rule `index` (0..3; others do nothing) back to the defaults.
void QvoCaptureRuleReset(QvoProtocol& protocol, uint32_t index);

}  // namespace kestro::qvo
