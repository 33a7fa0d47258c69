#include "decoders/qvo/protocol/persistence.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "decoders/qvo/capture/diagnostics.h"
#include "decoders/qvo/protocol/groups.h"

namespace kestro::qvo {

namespace {

using namespace param_status;
namespace flag = request_flag;

constexpr std::string_view kVersionKey = "Version";
constexpr std::string_view kChecksumKey = "Checksum";
constexpr std::string_view kItemPrefix = "pd.";
constexpr uint32_t kVersionCapacity = 40;
constexpr uint32_t kRevisionCapacity = 29;
constexpr int kSaveFailed = 3;

std::string RowKey(ParamTable table, uint32_t index, const QvoSettingGroupRow& row) {
  char key[300];
  if (row.names) {
    std::snprintf(key, sizeof key, "%u.%02X%s%s", unsigned(table), unsigned(row.groupId & 0xFF),
                  row.names->name.empty() ? "" : " ", row.names->name.c_str());
  } else {
    std::snprintf(key, sizeof key, "%u.%02u.%02X", unsigned(table), unsigned(index), unsigned(row.groupId & 0xFF));
  }
  return key;
}

std::string RevisionKey(ParamTable table, const QvoSettingGroupRow& row) {
  char key[300];
  std::snprintf(key, sizeof key, "%u.%02X %s.rev", unsigned(table), unsigned(row.groupId & 0xFF),
                row.names->name.c_str());
  return key;
}

template <typename Visit>
int ForEachRow(QvoProtocol& protocol, Visit visit) {
  for (const ParamTable table : {ParamTable::Setup, ParamTable::Command, ParamTable::Status}) {
    for (uint32_t i = 0; i < QvoTableRowCount(protocol, table); ++i) {
      const QvoSettingGroupRow* row = QvoTableRow(protocol, table, i);
      if (!row) return 2;
      if (const int error = visit(table, i, *row); error != 0) return error;
    }
  }
  return 0;
}

int WriteStores(QvoProtocol& protocol, QvoStoreTransaction& transaction) {
  const std::string& identity = protocol.identity;
  Bytes version(identity.begin(), identity.end());
  version.push_back(0);
  if (protocol.store.WriteComment(transaction, kVersionKey, version, identity) != 0) return 1;
  const uint32_t checksum = QvoSettingsChecksum(protocol);
  const uint8_t checksumBytes[4] = {uint8_t(checksum), uint8_t(checksum >> 8), uint8_t(checksum >> 16),
                                    uint8_t(checksum >> 24)};
  if (protocol.store.Write(transaction, kChecksumKey, checksumBytes) != 0) return 1;
  return ForEachRow(protocol, [&](ParamTable table, uint32_t index, const QvoSettingGroupRow& row) {
    if (row.storeSize == 0) return 3;
    if (row.names) {
      const std::string& revision = row.names->revision;
      if (protocol.store.WriteComment(transaction, RevisionKey(table, row), AsBytes(revision), revision) != 0) return 1;
    }
    const std::string key = RowKey(table, index, row);
    if (protocol.store.Write(transaction, key, StoreOf(protocol, row)) == 0) return 0;
    LogPrintf(log_level::kError, "RegSetValueEx error: %d (%s, %0X)", 1, key.c_str(), unsigned(row.groupId & 0xFF));
    return 1;
  });
}

// A store loaded from a file holds whatever the file said: every field must still pass its own group's rules.
bool StoresWithinRules(QvoProtocol& protocol) {
  return ForEachRow(protocol, [&](ParamTable table, uint32_t, const QvoSettingGroupRow& row) {
           if (!row.layout) return 0;
           const auto store = StoreOf(protocol, row);
           for (const GroupField& field : row.layout->fields) {
             if (field.shape == FieldShape::Zero) continue;
             if (field.shape == FieldShape::PackedString) {
               if (LoadLe16(store, field.offset) > QvoPackedString(store.subspan(field.offset, field.width)).Capacity())
                 return 1;
               continue;
             }
             std::array<uint8_t, 2> value{};
             QvoParamRequest read{.table = table,
                                  .group = uint8_t(row.groupId),
                                  .code = field.code,
                                  .value = value.data(),
                                  .valueSize = FixedValueSize(field.code)};
             read.row = &row;
             AccessField(protocol, read, field);
             QvoParamRequest check = read;
             check.status = kOk;
             check.flags = flag::kValidate;
             const bool bypass = protocol.bypass;
             protocol.bypass = true;
             QvoParamCheck(protocol, {ProtectionOf(protocol, row), row.layout->rules}, check);
             protocol.bypass = bypass;
             if (read.status != kOk || check.status != kOk) return 1;
           }
           return 0;
         }) == 0;
}

int ReadStores(QvoProtocol& protocol, QvoStoreTransaction& transaction) {
  const auto version = protocol.store.Read(transaction, kVersionKey, kVersionCapacity);
  if (!version) return 1;
  const std::string_view stored = UpToNul(*version);
  if (stored.empty() || stored != protocol.identity) return 1;
  const int error = ForEachRow(protocol, [&](ParamTable table, uint32_t index, const QvoSettingGroupRow& row) {
    if (row.names) {
      const auto revision = protocol.store.Read(transaction, RevisionKey(table, row), kRevisionCapacity);
      if (!revision || UpToNul(*revision) != row.names->revision) return 1;
    }
    const auto bytes = protocol.store.Read(transaction, RowKey(table, index, row), row.storeSize);
    if (!bytes || bytes->size() != row.storeSize) return 1;
    const auto store = StoreOf(protocol, row);
    std::copy(bytes->begin(), bytes->end(), store.begin());
    return 0;
  });
  if (error != 0) return error;
  const auto checksum = protocol.store.Read(transaction, kChecksumKey, 4);
  if (!checksum || checksum->size() != 4) return 1;
  const uint32_t stored32 = uint32_t(uint8_t((*checksum)[0])) | uint32_t(uint8_t((*checksum)[1])) << 8 |
                            uint32_t(uint8_t((*checksum)[2])) << 16 | uint32_t(uint8_t((*checksum)[3])) << 24;
  if (stored32 != QvoSettingsChecksum(protocol)) return 1;
  return StoresWithinRules(protocol) ? 0 : 1;
}

}  // namespace

int SaveConfigToNvm(QvoProtocol& protocol) {
  auto transaction = protocol.store.Begin(StoreMode::Update);
  int error = transaction ? WriteStores(protocol, *transaction) : 1;
  // What was written before an error is kept.
  if (transaction && protocol.store.End(*transaction) != 0 && error == 0) error = 1;
  if (error == 0) return 0;
  LogPrintf(log_level::kError, "SaveConfigToNvm error: %d\r\n", error);
  return kSaveFailed;
}

int ReadConfigFromNvm(QvoProtocol& protocol) {
  auto transaction = protocol.store.Begin(StoreMode::Read);
  const int error = transaction ? ReadStores(protocol, *transaction) : 1;
  if (transaction) protocol.store.End(*transaction);
  if (error == 0) return 0;
  LogPrintf(log_level::kError, "ReadConfigFromNvm error: %d\r\n", error);
  return kSaveFailed;
}

bool ItemNameAllowed(std::string_view name) {
  if (name.empty() || name.size() > kLongestItemName) return false;
  for (const char c : name)
    if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F || c == '=') return false;
  if (name.find(" ;") != std::string_view::npos) return false;
  const char last = name.back();
  return last != ' ';
}

