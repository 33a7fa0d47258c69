// The store of setting group 'I' (Telepen), in the layout of the plain linear stores.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/linear/symbologies/plain_linear_store.h"

namespace kestro::qvo::telepen_store {

using namespace plain_linear_store;

inline constexpr uint8_t kGroup = 'I';

inline constexpr GroupField kNumeric = BitField('X', 0, 1, 1);
using Layout = StoreLayout<LengthPlace{.modeBit = 2, .lengthsBit = 4}, std::to_array<StoreItem>({Switch(kNumeric)})>;
inline constexpr QvoLengthFields kLengths = Layout::kLengths;
// Off, full ASCII; code identifier '*', code string "C6".
inline constexpr auto kDefaults = std::to_array<uint8_t>({0, 0, 0, 0, '*', 0, 0x02, 0x00, '6', 'C', 0, 0});

inline constexpr GroupSpec kSpec{Layout::kRules, Layout::kFields, kDefaults};

}  // namespace kestro::qvo::telepen_store
