// The store of setting group 'H' (Straight 2 of 5, Industrial and IATA), in the layout of the plain linear stores.
#pragma once

#include <array>
#include <cstdint>

#include "decoders/qvo/linear/symbologies/plain_linear_store.h"

namespace kestro::qvo::straight25_store {

using namespace plain_linear_store;

inline constexpr uint8_t kGroup = 'H';

inline constexpr GroupField kCheck = BitField('L', 0, 1, 1);
inline constexpr GroupField kTransmitCheck = BitField('T', 0, 2, 1);
inline constexpr GroupField kIata = BitField('X', 0, 3, 1);
using Layout = StoreLayout<LengthPlace{.modeBit = 4, .lengthsBit = 6},
                           std::to_array<StoreItem>({Switch(kCheck), Switch(kTransmitCheck), Switch(kIata)})>;
inline constexpr QvoLengthFields kLengths = Layout::kLengths;
// Off, Industrial; L1 6 (bits 6 to 13 of the first word); code identifier 'D', code string "B5".
inline constexpr auto kDefaults = std::to_array<uint8_t>({0x80, 0x01, 0, 0, 'D', 0, 0x02, 0x00, '5', 'B', 0, 0});

inline constexpr GroupSpec kSpec{Layout::kRules, Layout::kFields, kDefaults};

}  // namespace kestro::qvo::straight25_store
