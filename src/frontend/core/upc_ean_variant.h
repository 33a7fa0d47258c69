// The variant character of a UPC/EAN symbol, which tells its type and its add-on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "frontend/core/sd_result.h"

namespace kestro {

enum class UpcEanType { UpcA, UpcE, UpcE1, Ean8, Ean13 };

struct UpcEanVariant {
  UpcEanType type = UpcEanType::UpcA;
  size_t addOnDigits = 0;  // 0, 2 or 5

  // 'A' to 'E' without an add-on, 'a' to 'e' with two digits, '0' to '4' with five.
  uint8_t Character() const;
  static std::optional<UpcEanVariant> FromCharacter(uint8_t character);
};

// Works the variant out from an engine's code letter, AIM modifier and data. Nothing for another symbology.
std::optional<UpcEanVariant> UpcEanVariantOf(const SdResult& symbol);

}  // namespace kestro