uint32_t QvoPdRead(QvoProtocol& protocol, std::string_view name, std::span<uint8_t> buffer) {
  if (name.empty() || name.size() > kLongestItemName) return 0;
  auto transaction = protocol.store.Begin(StoreMode::Read);
  if (!transaction) return 0;
  const auto bytes = protocol.store.Read(*transaction, std::string(kItemPrefix) + std::string(name),
                                         uint32_t(std::min<size_t>(buffer.size(), 0xFFFFFFFF)));
  protocol.store.End(*transaction);
  if (!bytes) return 0;
  std::copy(bytes->begin(), bytes->end(), buffer.begin());
  return uint32_t(bytes->size());
}

int QvoPdWrite(QvoProtocol& protocol, std::string_view name, ByteView data) {
  if (!ItemNameAllowed(name)) return 1;
  auto transaction = protocol.store.Begin(StoreMode::Update);
  if (!transaction) return 1;
  const int written = protocol.store.Write(*transaction, std::string(kItemPrefix) + std::string(name), data);
  const int ended = protocol.store.End(*transaction);
  return written != 0 || ended != 0 ? 1 : 0;
}

void QvoPdReset(QvoProtocol& protocol) {
  protocol.selectedNameA.clear();
  protocol.selectedNameB.clear();
}

