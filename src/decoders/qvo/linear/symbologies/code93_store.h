// The store of setting group 'A' (Code 93), in the layout of the plain linear stores.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/linear/symbologies/plain_linear_store.h"

namespace kestro::qvo::code93_store {

using namespace plain_linear_store;

inline constexpr uint8_t kGroup = 'A';

inline constexpr GroupField kRawValues = BitField('a', 0, 1, 1);
using Layout = StoreLayout<LengthPlace{.modeBit = 2, .lengthsBit = 4}, std::to_array<StoreItem>({Switch(kRawValues)})>;
inline constexpr QvoLengthFields kLengths = Layout::kLengths;
// Off; L1 1 (bits 4 to 11 of the first word); code identifier 'D', code string "B6".
inline constexpr auto kDefaults = std::to_array<uint8_t>({0x10, 0, 0, 0, 'D', 0, 0x02, 0x00, '6', 'B', 0, 0});

inline constexpr GroupSpec kSpec{Layout::kRules, Layout::kFields, kDefaults};

}  // namespace kestro::qvo::code93_store
