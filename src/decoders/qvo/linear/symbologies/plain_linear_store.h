// The layout the stores of the small linear symbologies share (16 bytes, saved as they lie): the enable bit, the
// symbology's own items, the length mode and three 8-bit lengths in the first bytes, the code identifier in byte 4
// and the code string from byte 6. A store gives its group letter, its own items, where its length items begin and
// its defaults; the item list, in store order, yields both the group's fields and its rules.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "decoders/qvo/linear/core/module_frame.h"
#include "decoders/qvo/protocol/registry.h"

namespace kestro::qvo::plain_linear_store {

// One item of a store: where it lies and what the host may write to it.
struct StoreItem {
  GroupField field;
  QvoParamRule rule;
};

// Item 'S' is two bits from `modeBit` of byte 0; 'P', 'Q' and 'R' are eight bits from `lengthsBit` of bytes 0, 1
// and 2 (each may reach into the next byte).
struct LengthPlace {
  uint8_t modeBit;
  uint8_t lengthsBit;
};

inline constexpr GroupField kEnabled = BitField(0x40, 0, 0, 1);
inline constexpr GroupField kCodeIdentifier = ByteField('H', 4);
inline constexpr GroupField kCodeString = StringField(0xC0, 6, 6);

constexpr QvoLengthFields LengthFields(LengthPlace place) {
  return {BitField('S', 0, place.modeBit, 2), BitField('P', 0, place.lengthsBit, 8),
          BitField('Q', 1, place.lengthsBit, 8), BitField('R', 2, place.lengthsBit, 8)};
}

// A length or the code identifier may be any byte; the code string holds up to four characters.
inline constexpr uint8_t kAnyByte = 255, kCodeStringLimit = 4;

constexpr uint32_t FirstBit(const GroupField& f) { return f.offset * 8u + f.firstBit; }
constexpr uint32_t BitCount(const GroupField& f) {
  return f.shape == FieldShape::PackedString ? f.width * 8u : f.width;
}

// Whether no two items overlap, taken in store order.
template <size_t N>
constexpr bool Disjoint(const std::array<StoreItem, N>& items) {
  for (size_t i = 1; i < N; ++i)
    if (FirstBit(items[i - 1].field) + BitCount(items[i - 1].field) > FirstBit(items[i].field)) return false;
  return true;
}

// The shared items and the store's own, ordered as they lie in the store.
template <size_t N>
constexpr std::array<StoreItem, N + 7> Items(LengthPlace place, const std::array<StoreItem, N>& own) {
  const QvoLengthFields lengths = LengthFields(place);
  std::array<StoreItem, N + 7> items{};
  size_t n = 0;
  items[n++] = {kEnabled, Range(kEnabled.code, 0, 1)};
  for (const StoreItem& item : own) items[n++] = item;
  items[n++] = {lengths.mode, Range(lengths.mode.code, 0, 2)};
  for (const GroupField& length : {lengths.l1, lengths.l2, lengths.l3})
    items[n++] = {length, Range(length.code, 0, kAnyByte)};
  items[n++] = {kCodeIdentifier, Range(kCodeIdentifier.code, 0, kAnyByte)};
  items[n++] = {kCodeString, Length(kCodeString.code, 0, kCodeStringLimit)};
  for (size_t i = 1; i < n; ++i)
    for (size_t j = i; j > 0 && FirstBit(items[j].field) < FirstBit(items[j - 1].field); --j) {
      const StoreItem moved = items[j];
      items[j] = items[j - 1];
      items[j - 1] = moved;
    }
  return items;
}

template <size_t N>
constexpr std::array<GroupField, N> FieldsOf(const std::array<StoreItem, N>& items) {
  std::array<GroupField, N> fields{};
  for (size_t i = 0; i < N; ++i) fields[i] = items[i].field;
  return fields;
}

template <size_t N>
constexpr std::array<QvoParamRule, N> RulesOf(const std::array<StoreItem, N>& items) {
  std::array<QvoParamRule, N> rules{};
  for (size_t i = 0; i < N; ++i) rules[i] = items[i].rule;
  return rules;
}

// A store's fields and rules, from where its length items begin and its own items.
template <LengthPlace place, auto own>
struct StoreLayout {
  static constexpr QvoLengthFields kLengths = LengthFields(place);
  static constexpr auto kItems = Items(place, own);
  static_assert(Disjoint(kItems), "two items of the store overlap");
  static constexpr auto kRules = RulesOf(kItems);
  static constexpr auto kFields = FieldsOf(kItems);
};

// A one-bit switch: off or on.
constexpr StoreItem Switch(const GroupField& field) { return {field, Range(field.code, 0, 1)}; }

// Code 11 and MSI: one or two check characters ('L' 1 or 2), whether they are sent ('T').
namespace check_characters {
inline constexpr GroupField kCheckMode = BitField('L', 0, 1, 2);
inline constexpr GroupField kTransmitCheck = BitField('T', 0, 3, 1);
using Layout =
    StoreLayout<LengthPlace{.modeBit = 4, .lengthsBit = 6},
                std::to_array<StoreItem>({{kCheckMode, Range(kCheckMode.code, 1, 2)}, Switch(kTransmitCheck)})>;
inline constexpr QvoLengthFields kLengths = Layout::kLengths;
}  // namespace check_characters

}  // namespace kestro::qvo::plain_linear_store
