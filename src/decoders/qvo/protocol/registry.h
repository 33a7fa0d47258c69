// The setting-group registry of engine M: three tables of groups (setup, command, status), each group a store of raw
// little-endian bytes with its handler, defaults and validation rules.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "decoders/qvo/protocol/param.h"

namespace kestro::qvo {

using GroupHandler = void (*)(QvoProtocol&, QvoParamRequest&);
using GroupDefaults = void (*)(QvoProtocol&, const QvoSettingGroupRow&);
using ApplyHook = void (*)(QvoProtocol&);

// Where a value lives in its group's store.
enum class FieldShape : uint8_t {
  Bits,          // `width` bits from `firstBit` of the little-endian word at `offset`
  Word,          // a u16 at `offset`
  PackedString,  // a `QvoPackedString` of `width` bytes at `offset`
  Zero,          // kept for compatibility: reads 0, a write is ignored
};

struct GroupField {
  uint8_t code;
  FieldShape shape;
  uint16_t offset;
  uint8_t firstBit = 0;
  uint8_t width = 8;
};

constexpr GroupField BitField(uint8_t code, uint16_t byte, uint8_t firstBit, uint8_t width) {
  return {code, FieldShape::Bits, byte, firstBit, width};
}
constexpr GroupField ByteField(uint8_t code, uint16_t byte) { return {code, FieldShape::Bits, byte, 0, 8}; }
constexpr GroupField WordField(uint8_t code, uint16_t byte) { return {code, FieldShape::Word, byte, 0, 16}; }
constexpr GroupField ZeroField(uint8_t code) { return {code, FieldShape::Zero, 0, 0, 0}; }
constexpr GroupField StringField(uint8_t code, uint16_t byte, uint8_t capacity) {
  return {code, FieldShape::PackedString, byte, 0, capacity};
}

// What a group is, apart from where its store lies: its rules, its fields for the table-driven handler, and the
// image of its defaults (shorter than the store: the rest is zero).
struct GroupSpec {
  std::span<const QvoParamRule> rules;
  std::span<const GroupField> fields;
  std::span<const uint8_t> defaults;
};

// The revision and name of a row added at run time.
struct GroupNames {
  std::string revision;
  std::string name;
};

struct QvoSettingGroupRow {
  uint32_t groupId = 0;
  GroupHandler handler = nullptr;
  uint16_t protectionAt = 0;  // byte offset of the protection words in the store
  uint16_t protectionWords = 0;
  uint32_t storeAt = 0;  // offset in the protocol's store arena; rows added at run time use `ownStore`
  uint32_t storeSize = 0;
  GroupDefaults defaults = nullptr;
  ApplyHook applyHook = nullptr;
  const GroupSpec* layout = nullptr;
  const GroupNames* names = nullptr;
  uint8_t* ownStore = nullptr;
};

std::span<const QvoSettingGroupRow> SetupRows();
std::span<const QvoSettingGroupRow> CommandRows();
std::span<const QvoSettingGroupRow> StatusRows();
// Bytes of all static stores together.
uint32_t StoreArenaSize();

inline constexpr uint32_t kSetupRowCount = 43;
inline constexpr uint32_t kCommandRowCount = 6;
inline constexpr uint32_t kStatusRowCount = 4;

// The handler every group with a field table uses; custom handlers call it for their plain fields.
void TableGroupHandler(QvoProtocol& protocol, QvoParamRequest& request);
// Copies the group's default image into its store, zeroing the rest (protection words included).
void TableGroupDefaults(QvoProtocol& protocol, const QvoSettingGroupRow& row);
// Runs the generic check for a row's own group.
bool CheckRequest(QvoProtocol& protocol, QvoParamRequest& request);
// Reads or writes one field for a request that the generic check handed to the handler.
void AccessField(QvoProtocol& protocol, QvoParamRequest& request, const GroupField& field);

}  // namespace kestro::qvo
