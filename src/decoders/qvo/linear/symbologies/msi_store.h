// The store of setting group 'F' (MSI), in the layout of the plain linear stores.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/linear/symbologies/plain_linear_store.h"

namespace kestro::qvo::msi_store {

using plain_linear_store::kCodeIdentifier;
using plain_linear_store::kCodeString;
using plain_linear_store::kEnabled;
using plain_linear_store::StoreItem;
using plain_linear_store::Switch;

inline constexpr uint8_t kGroup = 'F';

inline constexpr GroupField kCheckMode = BitField('L', 0, 1, 2);
inline constexpr GroupField kTransmitCheck = BitField('T', 0, 3, 1);
inline constexpr plain_linear_store::LengthPlace kLengthPlace{.modeBit = 4, .lengthsBit = 6};
inline constexpr QvoLengthFields kLengths = plain_linear_store::LengthFields(kLengthPlace);

inline constexpr auto kItems = plain_linear_store::Items(
    kLengthPlace, std::to_array<StoreItem>({{kCheckMode, Range(kCheckMode.code, 1, 2)}, Switch(kTransmitCheck)}));
static_assert(plain_linear_store::Disjoint(kItems));
inline constexpr auto kRules = plain_linear_store::RulesOf(kItems);
inline constexpr auto kFields = plain_linear_store::FieldsOf(kItems);
// Off, one modulo-10 check digit, sent; L1 6 (bits 6 to 13 of the first word); code identifier 'D', code string "B8".
inline constexpr auto kDefaults = std::to_array<uint8_t>({0x8A, 0x01, 0, 0, 'D', 0, 0x02, 0x00, '8', 'B', 0, 0});

inline constexpr GroupSpec kSpec{kRules, kFields, kDefaults};

}  // namespace kestro::qvo::msi_store
