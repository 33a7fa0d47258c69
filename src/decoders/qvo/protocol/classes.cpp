/*
 * Answers parameter requests by turning their entries into dispatcher calls and packing the
 * results into a reply. A one-byte command class selects, through one table, the parameter table,
 * the kind of access and the flags. Bare, named and framed requests meet in QvoSettingsCommand,
 * which picks the read or the write loop. The write loop can report failed entries in the reply
 * while its status is still done, so a caller has to look at both. Commands first go through a
 * validation pass, and an empty reply from it lets them run.
 */
#include "decoders/qvo/protocol/classes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>

#include "decoders/qvo/protocol/entry_reader.h"

namespace kestro::qvo {

namespace {

using namespace param_status;
using namespace request_status;
namespace flag = request_flag;

constexpr uint8_t kFirstGroup = 1, kLastGroup = 127;
constexpr uint8_t kFramedReplyOffset = 0x10;
constexpr uint8_t kFramedUnknownClassReply[] = {'Q', 0x01};

// What a class does with its entries.
enum class Access : uint8_t { ReadValues, ReadProtection, ReadLimits, WriteValues, WriteProtection, Execute };

struct ClassInfo {
  CommandClass number;
  std::string_view name;
  ParamTable table;
  Access access;
  uint8_t flags;
};

// The predicates below look at the access column, so that column decides which loop serves a
// class. Write has an empty name, which is also what ClassName returns for an unknown class.
constexpr auto kClasses = std::to_array<ClassInfo>({
    {CommandClass::Read, "SR", ParamTable::Setup, Access::ReadValues, 0},
    {CommandClass::Write, "", ParamTable::Setup, Access::WriteValues, flag::kValidate | flag::kWrite},
    {CommandClass::Execute, "CCMD", ParamTable::Command, Access::Execute, flag::kExecute},
    {CommandClass::ReadStatus, "STR", ParamTable::Status, Access::ReadValues, 0},
    {CommandClass::ReadProtection, "SPR", ParamTable::Setup, Access::ReadProtection, flag::kProtection},
    {CommandClass::WriteProtection, "SPW", ParamTable::Setup, Access::WriteProtection,
     flag::kProtection | flag::kValidate | flag::kWrite},
    {CommandClass::ReadLimits, "SRR", ParamTable::Setup, Access::ReadLimits, flag::kLimits},
    {CommandClass::ReadCommandLimits, "CRR", ParamTable::Command, Access::ReadLimits, flag::kLimits},
    {CommandClass::ReadStatusProtection, "STPR", ParamTable::Status, Access::ReadProtection, flag::kProtection},
    {CommandClass::WriteStatusProtection, "STPW", ParamTable::Status, Access::WriteProtection,
     flag::kProtection | flag::kValidate | flag::kWrite},
    {CommandClass::ReadCommandProtection, "CPR", ParamTable::Command, Access::ReadProtection, flag::kProtection},
    {CommandClass::WriteCommandProtection, "CPW", ParamTable::Command, Access::WriteProtection,
     flag::kProtection | flag::kValidate | flag::kWrite},
});

const ClassInfo* Info(uint8_t commandClass) {
  for (const ClassInfo& info : kClasses)
    if (uint8_t(info.number) == commandClass) return &info;
  return nullptr;
}

// A class without a row matches no access, so the predicates built on this are false for it.
bool Accesses(uint8_t c, std::initializer_list<Access> any) {
  const ClassInfo* info = Info(c);
  return info && std::ranges::find(any, info->access) != any.end();
}
bool IsRead(uint8_t c) { return Accesses(c, {Access::ReadValues, Access::ReadProtection, Access::ReadLimits}); }
bool IsProtectionWrite(uint8_t c) { return Accesses(c, {Access::WriteProtection}); }
bool IsValueRead(uint8_t c) { return Accesses(c, {Access::ReadValues}); }
bool IsLimitsRead(uint8_t c) { return Accesses(c, {Access::ReadLimits}); }
// The write and command classes, which all answer as 'Q' when framed.
bool IsWrite(uint8_t c) { return Accesses(c, {Access::WriteValues, Access::WriteProtection, Access::Execute}); }
bool Is(uint8_t c, CommandClass named) { return c == uint8_t(named); }
// Reads of the command table, whose rows' codes start at 1; the other tables' codes start at 0x40.
bool ReadsCommandTable(uint8_t c) { return IsRead(c) && Info(c)->table == ParamTable::Command; }
constexpr uint8_t kFirstCommandCode = 0x01, kFirstSettingCode = 0x40, kLastCode = 0xFF;

// The fixed part of a read entry: [group][code] and the value, or a string's length.
uint32_t FixedEntrySize(uint8_t code, uint8_t commandClass) {
  // A size of 0 makes QvoReadOne skip a code that has no value. For a string the last two of the 4
  // bytes hold its length.
  if (IsValueRead(commandClass)) {
    switch (ClassOf(code)) {
      case ValueClass::None:
        return 0;
      case ValueClass::Byte:
        return 3;
      default:
        return 4;
    }
  }
  // Limits take twice the room of a value after group and code: 2 + 2 bytes for a byte, 2 + 4 for
  // the wider classes. A command without a value leaves just group and code.
  if (IsLimitsRead(commandClass)) {
    if (ClassOf(code) == ValueClass::None) return ReadsCommandTable(commandClass) ? 2 : 6;
    return ClassOf(code) == ValueClass::Byte ? 4 : 6;
  }
  return 3;
}

// Caps instead of wrapping: 70000 becomes 65535, where a plain cast would give 4464.
uint16_t Clamp16(size_t n) { return uint16_t(std::min<size_t>(n, 0xFFFF)); }

}  // namespace

std::string_view ClassName(uint8_t commandClass) {
  const ClassInfo* info = Info(commandClass);
  return info ? info->name : std::string_view{};
}

// Returns the bytes written, 0 when the code yields nothing, or no value when the reply is too
// small. Callers must keep 0 and no value apart, and the class must have a row in the table.
std::optional<uint32_t> QvoReadOne(QvoProtocol& protocol, uint8_t group, uint8_t code, std::span<uint8_t> free,
                                   uint8_t commandClass) {
  const ClassInfo* info = Info(commandClass);
  const uint32_t fixed = FixedEntrySize(code, commandClass);
  if (fixed == 0) return 0;
  if (fixed > free.size()) return std::nullopt;
  // The handler gets pointers straight into the reply, behind the two bytes for group and code.
  // Those are filled in after success, and the caller's length does not move on failure, so
  // leftovers of a failed read do not count.
  QvoParamRequest request{
      .table = info->table,
      .group = group,
      .code = code,
      .value = free.data() + 2,
      .valueSize = uint16_t(fixed - 2),
      .data = free.data() + fixed,
      .dataCapacity = Clamp16(free.size() - fixed),
      .flags = info->flags,
  };
  QvoDispatch(protocol, request);
  if (request.status == kReplyFull) return std::nullopt;
  if (request.status != kOk) return 0;
  free[0] = group;
  free[1] = code;
  const bool text = IsValueRead(commandClass) && ClassOf(code) == ValueClass::String;
  if (!text) return fixed;
  // The length takes the place of the value, high byte first, so 300 becomes 0x01 0x2C. It is
  // capped to the room the handler was given.
  const uint32_t length = std::min<uint32_t>(request.dataLength, request.dataCapacity);
  free[2] = uint8_t(length >> 8);
  free[3] = uint8_t(length);
  return fixed + length;
}

// Entries are pairs of group and code, and zero in either is a wildcard. Codes that cannot be read
// are left out without a sign, so an empty reply can come with kDone. An error part way leaves the
// entries gathered so far in the reply.
uint16_t QvoReadRequest(QvoProtocol& protocol, ByteView request, Reply& reply, uint8_t commandClass) {
  reply.length = 0;
  const ClassInfo* info = Info(commandClass);
  if (!info || !IsRead(commandClass)) return kMalformed;
  for (size_t at = 0; at < request.size(); at += 2) {
    if (request.size() - at < 2) return kMalformed;
    // Checked before each pair, even if the pair then yields nothing.
    if (reply.bytes.size() - reply.length < 3) return kReplyExhausted;
    const uint8_t group = request[at], code = request[at + 1];
    const uint8_t firstGroup = group == 0 ? kFirstGroup : group, lastGroup = group == 0 ? kLastGroup : group;
    const uint32_t firstCode = code != 0                         ? code
                               : ReadsCommandTable(commandClass) ? kFirstCommandCode
                                                                 : kFirstSettingCode;
    const uint32_t lastCode = code != 0 ? code : kLastCode;
    // The counters are wider than a byte because the last code is 255: a byte counter would wrap
    // to 0 and the inner loop would not end.
    for (uint32_t g = firstGroup; g <= lastGroup; ++g) {
      // Skips the code range of a group without a row; under two wildcards that saves 192 or 255
      // reads for the group.
      if (QvoFindRow(protocol, info->table, 0, uint8_t(g)) < 0) continue;
      for (uint32_t c = firstCode; c <= lastCode; ++c) {
        const auto taken =
            QvoReadOne(protocol, uint8_t(g), uint8_t(c), reply.bytes.subspan(reply.length), commandClass);
        if (!taken) return kReplyExhausted;
        reply.length += *taken;
      }
    }
  }
  return kDone;
}

namespace {

struct WriteEntry {
  uint8_t group = 0;
  uint8_t code = 0;
  ByteView value;
  ByteView data;
  size_t size = 0;
};

std::optional<WriteEntry> ParseEntry(ByteView rest, uint8_t commandClass) {
  // A protection entry always has 3 bytes: group, code and one value byte. Other entries vary in
  // size, so their length comes from the parser.
  if (IsProtectionWrite(commandClass)) {
    if (rest.size() < 3) return std::nullopt;
    return WriteEntry{rest[0], rest[1], rest.subspan(2, 1), {}, 3};
  }
  const auto entry = ReadValueEntry(rest);
  if (!entry) return std::nullopt;
  return WriteEntry{entry->group, entry->code, entry->value, entry->data, entry->size};
}

// The validation pass checks the command table, as the class it runs for.
ParamTable WriteTable(uint8_t commandClass) {
  const ClassInfo* info = Info(commandClass);
  return info ? info->table : ParamTable::Command;
}

uint8_t WriteFlags(uint8_t commandClass) {
  // Tested before the table is consulted; another class must have a row, which QvoWriteRequest has
  // made sure of by then.
  if (commandClass == kValidationPass) return flag::kValidate;
  return Info(commandClass)->flags;
}

// Writes a failure entry; false when the reply has no room for it.
bool AppendFailure(Reply& reply, const QvoParamRequest& request) {
  // The reply's length must not have moved since the dispatch, because the handler's detail was
  // placed 5 bytes past it.
  const size_t free = reply.bytes.size() - reply.length;
  uint8_t* at = reply.bytes.data() + reply.length;
  if (request.status >= kHandlerFirst && request.status <= kHandlerLast) {
    // The long form is status, 0, length of the rest, group, code and detail: 3 detail bytes give
    // a length of 5 and 8 bytes in all.
    const size_t detail = std::min<size_t>(request.detailLength, request.detailCapacity);
    if (free < 5 + detail) return false;
    // The handler wrote its detail where the entry's tail goes.
    at[0] = request.status;
    at[1] = 0x00;
    at[2] = uint8_t(detail + 2);
    at[3] = request.group;
    at[4] = request.code;
    reply.length += uint32_t(5 + detail);
    return true;
  }
  if (free < 3) return false;
  at[0] = request.status;
  at[1] = request.group;
  at[2] = request.code;
  reply.length += 3;
  return true;
}

}  // namespace

// Entries are applied as they are parsed, so a malformed one ends the request after earlier ones
// were dispatched. A failed entry is noted in the reply and the loop goes on, unless the reply
// runs out of room.
uint16_t QvoWriteRequest(QvoProtocol& protocol, ByteView request, Reply& reply, uint8_t commandClass) {
  reply.length = 0;
  const bool valueEntries =
      Accesses(commandClass, {Access::WriteValues, Access::Execute}) || commandClass == kValidationPass;
  if (!valueEntries && !IsProtectionWrite(commandClass)) return kMalformed;
  for (size_t at = 0; at < request.size();) {
    const auto entry = ParseEntry(request.subspan(at), commandClass);
    if (!entry) return kMalformed;
    at += entry->size;
    // Group and code both zero in a protection write stand for groups 1 to 127. Failures in single
    // groups are then passed over.
    const bool everyGroup = IsProtectionWrite(commandClass) && entry->group == 0 && entry->code == 0;
    const uint8_t firstGroup = everyGroup ? kFirstGroup : entry->group;
    const uint8_t lastGroup = everyGroup ? kLastGroup : entry->group;
    for (uint32_t g = firstGroup; g <= lastGroup; ++g) {
      const size_t free = reply.bytes.size() - reply.length;
      // The value may be rewritten by a handler, so it is handed over as a copy.
      std::array<uint8_t, 2> value{};
      // The copy has room for two bytes, so an entry's value must not be longer.
      std::copy(entry->value.begin(), entry->value.end(), value.begin());
      QvoParamRequest param{
          .table = WriteTable(commandClass),
          .group = uint8_t(g),
          .code = entry->code,
          .value = value.data(),
          .valueSize = uint16_t(entry->value.size()),
          .data = const_cast<uint8_t*>(entry->data.data()),
          .dataLength = uint16_t(entry->data.size()),
          .dataCapacity = uint16_t(entry->data.size()),
          .detail = free > 5 ? reply.bytes.data() + reply.length + 5 : nullptr,
          .detailCapacity = uint8_t(free > 5 ? std::min<size_t>(free - 5, 0xFF) : 0),
          .flags = WriteFlags(commandClass),
      };
      if (IsProtectionWrite(commandClass)) {
        QvoDispatchEvery(protocol, param);
      } else {
        QvoDispatch(protocol, param);
      }
      if (param.status == kOk || everyGroup) continue;
      if (param.status == kReplyFull || free <= 4 || !AppendFailure(reply, param)) return kReplyExhausted;
    }
  }
  // Leaves the reply empty on success and does not call the hook. QvoSettingsCommand reads that
  // empty reply as leave to execute.
  if (commandClass == kValidationPass) return kDone;
  // No failure was noted, which is also the case for an empty request, so a single byte reports
  // success.
  if (reply.length == 0) {
    if (reply.bytes.empty()) return kReplyExhausted;
    reply.bytes[0] = kAllGood;
    reply.length = 1;
  }
  // Also runs when some entries failed, but not after the early returns above.
  if (protocol.hooks.afterCommand) protocol.hooks.afterCommand();
  return kDone;
}

uint16_t QvoSettingsCommand(QvoProtocol& protocol, uint8_t commandClass, ByteView request, Reply& reply) {
  reply.length = 0;
  if (Is(commandClass, CommandClass::Execute)) {
    // A failure found here leaves entries in the reply while the status is kDone; that reply is
    // the answer and nothing is executed. Otherwise the second call parses the request again from
    // its start, with the real class.
    const uint16_t checked = QvoWriteRequest(protocol, request, reply, kValidationPass);
    if (checked != kDone || reply.length != 0) return checked;
    return QvoWriteRequest(protocol, request, reply, commandClass);
  }
  if (IsWrite(commandClass)) return QvoWriteRequest(protocol, request, reply, commandClass);
  if (IsRead(commandClass)) return QvoReadRequest(protocol, request, reply, commandClass);
  return kMalformed;
}

uint16_t QvoProtocolRequest(QvoProtocol& protocol, ByteView request, Reply& reply) {
  return QvoSettingsCommand(protocol, uint8_t(CommandClass::Write), request, reply);
}

uint16_t QvoNamedCommand(QvoProtocol& protocol, CommandClass commandClass, ByteView request, Reply& reply) {
  const uint16_t status = QvoSettingsCommand(protocol, uint8_t(commandClass), request, reply);
  if (protocol.hooks.trace) protocol.hooks.trace(ClassName(uint8_t(commandClass)), status, request, reply.Written());
  return status;
}

uint16_t QvoFramedCommand(QvoProtocol& protocol, ByteView request, Reply& reply) {
  reply.length = 0;
  if (request.size() < 2) return kMalformed;
  if (reply.bytes.empty()) return kReplyExhausted;
  const uint8_t commandClass = request[0];
  // An unknown class is answered inside the reply with status kDone, unlike in QvoSettingsCommand,
  // which returns kMalformed.
  if (!Info(commandClass)) {
    if (reply.bytes.size() < sizeof kFramedUnknownClassReply) return kReplyExhausted;
    std::copy(std::begin(kFramedUnknownClassReply), std::end(kFramedUnknownClassReply), reply.bytes.begin());
    reply.length = sizeof kFramedUnknownClassReply;
    return kDone;
  }
  // Shares the caller's storage from the second byte on, so the answer is already in place when
  // the leading byte is added. On an error the outer length stays 0, whatever was written inside.
  Reply inner{reply.bytes.subspan(1)};
  const uint16_t status = QvoSettingsCommand(protocol, commandClass, request.subspan(1), inner);
  if (status != kDone) return status;
  // A read answers with its own class number plus 16, so the caller can tell reads apart; writes
  // and commands share one letter.
  reply.bytes[0] = IsWrite(commandClass) ? uint8_t('Q') : uint8_t(commandClass + kFramedReplyOffset);
  reply.length = inner.length + 1;
  return kDone;
}

uint16_t QvoDeviceIoctl(QvoProtocol& protocol, uint32_t code, const void* input, size_t inputSize, Reply& reply) {
  reply.length = 0;
  uint16_t status = kNotLibraryCode;
  // Writes its byte without looking at the size, which is why an empty reply is turned away below
  // before a known code is handled.
  auto answerDone = [&] {
    reply.bytes[0] = 0x00;
    reply.length = 1;
    return kDone;
  };
  // A code outside this list keeps kNotLibraryCode and an empty reply, but it is still traced.
  const bool known = code == device_code::kFramedCommand || code == device_code::kEventBuffer ||
                     code == device_code::kProfileCallback || code == device_code::kNothing ||
                     code == device_code::kForeignHook;
  if (known && reply.bytes.empty()) {
    status = kReplyExhausted;
  } else if (code == device_code::kFramedCommand) {
    status = inputSize < 2 || !input
                 ? kMalformed
                 : QvoFramedCommand(protocol, ByteView(static_cast<const uint8_t*>(input), inputSize), reply);
  } else if (code == device_code::kEventBuffer) {
    if (inputSize != sizeof(EventBufferSetup) || !input) {
      status = kMalformed;
    } else {
      const auto& setup = *static_cast<const EventBufferSetup*>(input);
      QvoEventOpen(protocol.events, setup.data, setup.capacity, setup.flush);
      // A setup without a buffer is accepted too and marks the events as not owned.
      protocol.eventsOwned = setup.data != nullptr;
      status = answerDone();
    }
  } else if (code == device_code::kProfileCallback) {
    if (inputSize != sizeof(ProfileCallbackSetup) || !input) {
      status = kMalformed;
    } else {
      protocol.hooks.profile = static_cast<const ProfileCallbackSetup*>(input)->profile;
      status = answerDone();
    }
  } else if (code == device_code::kNothing) {
    status = answerDone();
  } else if (code == device_code::kForeignHook) {
    if (inputSize != sizeof(ForeignHookSetup) || !input) {
      status = kMalformed;
    } else {
      protocol.foreignHook = static_cast<const ForeignHookSetup*>(input)->hook;
      status = answerDone();
    }
  }
  if (protocol.hooks.trace) {
    // Just large enough: 7 characters up to the x, 8 hex digits for a full 32-bit code and the
    // terminator make 16.
    char name[16];
    std::snprintf(name, sizeof name, "Dioc 0x%04x", unsigned(code));
    protocol.hooks.trace(name, status, {}, reply.Written());
  }
  return status;
}

}  // namespace kestro::qvo
