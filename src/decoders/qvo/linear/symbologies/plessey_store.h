// The store of setting group 'G' (Plessey), in the layout of the plain linear stores.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/linear/symbologies/plain_linear_store.h"

namespace kestro::qvo::plessey_store {

using namespace plain_linear_store;

inline constexpr uint8_t kGroup = 'G';

inline constexpr GroupField kTransmitCheck = BitField('T', 0, 1, 1);
inline constexpr GroupField kAlternativeStop = BitField('C', 0, 4, 1);
using Layout = StoreLayout<LengthPlace{.modeBit = 2, .lengthsBit = 5},
                           std::to_array<StoreItem>({Switch(kTransmitCheck), Switch(kAlternativeStop)})>;
inline constexpr QvoLengthFields kLengths = Layout::kLengths;
// Off; code identifier 'D', code string "C2".
inline constexpr auto kDefaults = std::to_array<uint8_t>({0, 0, 0, 0, 'D', 0, 0x02, 0x00, '2', 'C', 0, 0});

inline constexpr GroupSpec kSpec{Layout::kRules, Layout::kFields, kDefaults};

}  // namespace kestro::qvo::plessey_store
