// The holder's data from an identity card, as tab-separated fields for a form.
#pragma once

#include <optional>
#include <string_view>

#include "base/bytes.h"

namespace kestro::output {

// From the card's PDF417 symbol. Nothing for any other data.
std::optional<Bytes> IdentityRecordFields(std::string_view record);

// From its machine-readable zone. Nothing for a zone that turns out to be malformed.
bool IsIdentityZone(std::string_view text);
std::optional<Bytes> IdentityZoneFields(std::string_view zone);

}  // namespace kestro::output
