// The data of a GS1 composite's 2D component: a CC-A's codewords are a bit string in base 928, a CC-B's and a
// CC-C's are bytes behind the linkage codeword 920; either bit string is decoded into a GS1 element string.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kestro::qvo {

inline constexpr uint16_t kQvoLinkageCodeword = 920;  // a composite component in byte compaction follows
inline constexpr uint16_t kQvoTlc39Codeword = 918;    // the 2D part of a TLC39 symbol

// The element string of a CC-A component from its data codewords; its length.
uint32_t QvoCcAText(std::span<const uint16_t> data, std::span<uint8_t> out);
// The element string of a CC-B or CC-C component from the codewords behind 920; nothing when they are not plain
// byte compaction.
std::optional<uint32_t> QvoCcBytesText(std::span<const uint16_t> afterLinkage, std::span<uint8_t> out);

}  // namespace kestro::qvo
