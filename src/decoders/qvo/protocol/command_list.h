// Command lists (typed entries that change settings, run commands and read status in one go), restoring defaults,
// and the library's start-up.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "decoders/qvo/protocol/classes.h"

namespace kestro::qvo {

enum class ListEntryType : uint8_t {
  Write = 0,
  Command = 1,
  ReadStatus = 2,
  ForeignWrite = 3,  // 3..5: as 0..2 with a sub byte; a sub byte other than 1 belongs to another protocol
  ForeignCommand = 4,
  ForeignReadStatus = 5,
  ProtectSetup = 16,  // 16..18: a protection bit, during profile application only
  ProtectCommand = 17,
  ProtectStatus = 18,
};

enum class ListMode : uint8_t {
  FromSymbol = 0,
  ListOnly = 1,  // each entry is echoed, nothing runs
  Profile = 2,
};

namespace list_status {
inline constexpr int kDone = 1;
inline constexpr int kRefused = 2;  // a protected setting
inline constexpr int kFailed = 3;
}  // namespace list_status

// An entry's result: 0, 2 protected, 5 a type not allowed here, or a parameter status.
inline constexpr uint8_t kEntryRefused = 2;
inline constexpr uint8_t kEntryFailed = 3;
inline constexpr uint8_t kEntryNotAllowed = 5;

// Bytes of the list entry at the front of `rest` (type, sub byte, group, code and value), or nullopt when it is cut.
std::optional<size_t> ListEntrySize(ByteView rest);

// `reply` receives what type 2 and 5 entries read; it may be null.
int QvoRunCommandList(QvoProtocol& protocol, ByteView list, Reply* reply, ListMode mode, uint8_t groupFilter);
void QvoApplyDefaultProfiles(QvoProtocol& protocol, uint8_t groupFilter);
void QvoRestoreDefaults(QvoProtocol& protocol, bool withHooks);
void QvoResetUnprotected(QvoProtocol& protocol, uint8_t group);
bool QvoCheckGroupSizes(QvoProtocol& protocol);
int QvoLoadSettings(QvoProtocol& protocol, bool& restored);
// Library start-up: registers the groups, opens the store under `path` and loads it. When the store cannot be used
// the defaults are in force all the same and its error is returned.
int QvoProtocolInit(QvoProtocol& protocol, std::string_view path, bool enabled, bool& restored);

// One setting as a value, for comparing and applying lists of them.
struct QvoSettingRecord {
  ParamTable table = ParamTable::Setup;
  uint8_t group = 0;
  uint8_t code = 0;
  bool apply = true;  // false suppresses the row's apply hook
  ByteView value;     // one byte, a big-endian u16, or a string's bytes
};
bool QvoSettingRecordEquals(QvoProtocol& protocol, const QvoSettingRecord& record);
bool QvoSettingsMatch(QvoProtocol& protocol, std::span<const QvoSettingRecord> records);
uint8_t QvoApplySettingRecords(QvoProtocol& protocol, std::span<const QvoSettingRecord> records, uint8_t groupFilter,
                               ListMode mode);

}  // namespace kestro::qvo
