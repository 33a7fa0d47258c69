// The line that a customer would type for the barcode of a Brazilian payment form (FEBRABAN).
#pragma once

#include <optional>
#include <string_view>

#include "base/bytes.h"

namespace kestro::output {

inline constexpr size_t kBankBarcodeDigits = 44;

// Takes exactly that many digits. Nothing for a collection form of an unknown kind.
std::optional<Bytes> TypeableLine(std::string_view barcode);

}  // namespace kestro::output
