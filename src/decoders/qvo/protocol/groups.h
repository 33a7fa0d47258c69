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

}  // namespace kestro::qvo
