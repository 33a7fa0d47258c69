// The data by which a barcode addresses the scanner itself.
#pragma once

#include <string_view>

namespace kestro {

// Marks a binary command in any symbology, in place of an FNC3.
inline constexpr std::string_view kSettingCodePrefix = "+N+S-";

// Switches emulation, in which every other setting code is sent as data.
inline constexpr std::string_view kEmulationToggle = "FPGYFEDZGQ_FQXJ6";

constexpr bool HasSettingCodePrefix(std::string_view data) {
  return data.size() > kSettingCodePrefix.size() && data.starts_with(kSettingCodePrefix);
}

}  // namespace kestro
