// The store of setting group 'A' (Code 93), in the layout of the plain linear stores.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/linear/symbologies/plain_linear_store.h"

namespace kestro::qvo::code93_store {

using plain_linear_store::kCodeIdentifier;
using plain_linear_store::kCodeString;
using plain_linear_store::kEnabled;
using plain_linear_store::StoreItem;
using plain_linear_store::Switch;

inline constexpr uint8_t kGroup = 'A';

inline constexpr GroupField kRawValues = BitField('a', 0, 1, 1);
inline constexpr plain_linear_store::LengthPlace kLengthPlace{.modeBit = 2, .lengthsBit = 4};
inline constexpr QvoLengthFields kLengths = plain_linear_store::LengthFields(kLengthPlace);

inline constexpr auto kItems = plain_linear_store::Items(kLengthPlace, std::to_array<StoreItem>({Switch(kRawValues)}));
static_assert(plain_linear_store::Disjoint(kItems));
inline constexpr auto kRules = plain_linear_store::RulesOf(kItems);
inline constexpr auto kFields = plain_linear_store::FieldsOf(kItems);
// Off; L1 1 (bits 4 to 11 of the first word); code identifier 'D', code string "B6".
inline constexpr auto kDefaults = std::to_array<uint8_t>({0x10, 0, 0, 0, 'D', 0, 0x02, 0x00, '6', 'B', 0, 0});

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

}  // namespace kestro::qvo::code93_store