uint32_t QvoTextLength(ByteView text, uint32_t max) {
  for (uint32_t i = 0; i < max && i < text.size(); ++i)
    if (text[i] == 0) return i;
  return 0;
}

namespace {

constexpr uint8_t kSelectRead = 0xC2, kSelectOther = 0xC4, kStoreItem = 0xC1;
constexpr uint8_t kReadItem = 0xC2, kReleaseOther = 0xC3;
constexpr uint8_t kWriteFailed = 0xC0;  // handler-specific: the store did not take the item

// A name given as data: at most 99 bytes, its first NUL its last byte.
std::optional<std::string> NameData(const QvoParamRequest& request) {
  const ByteView data(request.data, request.dataLength);
  if (data.empty() || data.size() > kLongestItemName || !request.data) return std::nullopt;
  const auto nul = std::find(data.begin(), data.end(), 0);
  if (nul != data.end() - 1) return std::nullopt;
  return std::string(AsText(data.first(data.size() - 1)));
}

uint8_t StoreItem(QvoProtocol& protocol, const QvoParamRequest& request) {
  const ByteView data(request.data, request.dataLength);
  if (!request.data) return kOutOfRange;
  const auto nul = std::find(data.begin(), data.end(), 0);
  const size_t nameLength = size_t(nul - data.begin());
  if (nul == data.end() || nameLength == 0 || data.size() - nameLength < 3) return kOutOfRange;
  const size_t length = size_t(data[nameLength + 1]) << 8 | data[nameLength + 2];
  if (nameLength + 3 + length != data.size()) return kOutOfRange;
  const std::string_view name = AsText(data.first(nameLength));
  if (!ItemNameAllowed(name)) return kOutOfRange;
  return QvoPdWrite(protocol, name, data.subspan(nameLength + 3)) == 0 ? kOk : kWriteFailed;
}

}  // namespace

void QvoProfileCommandHandler(QvoProtocol& protocol, QvoParamRequest& request) {
  if (CheckRequest(protocol, request) || !request.Executes()) return;
  switch (request.code) {
    case kSelectRead:
    case kSelectOther: {
      const auto name = NameData(request);
      if (!name) {
        request.status = kOutOfRange;
        return;
      }
      (request.code == kSelectRead ? protocol.selectedNameA : protocol.selectedNameB) = *name;
      return;
    }
    case kStoreItem:
      request.status = StoreItem(protocol, request);
      protocol.selectedNameA.clear();
      return;
    default:
      request.status = kUnknownCode;
  }
}

void QvoProfileStatusHandler(QvoProtocol& protocol, QvoParamRequest& request) {
  if (CheckRequest(protocol, request)) return;
  switch (request.code) {
    case kReadItem:
      request.dataLength =
          request.data
              ? uint16_t(QvoPdRead(protocol, protocol.selectedNameA, std::span(request.data, request.dataCapacity)))
              : 0;
      protocol.selectedNameA.clear();
      return;
    case kReleaseOther:
      request.dataLength = 0;
      protocol.selectedNameB.clear();
      return;
    default:
      request.status = kUnknownCode;
  }
}

}  // namespace kestro::qvo
