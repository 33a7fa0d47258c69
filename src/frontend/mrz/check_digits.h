// The check digits of a machine-readable zone (ICAO Doc 9303).
#pragma once

#include <optional>
#include <string_view>

#include "frontend/core/ocr_kind.h"

namespace kestro::mrz {

// Nothing when the text holds anything but digits, capitals and fillers.
std::optional<int> MrzCheckDigit(std::string_view text);

// zone is the layout's lines, each of its full length, with nothing between them.
int CountCheckFailures(const ZoneLayout& layout, std::string_view zone);

}  // namespace kestro::mrz
