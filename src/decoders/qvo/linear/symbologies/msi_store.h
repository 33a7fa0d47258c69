// The store of setting group 'F' (MSI), in the layout of the plain linear stores.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/linear/symbologies/plain_linear_store.h"

namespace kestro::qvo::msi_store {

using namespace plain_linear_store;
using namespace plain_linear_store::check_characters;

inline constexpr uint8_t kGroup = 'F';
// Off, one modulo-10 check digit, sent; L1 6 (bits 6 to 13 of the first word); code identifier 'D', code string "B8".
inline constexpr auto kDefaults = std::to_array<uint8_t>({0x8A, 0x01, 0, 0, 'D', 0, 0x02, 0x00, '8', 'B', 0, 0});

inline constexpr GroupSpec kSpec{Layout::kRules, Layout::kFields, kDefaults};

}  // namespace kestro::qvo::msi_store
