// The store of setting group 'E' (Matrix 2 of 5 and China Post), in the layout of the plain linear stores.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/linear/symbologies/plain_linear_store.h"

namespace kestro::qvo::matrix25_store {

using namespace plain_linear_store;

inline constexpr uint8_t kGroup = 'E';

inline constexpr GroupField kChinaPost = BitField('C', 0, 3, 1);
using Layout = StoreLayout<LengthPlace{.modeBit = 4, .lengthsBit = 6}, std::to_array<StoreItem>({Switch(kChinaPost)})>;
inline constexpr QvoLengthFields kLengths = Layout::kLengths;
// Off; L1 6 (bits 6 to 13 of the first word); code identifier 'D', code string "B4".
inline constexpr auto kDefaults = std::to_array<uint8_t>({0x80, 0x01, 0, 0, 'D', 0, 0x02, 0x00, '4', 'B', 0, 0});

inline constexpr GroupSpec kSpec{Layout::kRules, Layout::kFields, kDefaults};

}  // namespace kestro::qvo::matrix25_store
