// GS1 element strings laid out for people: AIs in parentheses, or the fields of a unique device identifier.
#pragma once

#include <optional>
#include <string_view>

#include "base/bytes.h"

namespace kestro::output {

// Each gives nothing for data that it does not understand, which is then sent as it is.

// One element per line.
std::optional<Bytes> GS1Parenthesise(std::string_view data);
// All on one line, and the count (30) is known too.
std::optional<Bytes> GS1ParenthesiseCompact(std::string_view data);

// Data Matrix data in the ISO/IEC 15434 envelope is no element string.
bool IsEnvelope(std::string_view data);
// The first record of a pharmacy product number label.
std::optional<Bytes> PharmacyRecordOf(std::string_view envelope);
Bytes WithVisibleSeparators(std::string_view envelope);

// These take data that starts with the GTIN (01) and goes on with serial (21), expiry date (17) and lot (10).
std::optional<Bytes> UdiSerial(std::string_view data, std::string_view label);
std::optional<Bytes> UdiLabelledFields(std::string_view data);

inline constexpr std::string_view kGtinAi = "01";
inline constexpr size_t kGtinElementLength = 16;

}  // namespace kestro::output
