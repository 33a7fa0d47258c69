#include "decoders/qvo/protocol/command_list.h"

#include <algorithm>
#include <array>

#include "decoders/qvo/capture/diagnostics.h"

#include "decoders/qvo/protocol/control.h"
#include "decoders/qvo/protocol/entry_reader.h"
#include "decoders/qvo/protocol/groups.h"
#include "decoders/qvo/protocol/persistence.h"

namespace kestro::qvo {

namespace {

using namespace param_status;
namespace flag = request_flag;

constexpr uint8_t kRestoreDefaults = 0x02;  // decoder control commands a profile must not run
constexpr uint8_t kResetUnprotected = 0x06;
constexpr uint8_t kResetCommand = 0x04;
constexpr uint8_t kResetGroup = 0x41;
// An entry's type byte: the kind of entry, the same three kinds with a sub byte after the type that names the device
// they are for, or a protection write of one table.
namespace entry_kind {
constexpr uint8_t kWrite = 0, kCommand = 1, kStatusRead = 2;
}  // namespace entry_kind
// A kind's number is the number of the table it works on.
static_assert(ParamTable(entry_kind::kWrite) == ParamTable::Setup &&
              ParamTable(entry_kind::kCommand) == ParamTable::Command &&
              ParamTable(entry_kind::kStatusRead) == ParamTable::Status);
constexpr uint8_t kFirstSubType = 3, kLastSubType = 5;
constexpr uint8_t kFirstProtectionType = 16, kHighestType = 18;  // the table is the type less the first
constexpr uint8_t kThisLibrary = 1;                              // the sub byte of an entry run here
constexpr size_t kProfileReplyCapacity = 2048;
constexpr size_t kStatusReplyHeader = 4;  // [group][code][length high][length low]

bool HasSub(uint8_t type) { return type >= kFirstSubType && type <= kLastSubType; }
bool IsProtectionType(uint8_t type) { return type >= kFirstProtectionType && type <= kHighestType; }
// The entry's kind (entry_kind) without its sub byte; a protection write keeps its type.
uint8_t Base(uint8_t type) { return HasSub(type) ? uint8_t(type - kFirstSubType) : type; }

ParamTable TableOfType(uint8_t type) {
  if (IsProtectionType(type)) return ParamTable(type - kFirstProtectionType);
  return ParamTable(Base(type));
}

struct ListEntry {
  uint8_t type = 0;
  uint8_t sub = 1;
  uint8_t group = 0;
  uint8_t code = 0;
  ByteView header;
  ByteView value;  // the whole value, a string's length included
  ByteView whole;
};

std::optional<ListEntry> ReadListEntry(ByteView rest) {
  if (rest.empty()) return std::nullopt;
  ListEntry entry{.type = rest[0]};
  const size_t headerSize = HasSub(entry.type) ? 4 : 3;
  if (rest.size() < headerSize) return std::nullopt;
  if (HasSub(entry.type)) entry.sub = rest[1];
  entry.group = rest[headerSize - 2];
  entry.code = rest[headerSize - 1];
  size_t valueSize = 0;
  if (IsProtectionType(entry.type)) {
    valueSize = 1;
  } else if (Base(entry.type) != entry_kind::kStatusRead) {
    const auto length = ValueLength(entry.code, rest.subspan(headerSize));
    if (!length) return std::nullopt;
    valueSize = *length;
  }
  if (rest.size() - headerSize < valueSize) return std::nullopt;
  entry.header = rest.first(headerSize);
  entry.value = rest.subspan(headerSize, valueSize);
  entry.whole = rest.first(headerSize + valueSize);
  return entry;
}

QvoParamRequest RequestFor(const ListEntry& entry, std::array<uint8_t, 2>& value) {
  const size_t fixed = std::min<size_t>(FixedValueSize(entry.code), entry.value.size());
  std::copy_n(entry.value.begin(), fixed, value.begin());
  ByteView data = entry.value.subspan(fixed);
  return QvoParamRequest{
      .table = TableOfType(entry.type),
      .group = entry.group,
      .code = entry.code,
      .value = value.data(),
      .valueSize = uint16_t(IsProtectionType(entry.type) ? 1 : fixed),
      .data = const_cast<uint8_t*>(data.data()),
      .dataLength = uint16_t(data.size()),
      .dataCapacity = uint16_t(data.size()),
  };
}

uint8_t ProtectionResult(int protection) {
  switch (protection) {
    case 0:
      return kOk;
    case 1:
      return kEntryRefused;
    case 3:
      return kNoGroup;
    default:
      return kUnknownCode;
  }
}

bool ListEventsWanted(const QvoProtocol& protocol, uint8_t bit) {
  const uint8_t options = EventOptions(protocol);
  return !protocol.foreignHook && (options & bit) && !(options & event_option::kEcho);
}

uint8_t RunRead(QvoProtocol& protocol, const ListEntry& entry, Reply* reply) {
  const int protection = QvoGetProtection(protocol, ParamTable::Status, entry.group, entry.code);
  if (protection != 0) return ProtectionResult(protection);
  std::span<uint8_t> free = reply ? reply->bytes.subspan(reply->length) : std::span<uint8_t>{};
  const bool text = ClassOf(entry.code) == ValueClass::String;
  QvoParamRequest request{
      .table = ParamTable::Status,
      .group = entry.group,
      .code = entry.code,
      .value = text ? nullptr : free.data(),
      .valueSize = uint16_t(text ? 0 : std::min<size_t>(FixedValueSize(entry.code), free.size())),
      .data = free.data(),
      .dataCapacity = uint16_t(std::min<size_t>(free.size(), 0xFFFF)),
  };
  QvoDispatch(protocol, request);
  if (request.status == kOk && reply) reply->length += text ? request.dataLength : request.valueSize;
  return request.status;
}

}  // namespace

std::optional<size_t> ListEntrySize(ByteView rest) {
  const auto entry = ReadListEntry(rest);
  if (!entry) return std::nullopt;
  return entry->whole.size();
}

namespace {

uint8_t RunListEntry(QvoProtocol& protocol, const ListEntry& entry, Reply* reply, ListMode mode) {
  const uint8_t base = Base(entry.type);
  std::array<uint8_t, 2> value{};
  QvoParamRequest request = RequestFor(entry, value);
  if (IsProtectionType(entry.type)) {
    request.flags = flag::kProtection | flag::kValidate | flag::kWrite;
    QvoDispatch(protocol, request);
    return request.status;
  }
  if (base == entry_kind::kStatusRead) return RunRead(protocol, entry, reply);
  const bool command = base == entry_kind::kCommand;
  const bool restoreDefaults = command && entry.group == group_id::kLibrary && entry.code == kRestoreDefaults;
  if (!restoreDefaults) {
    const uint8_t checked = ProtectionResult(QvoGetProtection(protocol, request.table, entry.group, entry.code));
    if (checked != kOk) return checked;
  }
  if (command) {
    // A command carried in a list is checked against its rules before anything runs, as "CCMD" does.
    QvoParamRequest check = request;
    check.flags = flag::kValidate;
    QvoDispatch(protocol, check);
    if (check.status != kOk) return check.status;
    request.flags = flag::kExecute | flag::kWrite;
  } else {
    request.flags = flag::kValidate | flag::kWrite;
  }
  QvoDispatch(protocol, request);
  if (request.status != kOk) return request.status;
  MarkDirtyUnlessAutoSaveOff(protocol);
  if (mode == ListMode::FromSymbol && ListEventsWanted(protocol, event_option::kListChanges))
    QvoEventTagTo(protocol.events, command ? event_tag::kListCommand : event_tag::kListSetting,
                  {entry.group, entry.code});
  return kOk;
}

bool ProfileSkips(const ListEntry& entry) {
  if (Base(entry.type) == entry_kind::kStatusRead) return true;
  if (Base(entry.type) != entry_kind::kCommand || entry.group != group_id::kLibrary) return false;
  return entry.code == kRestoreDefaults || entry.code == kResetCommand || entry.code == kResetUnprotected ||
         entry.code == kResetGroup;
}

void Echo(QvoProtocol& protocol, const ListEntry& entry, ListMode mode, uint8_t result) {
  const bool wanted =
      !protocol.foreignHook && ((mode == ListMode::FromSymbol && (EventOptions(protocol) & event_option::kEcho)) ||
                                (mode == ListMode::ListOnly && (EventOptions(protocol) & event_option::kListingPass)));
  if (!wanted) return;
  const uint8_t tagCode = mode == ListMode::FromSymbol ? event_tag::kEchoExecuted
                          : entry.type < kFirstSubType ? event_tag::kEchoListed
                                                       : event_tag::kEchoListedForeign;
  const ByteView value = Base(entry.type) == entry_kind::kStatusRead ? ByteView{} : entry.value;
  const size_t length = value.size() + 4;
  const uint8_t header[8] = {event_tag::kEchoGroup,
                             tagCode,
                             uint8_t(length >> 8),
                             uint8_t(length),
                             tagCode == event_tag::kEchoListedForeign ? entry.sub : result,
                             entry.type,
                             entry.group,
                             entry.code};
  QvoReplyAppend(protocol.events, header, value);
}

}  // namespace

int QvoRunCommandList(QvoProtocol& protocol, ByteView list, Reply* reply, ListMode mode, uint8_t groupFilter) {
  uint8_t result = kOk;
  uint8_t lastType = 0xFF;
  for (size_t at = 0; at < list.size();) {
    const uint8_t type = list[at];
    const bool allowed = type <= kLastSubType || (IsProtectionType(type) && mode == ListMode::Profile);
    if (!allowed) {
      result = kEntryNotAllowed;
      break;
    }
    const auto entry = ReadListEntry(list.subspan(at));
    if (!entry) {  // cut short: what it would have done is not done
      result = kEntryFailed;
      break;
    }
    at += entry->whole.size();
    if (mode == ListMode::Profile && ProfileSkips(*entry)) continue;
    lastType = type;
    if (mode == ListMode::ListOnly) {
      result = kOk;
    } else if (HasSub(type) && entry->sub != kThisLibrary) {
      result = protocol.foreignHook ? protocol.foreignHook(entry->whole, uint32_t(entry->value.size())) : kEntryFailed;
    } else {
      const bool filtered = groupFilter != 0 && Base(type) == entry_kind::kWrite && entry->group != groupFilter;
      if (filtered) continue;
      result = RunListEntry(protocol, *entry, reply, mode);
      if ((result == kNoGroup || result == kUnknownCode) && type < kFirstSubType && protocol.foreignHook)
        result = protocol.foreignHook(entry->whole, uint32_t(entry->value.size()));
    }
    Echo(protocol, *entry, mode, result);
    if (result != kOk && mode != ListMode::Profile) break;
  }
  if (ListEventsWanted(protocol, event_option::kListEnds)) {
    if (lastType == entry_kind::kWrite) QvoEventTagTo(protocol.events, event_tag::kListSettingsDone);
    if (lastType == entry_kind::kCommand) QvoEventTagTo(protocol.events, event_tag::kListCommandsDone);
  }
  if (result == kOk) return list_status::kDone;
  return result == kEntryRefused ? list_status::kRefused : list_status::kFailed;
}

namespace {

struct DefaultProfile {
  std::array<uint8_t, 16> select;
  std::array<uint8_t, 2> read;
};

constexpr std::array<uint8_t, 16> SelectEntry(uint8_t code, std::string_view name) {
  std::array<uint8_t, 16> entry{group_id::kProfiles, code, 0x00, 0x0C};
  for (size_t i = 0; i < name.size(); ++i) entry[4 + i] = uint8_t(name[i]);
  return entry;
}

constexpr uint8_t kSelectReleased = 0xC4, kSelectItem = 0xC2, kReadReleased = 0xC3, kReadItem = 0xC2;
constexpr std::array<DefaultProfile, 2> kDefaultProfiles = {{
    {SelectEntry(kSelectReleased, "QDX.DEFAULT"), {group_id::kProfiles, kReadReleased}},
    {SelectEntry(kSelectItem, "OEM.DEFAULT"), {group_id::kProfiles, kReadItem}},
}};

}  // namespace

void QvoApplyDefaultProfiles(QvoProtocol& protocol, uint8_t groupFilter) {
  if (protocol.hooks.profile) protocol.hooks.profile(groupFilter);
  for (const Bytes& list : std::vector<Bytes>(protocol.commandLists))
    QvoRunCommandList(protocol, list, nullptr, ListMode::Profile, groupFilter);
  std::vector<uint8_t> buffer(kProfileReplyCapacity);
  for (const DefaultProfile& profile : kDefaultProfiles) {
    Reply selected{buffer};
    if (QvoSettingsCommand(protocol, uint8_t(CommandClass::Execute), profile.select, selected) != request_status::kDone)
      continue;
    if (selected.length != 1 || buffer[0] != kAllGood) continue;
    Reply read{buffer};
    if (QvoSettingsCommand(protocol, uint8_t(CommandClass::ReadStatus), profile.read, read) != request_status::kDone)
      continue;
    if (read.length > kStatusReplyHeader)
      QvoRunCommandList(protocol, read.Written().subspan(kStatusReplyHeader), nullptr, ListMode::Profile, groupFilter);
  }
}

void QvoRestoreDefaults(QvoProtocol& protocol, bool withHooks) {
  for (const ParamTable table : {ParamTable::Setup, ParamTable::Command, ParamTable::Status}) {
    for (uint32_t i = 0; i < QvoTableRowCount(protocol, table); ++i) {
      QvoRowDefaults(protocol, table, i);
      if (withHooks) QvoRowApplyHook(protocol, table, i);
    }
  }
  QvoApplyDefaultProfiles(protocol, 0);
  protocol.dirty = 1;
}

namespace {

void ResetRowKeepingProtected(QvoProtocol& protocol, uint32_t index) {
  const QvoSettingGroupRow& row = *QvoTableRow(protocol, ParamTable::Setup, index);
  ProtectionWords words = ProtectionOf(protocol, row);
  std::vector<uint16_t> saved(words.Count());
  bool allProtected = true, noneProtected = true;
  for (uint32_t w = 0; w < words.Count(); ++w) {
    saved[w] = words.Get(w);
    allProtected = allProtected && saved[w] == 0xFFFF;
    noneProtected = noneProtected && saved[w] == 0;
  }
  if (allProtected) return;
  Reply kept{protocol.valueScratch};
  if (!noneProtected && row.layout) {
    std::array<uint8_t, 256> codes{};
    const uint32_t count = DistinctCodes(row.layout->rules, codes);
    for (uint32_t n = 0; n < count && n / 16 < saved.size(); ++n) {
      if (!(saved[n / 16] & (1u << (n % 16)))) continue;
      const auto taken = QvoReadOne(protocol, uint8_t(row.groupId), codes[n], kept.bytes.subspan(kept.length),
                                    uint8_t(CommandClass::Read));
      if (taken) kept.length += *taken;
    }
  }
  if (row.defaults) row.defaults(protocol, row);
  if (!noneProtected) {
    for (uint32_t w = 0; w < words.Count(); ++w) words.Set(w, saved[w]);
    std::array<uint8_t, 256> answer{};
    Reply written{answer};
    QvoWriteRequest(protocol, kept.Written(), written, uint8_t(CommandClass::Write));
  }
  if (row.applyHook) row.applyHook(protocol);
}

}  // namespace

void QvoResetUnprotected(QvoProtocol& protocol, uint8_t group) {
  for (uint32_t i = 0; i < QvoTableRowCount(protocol, ParamTable::Setup); ++i)
    if (group == 0 || QvoTableRow(protocol, ParamTable::Setup, i)->groupId == group)
      ResetRowKeepingProtected(protocol, i);
  QvoApplyDefaultProfiles(protocol, group);
}

bool QvoCheckGroupSizes(QvoProtocol& protocol) {
  for (const ParamTable table : {ParamTable::Setup, ParamTable::Command, ParamTable::Status}) {
    for (uint32_t i = 0; i < QvoTableRowCount(protocol, table); ++i) {
      const QvoSettingGroupRow& row = *QvoTableRow(protocol, table, i);
      QvoParamRequest request{.table = table, .group = uint8_t(row.groupId), .flags2 = flag::kSizeCheck};
      const bool bypass = protocol.bypass;
      protocol.bypass = true;  // the size of a group does not depend on the model's permissions
      QvoCallRowHandler(protocol, row, request);
      protocol.bypass = bypass;
      if (request.status == kTooMany) return false;
    }
  }
  return true;
}

int QvoLoadSettings(QvoProtocol& protocol, bool& restored) {
  restored = false;
  if (ReadConfigFromNvm(protocol) == 0) {
    restored = true;
    return 0;
  }
  if (!QvoCheckGroupSizes(protocol)) {
    LogPrintf(log_level::kError, "Initialization error: permission settings size too small");
    return store_status::kDisabled;
  }
  QvoRestoreDefaults(protocol, false);
  return QvoSaveSettings(protocol);
}

int QvoProtocolInit(QvoProtocol& protocol, std::string_view path, bool enabled, bool& restored) {
  restored = false;
  protocol.eventsOwned = false;
  protocol.identity = QvoIdentityText();
  RegisterParamTables(protocol);
  QvoPdReset(protocol);
  QvoDebugClear(protocol);
  if (const int error = protocol.store.Enable(path, enabled); error != 0) {
    // Without a store the decoder still runs, on its defaults.
    QvoRestoreDefaults(protocol, false);
    return error;
  }
  return QvoLoadSettings(protocol, restored);
}

namespace {

// The current value of a record's setting, as a record holds it.
std::optional<Bytes> CurrentValue(QvoProtocol& protocol, const QvoSettingRecord& record) {
  std::array<uint8_t, 2> value{};
  Bytes data(0xFFFF);
  const bool text = ClassOf(record.code) == ValueClass::String;
  QvoParamRequest request{
      .table = record.table,
      .group = record.group,
      .code = record.code,
      .value = value.data(),
      .valueSize = FixedValueSize(record.code),
      .data = data.data(),
      .dataCapacity = uint16_t(data.size()),
  };
  QvoDispatch(protocol, request);
  if (request.status != kOk) return std::nullopt;
  if (text) return Bytes(data.begin(), data.begin() + request.dataLength);
  return Bytes(value.begin(), value.begin() + request.valueSize);
}

}  // namespace

bool QvoSettingRecordEquals(QvoProtocol& protocol, const QvoSettingRecord& record) {
  const auto current = CurrentValue(protocol, record);
  return current && std::equal(current->begin(), current->end(), record.value.begin(), record.value.end());
}

bool QvoSettingsMatch(QvoProtocol& protocol, std::span<const QvoSettingRecord> records) {
  return std::all_of(records.begin(), records.end(),
                     [&](const QvoSettingRecord& record) { return QvoSettingRecordEquals(protocol, record); });
}

uint8_t QvoApplySettingRecords(QvoProtocol& protocol, std::span<const QvoSettingRecord> records, uint8_t groupFilter,
                               ListMode mode) {
  const bool bypass = protocol.bypass;
  protocol.bypass = true;
  auto differs = [&](const QvoSettingRecord& record) {
    return (groupFilter == 0 || record.group == groupFilter) && !QvoSettingRecordEquals(protocol, record);
  };
  uint8_t status = kOutOfRange;
  for (const QvoSettingRecord& record : records) {
    if (!differs(record)) continue;
    const int protection = QvoGetProtection(protocol, record.table, record.group, record.code);
    if (protection > 1 || (mode == ListMode::Profile && protection == 1)) {
      protocol.bypass = bypass;
      return kOutOfRange;
    }
  }
  for (const QvoSettingRecord& record : records) {
    if (!differs(record)) continue;
    if (mode == ListMode::ListOnly && QvoGetProtection(protocol, record.table, record.group, record.code) == 1)
      continue;
    const size_t fixed = std::min<size_t>(FixedValueSize(record.code), record.value.size());
    const bool text = ClassOf(record.code) == ValueClass::String;
    std::array<uint8_t, 2> value{};
    if (text) {
      value = {uint8_t(record.value.size() >> 8), uint8_t(record.value.size())};
    } else {
      std::copy_n(record.value.begin(), fixed, value.begin());
    }
    QvoParamRequest request{
        .table = record.table,
        .group = record.group,
        .code = record.code,
        .value = value.data(),
        .valueSize = uint16_t(text ? 2 : fixed),
        .data = text ? const_cast<uint8_t*>(record.value.data()) : nullptr,
        .dataLength = uint16_t(text ? record.value.size() : 0),
        .dataCapacity = uint16_t(text ? record.value.size() : 0),
        .flags = flag::kValidate | flag::kWrite,
        .flags2 = record.apply ? uint8_t(0) : flag::kNoApplyHook,
    };
    QvoDispatch(protocol, request);
    status = request.status;
  }
  MarkDirtyUnlessAutoSaveOff(protocol);
  protocol.bypass = bypass;
  return status;
}

}  // namespace kestro::qvo
