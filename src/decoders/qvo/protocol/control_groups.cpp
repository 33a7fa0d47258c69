// The library's own small groups: event options, postal options, command symbols, the system and decoder-control
// commands, the action flags and the status queries.
#include <array>
#include <cstdio>

#include "decoders/qvo/protocol/command_list.h"
#include "decoders/qvo/protocol/control.h"
#include "decoders/qvo/protocol/editing.h"
#include "decoders/qvo/protocol/groups.h"

namespace kestro::qvo {

namespace {

using namespace param_status;
namespace flag = request_flag;

constexpr uint8_t kEventDefaults = event_option::kListChanges | event_option::kListEnds | event_option::kEcho;
constexpr uint8_t kEventOptionBits = 0x1F;
constexpr uint8_t kPostalFillCharacter = '*';
constexpr std::string_view kPostalDefaultText = "P7";

// Group 't', by store byte.
constexpr uint32_t kAcceptanceByte = 0, kSymbolsOffByte = 1, kAutoSaveOffByte = 2;
constexpr uint8_t kAutoSaveCode = 0x42;

uint8_t SetupByte(const QvoProtocol& protocol, uint8_t group, uint32_t at) {
  const auto store = SetupStore(protocol, group);
  return at < store.size() ? store[at] : 0;
}

}  // namespace

uint8_t EventOptions(const QvoProtocol& protocol) { return SetupByte(protocol, group_id::kEventOptions, 0); }
bool QvoCommandSymbolsOff(const QvoProtocol& protocol) {
  return SetupByte(protocol, group_id::kCommandOptions, kSymbolsOffByte) != 0;
}
bool QvoAutoSaveOff(const QvoProtocol& protocol) {
  return SetupByte(protocol, group_id::kCommandOptions, kAutoSaveOffByte) != 0;
}
uint8_t QvoCommandSymbolAcceptance(const QvoProtocol& protocol) {
  return SetupByte(protocol, group_id::kCommandOptions, kAcceptanceByte);
}

void QvoEventOptionsDefaults(QvoProtocol& protocol, const QvoSettingGroupRow& row) {
  const auto store = StoreOf(protocol, row);
  store[0] = uint8_t((store[0] & ~kEventOptionBits) | kEventDefaults);
  ProtectionWords words = ProtectionOf(protocol, row);
  for (uint32_t w = 0; w < words.Count(); ++w) words.Set(w, 0);
}

void QvoPostalOptionsDefaults(QvoProtocol& protocol, const QvoSettingGroupRow& row) {
  TableGroupDefaults(protocol, row);
  const auto store = StoreOf(protocol, row);
  StoreLe16(store, 0, uint16_t(kPostalFillCharacter << 1));
  QvoPackedString(store.subspan(2, 6)).Assign(AsBytes(kPostalDefaultText));
}

void QvoCommandOptionsHandler(QvoProtocol& protocol, QvoParamRequest& request) {
  TableGroupHandler(protocol, request);
  if (request.status == kOk && request.Writes() && request.code == kAutoSaveCode) protocol.dirty = 1;
}

void QvoActionFlagsClear(QvoProtocol& protocol) { protocol.actions.bytes.fill(0); }

namespace {

struct SettingCode {
  uint8_t group;
  uint8_t code;
};

// Every symbology's enable setting, which "all symbologies off" clears.
constexpr auto kSymbologyEnables = std::to_array<SettingCode>({
    {0x40, 0x40}, {'B', 0x40}, {'C', 0x40}, {'C', 0x42}, {'C', 0x41}, {'D', 0x40}, {'E', 0x40}, {'H', 0x40},
    {'J', 0x40},  {'A', 0x40}, {'F', 0x40}, {'G', 0x40}, {'I', 0x40}, {'K', 0x40}, {'K', 0x41}, {'K', 0x42},
    {'K', 0x43},  {'L', 0x40}, {'L', 0x42}, {'O', 0x40}, {'O', 0x41}, {'O', 0x42}, {'V', 0x40}, {'V', 0x41},
    {'N', 0x40},  {'M', 0x40}, {'M', 0x41}, {'R', 0x40}, {'T', 0x40}, {'U', 0x40}, {'U', 0x44}, {'0', 0x40},
    {'1', 0x40},  {'2', 0x40}, {'4', 0x40}, {'3', 0x40}, {'7', 0x40}, {'5', 0x40}, {'6', 0x40}, {'9', 0x40},
    {'S', 0x40},  {'Y', 0x40}, {':', 0x40}, {'Z', 0x40},
});
static_assert(kSymbologyEnables.size() == 44);

// Check-character transmission of Code 39, Code 128, Interleaved 2 of 5 and EAN/UPC.
constexpr auto kCheckTransmission = std::to_array<SettingCode>({{'B', 0x47}, {'C', 0x47}, {'D', 0x47}, {'K', 0x4D}});

constexpr uint8_t kRestartScripts = 0x01, kAllSymbologiesOff = 0x03, kCheckTransmissionOff = 0x05;
constexpr uint8_t kPartlyFailed = 2;

void ClearSettings(QvoProtocol& protocol, std::span<const SettingCode> settings, QvoParamRequest& command) {
  for (const SettingCode& setting : settings) {
    if (QvoGetProtection(protocol, ParamTable::Setup, setting.group, setting.code) != 0) continue;
    uint8_t zero = 0;
    QvoParamRequest write{.table = ParamTable::Setup,
                          .group = setting.group,
                          .code = setting.code,
                          .value = &zero,
                          .valueSize = 1,
                          .flags = flag::kValidate | flag::kWrite};
    QvoDispatch(protocol, write);
    if (write.status != kOk && write.status != kNoGroup && write.status != kUnknownCode) command.status = kPartlyFailed;
  }
  if (command.status == kOk) MarkDirtyUnlessAutoSaveOff(protocol);
}

}  // namespace

void QvoSystemCommandHandler(QvoProtocol& protocol, QvoParamRequest& request) {
  if (CheckRequest(protocol, request) || !request.Executes()) return;
  switch (request.code) {
    case kRestartScripts:
      if (protocol.hooks.restartScripts) protocol.hooks.restartScripts();
      PlatformScriptsRestart();
      return;
    case kAllSymbologiesOff:
      ClearSettings(protocol, kSymbologyEnables, request);
      return;
    case kCheckTransmissionOff:
      ClearSettings(protocol, kCheckTransmission, request);
      return;
    default:
      request.status = kUnknownCode;
  }
}

void QvoCaptureActionHandler(QvoProtocol& protocol, QvoParamRequest& request) {
  if (CheckRequest(protocol, request) || !request.Executes()) return;
  const int rule = request.ValueByte();
  if (rule < 0) {
    request.status = kOutOfRange;
    return;
  }
  if (protocol.hooks.resetCaptureRule) {
    protocol.hooks.resetCaptureRule(uint8_t(rule));
  } else {
    QvoCaptureRuleReset(protocol, uint32_t(rule));
  }
  MarkDirtyUnlessAutoSaveOff(protocol);
}

void QvoBypassCommandHandler(QvoProtocol& protocol, QvoParamRequest& request) {
  constexpr uint8_t kBypassCode = 0x46;
  if (CheckRequest(protocol, request) || !request.Executes()) return;
  if (request.code != kBypassCode || request.ValueByte() < 0) {
    request.status = kUnknownCode;
    return;
  }
  protocol.bypass = request.ValueByte() != 0;
}

void QvoActionCommandHandler(QvoProtocol& protocol, QvoParamRequest& request) {
  constexpr uint8_t kRereadStatistics = 0x41, kUnread = 0x42, kDumpWithResult = 0x43, kDumpWithoutResult = 0x45,
                    kTimingReport = 0x7F;
  if (CheckRequest(protocol, request) || !request.Executes()) return;
  const int value = request.ValueByte();
  if (value < 0) {
    request.status = kOutOfRange;
    return;
  }
  auto& flags = protocol.actions.bytes;
  switch (request.code) {
    case kRereadStatistics:
      if (protocol.hooks.rereadStatistics) protocol.hooks.rereadStatistics(uint8_t(value));
      return;
    case kUnread:
      flags[ActionFlags::kUnread] = uint8_t(value);
      return;
    case kDumpWithResult:
      flags[ActionFlags::kDumpWithResult] = uint8_t(value);
      return;
    case kDumpWithoutResult:
      flags[ActionFlags::kDumpWithoutResult] = uint8_t(value);
      return;
    case kTimingReport:
      flags[ActionFlags::kTimingReport] = uint8_t(value);
      return;
    default:
      request.status = kUnknownCode;
  }
}

void QvoDecoderControlHandler(QvoProtocol& protocol, QvoParamRequest& request) {
  constexpr uint8_t kRestoreDefaults = 0x02, kResetAllUnprotected = 0x06, kProtectAll = 0x40, kResetGroup = 0x41;
  if (CheckRequest(protocol, request) || !request.Executes()) return;
  const bool bypass = protocol.bypass;
  switch (request.code) {
    case kRestoreDefaults:
      protocol.bypass = true;
      QvoRestoreDefaults(protocol, true);
      protocol.bypass = bypass;
      break;
    case kResetAllUnprotected:
      protocol.bypass = true;
      QvoResetUnprotected(protocol, 0);
      protocol.bypass = bypass;
      break;
    case kProtectAll:
    case kResetGroup:
      if (request.ValueByte() < 0) {
        request.status = kOutOfRange;
        return;
      }
      if (request.code == kProtectAll) {
        QvoSetAllProtection(protocol, request.ValueByte() != 0);
      } else {
        QvoResetUnprotected(protocol, uint8_t(request.ValueByte()));
      }
      break;
    default:
      request.status = kUnknownCode;
      return;
  }
  MarkDirtyUnlessAutoSaveOff(protocol);
}

namespace {

void AnswerText(QvoParamRequest& request, std::string_view text) {
  if (text.empty()) {
    request.status = kReplyFull;
    return;
  }
  request.PutData(AsBytes(text));
}

void AnswerFrom(QvoParamRequest& request, const std::function<uint32_t(std::span<uint8_t>)>& source) {
  const uint32_t written = source && request.data ? source(std::span(request.data, request.dataCapacity)) : 0;
  if (written == 0) {
    request.status = kReplyFull;
    return;
  }
  request.dataLength = uint16_t(written);
}

}  // namespace

void QvoCounterStatusHandler(QvoProtocol& protocol, QvoParamRequest& request) {
  constexpr uint8_t kCounterFormat = 0x80, kDecodeStatus = 0xC0, kFixedInfoCode = 0xC1, kScanCentre = 0xC2;
  constexpr uint16_t kCounterFormatValue = 0x0101;  // two counters of one byte each
  constexpr uint8_t kFixedInfo[] = {5, 16, 4, 0};
  if (CheckRequest(protocol, request)) return;
  switch (request.code) {
    case kCounterFormat:
      if (!request.PutWord(kCounterFormatValue)) request.status = kReplyFull;
      return;
    case kDecodeStatus:
      AnswerFrom(request, protocol.hooks.takeDecodeStatus);
      return;
    case kFixedInfoCode:
      request.PutData(kFixedInfo);
      return;
    case kScanCentre:
      AnswerFrom(request, protocol.hooks.scanCentreBytes);
      return;
    default:
      request.status = kUnknownCode;
  }
}

void QvoVersionStatusHandler(QvoProtocol& protocol, QvoParamRequest& request) {
  constexpr uint8_t kModel = 0xC0, kModelSecond = 0xC1, kIdentity = 0xC2, kAddedRows = 0xC4, kInterpreter = 0xCA;
  if (CheckRequest(protocol, request)) return;
  const auto text = [](const std::function<std::string()>& source) { return source ? source() : std::string(); };
  switch (request.code) {
    case kModel:
      AnswerText(request, text(protocol.hooks.modelText) + " " + protocol.identity);
      return;
    case kModelSecond:
      AnswerText(request, text(protocol.hooks.modelSecondText));
      return;
    case kIdentity:
      AnswerText(request, protocol.identity);
      return;
    case kAddedRows: {
      const uint32_t length =
          request.data ? QvoListDynamicNames(protocol, std::span(request.data, request.dataCapacity)) : 0;
      if (length == 0) request.status = kReplyFull;
      request.dataLength = uint16_t(length);
      return;
    }
    case kInterpreter: {
      const uint32_t length = request.data ? PlatformVersionText(std::span(request.data, request.dataCapacity)) : 0;
      if (length == 0) request.status = kReplyFull;
      request.dataLength = uint16_t(length);
      return;
    }
    default:
      request.status = kUnknownCode;
  }
}

void QvoLibraryStatusHandler(QvoProtocol& protocol, QvoParamRequest& request) {
  constexpr uint8_t kStateCode = 0x40, kModeCode = 0x43, kChecksumCode = 0xC0;
  constexpr uint8_t kLibraryState = 7, kLibraryMode = 1;
  if (CheckRequest(protocol, request)) return;
  switch (request.code) {
    case kStateCode:
      if (!request.PutByte(kLibraryState)) request.status = kReplyFull;
      return;
    case kModeCode:
      if (!request.PutByte(kLibraryMode)) request.status = kReplyFull;
      return;
    case kChecksumCode: {
      uint8_t checksum[4];
      QvoPutU32Be(QvoSettingsChecksum(protocol), checksum);
      request.PutData(checksum);
      return;
    }
    default:
      request.status = kUnknownCode;
  }
}

std::string QvoVersionText() {
  constexpr int kMajor = 2, kMinor = 4, kPatch = 0, kBuild = 23;
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", kMajor, kMinor, kPatch, kBuild);
  return text;
}

std::string QvoIdentityText() { return "KV3Mcode " + QvoVersionText(); }

uint32_t QvoVersionText(std::span<uint8_t> buffer) {
  const std::string text = QvoVersionText();
  if (text.size() >= buffer.size()) return 0;
  std::copy(text.begin(), text.end(), buffer.begin());
  buffer[text.size()] = 0;
  return uint32_t(text.size());
}

uint32_t QvoIdentityText(std::span<uint8_t> buffer) {
  constexpr size_t kVersionRoom = 32;
  if (QvoVersionText().size() >= kVersionRoom) return 0;
  const std::string text = QvoIdentityText();
  if (text.size() >= buffer.size()) return 0;
  std::copy(text.begin(), text.end(), buffer.begin());
  buffer[text.size()] = 0;
  return uint32_t(text.size());
}

namespace {

constexpr PermissionEntry Denied(uint8_t group) { return {ParamTable::Setup, group, 0}; }

// The groups the basic model may not set, in the order the permission copy hands them out.
constexpr auto kBasicModel = std::to_array<PermissionEntry>({
    Denied(group_id::kScripts),
    Denied('T'),
    Denied('U'),
    Denied('S'),
    Denied('0'),
    Denied('1'),
    Denied('3'),
    Denied('4'),
    Denied('5'),
    Denied('6'),
    Denied('8'),
    Denied('R'),
    Denied('{'),
    Denied('v'),
    Denied('w'),
    Denied('j'),
    Denied('Y'),
    Denied('Z'),
});

// `table` with `group` denied as well, placed just after the entry of `after`.
template <size_t N>
constexpr std::array<PermissionEntry, N + 1> AlsoDenying(const std::array<PermissionEntry, N>& table, uint8_t after,
                                                         uint8_t group) {
  std::array<PermissionEntry, N + 1> out{};
  size_t to = 0;
  for (const PermissionEntry& entry : table) {
    out[to++] = entry;
    if (entry.group == after) out[to++] = Denied(group);
  }
  return out;
}

// The linear models deny what the basic one does, and group 'z' too.
constexpr auto kLinearModel = AlsoDenying(kBasicModel, 'R', 'z');
constexpr auto kLinearAreaModel =
    std::to_array<PermissionEntry>({Denied(group_id::kScripts), Denied('z'), Denied('w'), Denied('v'), Denied('j')});
constexpr auto kAreaModel = std::to_array<PermissionEntry>({Denied(group_id::kScripts), Denied('z')});
static_assert(kBasicModel.size() == 18 && kLinearModel.size() == 19 && kLinearModel[12].group == 'z');

std::span<const PermissionEntry> ModelTable(uint32_t modelId) {
  switch (modelId) {
    case 1:
      return kBasicModel;
    case 2:
    case 6:
    case 16:
    case 19:
      return kLinearAreaModel;
    case 3:
    case 4:
    case 5:
    case 8:
    case 9:
      return kLinearModel;
    case 7:
    case 10:
    case 11:
    case 15:
    case 18:
    case 20:
    case 21:
    case 22:
      return kAreaModel;
    default:
      return {};
  }
}

constexpr uint32_t kPermissionEntryBytes = 8;

}  // namespace

int QvoSelectModelPermissions(QvoProtocol& protocol, uint32_t modelId) {
  const auto table = ModelTable(modelId);
  if (table.empty()) return 1;
  QvoSetPermissionTable(protocol, table);
  return 0;
}

int QvoCopyModelPermissions(uint32_t modelId, std::span<uint8_t> buffer, uint32_t& size) {
  const auto table = ModelTable(modelId);
  size = 0;
  const uint64_t needed = uint64_t(table.size()) * kPermissionEntryBytes;
  if (table.empty()) return 0;
  if (needed >= buffer.size()) return 2;
  for (size_t i = 0; i < table.size(); ++i) {
    uint8_t* at = buffer.data() + i * kPermissionEntryBytes;
    const uint32_t number = uint32_t(table[i].table);
    for (int b = 0; b < 4; ++b) at[b] = uint8_t(number >> (8 * b));
    at[4] = table[i].group;
    at[5] = table[i].code;
    at[6] = at[7] = 0;
  }
  size = uint32_t(needed);
  return 0;
}

}  // namespace kestro::qvo
