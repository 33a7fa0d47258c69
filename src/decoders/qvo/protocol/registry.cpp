#include "decoders/qvo/protocol/registry.h"

#include <algorithm>

#include "decoders/qvo/protocol/groups.h"
#include "decoders/qvo/protocol/persistence.h"

namespace kestro::qvo {

namespace {

using namespace param_status;
namespace flag = request_flag;

QvoRegistryTable& TableOf(QvoProtocol& protocol, ParamTable table) { return protocol.tables[uint32_t(table)]; }
const QvoRegistryTable& TableOf(const QvoProtocol& protocol, ParamTable table) {
  return protocol.tables[uint32_t(table)];
}

constexpr std::array kTables = {ParamTable::Setup, ParamTable::Command, ParamTable::Status};

template <typename Visit>
void ForEachRow(const QvoProtocol& protocol, Visit visit) {
  for (const ParamTable table : kTables)
    for (uint32_t i = 0; i < QvoTableRowCount(protocol, table); ++i) visit(table, i, *QvoTableRow(protocol, table, i));
}

const GroupField* FindField(const GroupSpec& layout, uint8_t code) {
  for (const GroupField& field : layout.fields)
    if (field.code == code) return &field;
  return nullptr;
}

uint32_t LoadBits(std::span<const uint8_t> store, const GroupField& field) {
  uint32_t word = 0;
  const uint32_t bytes = (field.firstBit + field.width + 7u) / 8;
  for (uint32_t i = 0; i < bytes; ++i) word |= uint32_t(store[field.offset + i]) << (8 * i);
  return (word >> field.firstBit) & ((1u << field.width) - 1);
}

void StoreBits(std::span<uint8_t> store, const GroupField& field, uint32_t value) {
  const uint32_t bytes = (field.firstBit + field.width + 7u) / 8;
  uint32_t word = 0;
  for (uint32_t i = 0; i < bytes; ++i) word |= uint32_t(store[field.offset + i]) << (8 * i);
  const uint32_t mask = ((1u << field.width) - 1) << field.firstBit;
  word = (word & ~mask) | ((value << field.firstBit) & mask);
  for (uint32_t i = 0; i < bytes; ++i) store[field.offset + i] = uint8_t(word >> (8 * i));
}

}  // namespace

QvoProtocol::QvoProtocol(std::filesystem::path fileRoot) : stores(StoreArenaSize()), store(std::move(fileRoot)) {
  tables[0].rows = SetupRows();
  tables[1].rows = CommandRows();
  tables[2].rows = StatusRows();
  for (auto& table : tables) table.staticCount = uint8_t(table.rows.size());
  save = [this] { return SaveConfigToNvm(*this); };
}

std::span<uint8_t> StoreOf(QvoProtocol& protocol, const QvoSettingGroupRow& row) {
  if (row.ownStore) return {row.ownStore, row.storeSize};
  return std::span(protocol.stores).subspan(row.storeAt, row.storeSize);
}

std::span<const uint8_t> StoreOf(const QvoProtocol& protocol, const QvoSettingGroupRow& row) {
  if (row.ownStore) return {row.ownStore, row.storeSize};
  return std::span(protocol.stores).subspan(row.storeAt, row.storeSize);
}

ProtectionWords ProtectionOf(QvoProtocol& protocol, const QvoSettingGroupRow& row) {
  return {StoreOf(protocol, row).subspan(row.protectionAt, 2u * row.protectionWords)};
}

std::span<uint8_t> SetupStore(QvoProtocol& protocol, uint8_t group) {
  const int index = QvoFindRow(protocol, ParamTable::Setup, 0, group);
  if (index < 0) return {};
  return StoreOf(protocol, *QvoTableRow(protocol, ParamTable::Setup, uint32_t(index)));
}

std::span<const uint8_t> SetupStore(const QvoProtocol& protocol, uint8_t group) {
  const int index = QvoFindRow(protocol, ParamTable::Setup, 0, group);
  if (index < 0) return {};
  return StoreOf(protocol, *QvoTableRow(protocol, ParamTable::Setup, uint32_t(index)));
}

bool CheckRequest(QvoProtocol& protocol, QvoParamRequest& request) {
  const QvoSettingGroupRow& row = *request.row;
  const QvoParamGroupDesc desc{ProtectionOf(protocol, row),
                               row.layout ? row.layout->rules : std::span<const QvoParamRule>{}};
  return QvoParamCheck(protocol, desc, request) || request.status != kOk;
}

void AccessField(QvoProtocol& protocol, QvoParamRequest& request, const GroupField& field) {
  std::span<uint8_t> store = StoreOf(protocol, *request.row);
  switch (field.shape) {
    case FieldShape::Bits:
      if (request.Writes()) {
        const int value = request.ValueByte();
        if (value < 0) {
          request.status = kOutOfRange;
          return;
        }
        StoreBits(store, field, uint32_t(value));
      } else if (!request.PutByte(uint8_t(LoadBits(store, field)))) {
        request.status = kReplyFull;
      }
      return;
    case FieldShape::Word:
      QvoParamWord(request, store, field.offset);
      return;
    case FieldShape::PackedString:
      QvoParamByteString(request, store.subspan(field.offset, field.width));
      return;
    case FieldShape::Zero:
      if (request.Writes()) return;
      if (ClassOf(request.code) == ValueClass::Word ? !request.PutWord(0) : !request.PutByte(0))
        request.status = kReplyFull;
      return;
  }
}

void TableGroupHandler(QvoProtocol& protocol, QvoParamRequest& request) {
  if (CheckRequest(protocol, request)) return;
  const GroupField* field = request.row->layout ? FindField(*request.row->layout, request.code) : nullptr;
  if (!field) {
    request.status = kUnknownCode;
    return;
  }
  AccessField(protocol, request, *field);
}

void TableGroupDefaults(QvoProtocol& protocol, const QvoSettingGroupRow& row) {
  std::span<uint8_t> store = StoreOf(protocol, row);
  std::fill(store.begin(), store.end(), 0);
  if (row.layout) std::copy(row.layout->defaults.begin(), row.layout->defaults.end(), store.begin());
}

void QvoProtocolReset(QvoProtocol& protocol) {
  protocol.dirty = 0;
  protocol.settingsChanged = 0;
  protocol.bypass = false;
  protocol.foreignHook = nullptr;
  protocol.permissions = {};
  protocol.commandLists.clear();
}

void RegisterParamTables(QvoProtocol& protocol) {
  protocol.save = [&protocol] { return SaveConfigToNvm(protocol); };
  protocol.hooks.profile = nullptr;
  for (auto& table : protocol.tables) table.added.clear();
  protocol.tables[0].rows = SetupRows();
  protocol.tables[1].rows = CommandRows();
  protocol.tables[2].rows = StatusRows();
  for (auto& table : protocol.tables) table.staticCount = uint8_t(table.rows.size());
  QvoProtocolReset(protocol);
  QvoActionFlagsClear(protocol);
}

void QvoSetPermissionTable(QvoProtocol& protocol, std::span<const PermissionEntry> entries) {
  protocol.permissions = entries;
}

void QvoSetDirty(QvoProtocol& protocol, uint32_t value) { protocol.dirty = value; }

void MarkDirtyUnlessAutoSaveOff(QvoProtocol& protocol) {
  if (!QvoAutoSaveOff(protocol)) protocol.dirty = 1;
}

void QvoMarkSettingsFlag(QvoProtocol& protocol, uint32_t value) { protocol.settingsChanged = value; }

int QvoSaveSettings(QvoProtocol& protocol) {
  constexpr int kNoSaveCallback = 12;
  if (!protocol.save) return kNoSaveCallback;
  protocol.dirty = 0;
  return protocol.save();
}

uint32_t QvoTableRowCount(const QvoProtocol& protocol, ParamTable table) {
  const auto& entry = TableOf(protocol, table);
  return uint8_t(entry.staticCount + entry.added.size());
}

const QvoSettingGroupRow* QvoTableRow(const QvoProtocol& protocol, ParamTable table, uint32_t index) {
  const auto& entry = TableOf(protocol, table);
  if (index < entry.staticCount) return &entry.rows[index];
  index -= entry.staticCount;
  return index < entry.added.size() ? entry.added[index].get() : nullptr;
}

int QvoFindRow(const QvoProtocol& protocol, ParamTable table, uint32_t startIndex, uint8_t group) {
  for (uint32_t i = startIndex; i < QvoTableRowCount(protocol, table); ++i)
    if (QvoTableRow(protocol, table, i)->groupId == group) return int(i);
  return -1;
}

void QvoAddDynamicRow(QvoProtocol& protocol, ParamTable table, const QvoSettingGroupRow& row, GroupNames names) {
  auto& entry = TableOf(protocol, table);
  if (entry.staticCount + entry.added.size() >= 255) return;  // the count is a byte
  auto store = std::make_unique<Bytes>(row.storeSize);
  auto added = std::make_unique<QvoSettingGroupRow>(row);
  added->ownStore = store->data();
  auto kept = std::make_unique<GroupNames>(std::move(names));
  added->names = kept.get();
  protocol.addedStores.push_back(std::move(store));
  protocol.addedNames.push_back(std::move(kept));
  entry.added.push_back(std::move(added));
}

void QvoFreeDynamicRows(QvoProtocol& protocol) {
  for (auto& table : protocol.tables) table.added.clear();
  protocol.addedStores.clear();
  protocol.addedNames.clear();
  protocol.commandLists.clear();
}

uint32_t QvoListDynamicNames(const QvoProtocol& protocol, std::span<uint8_t> text) {
  std::string listed;
  for (const auto& table : protocol.tables) {
    for (const auto& row : table.added) {
      listed += row->names->name;
      listed += ": ";
      listed += row->names->revision;
      listed += "\r\n";
    }
  }
  if (listed.size() + 1 > text.size()) return 0;
  std::copy(listed.begin(), listed.end(), text.begin());
  text[listed.size()] = 0;
  return uint32_t(listed.size() + 1);
}

void QvoSetAllProtection(QvoProtocol& protocol, bool on) {
  ForEachRow(protocol, [&](ParamTable, uint32_t, const QvoSettingGroupRow& row) {
    ProtectionWords words = ProtectionOf(protocol, row);
    for (uint32_t w = 0; w < words.Count(); ++w) words.Set(w, on ? 0xFFFF : 0);
  });
}

int QvoGroupProtected(QvoProtocol& protocol, ParamTable table, uint8_t group) {
  bool seen = false;
  for (uint32_t i = 0; i < QvoTableRowCount(protocol, table); ++i) {
    const QvoSettingGroupRow& row = *QvoTableRow(protocol, table, i);
    if (group != 0 && row.groupId != group) continue;
    seen = true;
    ProtectionWords words = ProtectionOf(protocol, row);
    for (uint32_t w = 0; w < words.Count(); ++w)
      if (words.Get(w) != 0) return 1;
  }
  return group == 0 || seen ? 0 : 3;
}

uint32_t QvoSettingsChecksum(const QvoProtocol& protocol) {
  uint32_t s1 = 0, s2 = 0;
  ForEachRow(protocol, [&](ParamTable, uint32_t, const QvoSettingGroupRow& row) {
    if (row.names) return;
    const auto store = StoreOf(protocol, row);
    for (uint32_t i = 0; i < store.size(); ++i) {
      s1 += store[i] + i;
      s2 += s1;
    }
  });
  return s2;
}

void QvoRowDefaults(QvoProtocol& protocol, ParamTable table, uint32_t index) {
  if (const auto* row = QvoTableRow(protocol, table, index); row && row->defaults) row->defaults(protocol, *row);
}

void QvoRowApplyHook(QvoProtocol& protocol, ParamTable table, uint32_t index) {
  if (const auto* row = QvoTableRow(protocol, table, index); row && row->applyHook) row->applyHook(protocol);
}

void QvoCallRowHandler(QvoProtocol& protocol, const QvoSettingGroupRow& row, QvoParamRequest& request) {
  request.row = &row;
  row.handler(protocol, request);
}

namespace {

// The rows of the request's group in table order, until one knows the code; `everyRow` also passes code 0 on to
// every row and runs no apply hook.
void WalkGroupRows(QvoProtocol& protocol, QvoParamRequest& request, bool everyRow) {
  request.status = kNoGroup;
  for (uint32_t i = 0; i < QvoTableRowCount(protocol, request.table); ++i) {
    const QvoSettingGroupRow& row = *QvoTableRow(protocol, request.table, i);
    if (row.groupId != request.group) continue;
    request.status = kOk;
    QvoCallRowHandler(protocol, row, request);
    const bool applies = (request.Writes() && !(request.flags2 & flag::kNoApplyHook)) || request.Executes();
    if (!everyRow && request.status == kOk && applies && row.applyHook) row.applyHook(protocol);
    if (request.status != kUnknownCode && !(everyRow && request.code == 0)) return;
  }
}

}  // namespace

void QvoDispatch(QvoProtocol& protocol, QvoParamRequest& request) { WalkGroupRows(protocol, request, false); }
void QvoDispatchEvery(QvoProtocol& protocol, QvoParamRequest& request) { WalkGroupRows(protocol, request, true); }

int QvoGetProtection(QvoProtocol& protocol, ParamTable table, uint8_t group, uint8_t code) {
  uint8_t bit = 0;
  QvoParamRequest request{
      .table = table, .group = group, .code = code, .value = &bit, .valueSize = 1, .flags = flag::kProtection};
  QvoDispatch(protocol, request);
  if (request.status == kNoGroup) return 3;
  if (request.status != kOk) return 2;
  return bit;
}

}  // namespace kestro::qvo
