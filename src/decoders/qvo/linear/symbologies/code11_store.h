// The store of setting group 'J' (Code 11), in the layout of the plain linear stores.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/linear/symbologies/plain_linear_store.h"

namespace kestro::qvo::code11_store {

using namespace plain_linear_store;
using namespace plain_linear_store::check_characters;

inline constexpr uint8_t kGroup = 'J';
// Off, one check character, sent; L1 4 (bits 6 to 13 of the first word); code identifier '*', code string "C1".
inline constexpr auto kDefaults = std::to_array<uint8_t>({0x0A, 0x01, 0, 0, '*', 0, 0x02, 0x00, '1', 'C', 0, 0});

inline constexpr GroupSpec kSpec{Layout::kRules, Layout::kFields, kDefaults};

}  // namespace kestro::qvo::code11_store
