// The properties whose access needs more than the generic checks and copies: they check a value against other
// fields, carry out an action, or decide whether a result property exists for the current result.
#pragma once

#include <optional>

#include "base/property_value.h"
#include "decoders/integrated/core/api/instance.h"
#include "decoders/integrated/core/api/property_table.h"

namespace kestro {

// Nothing to let the access go on; otherwise the error that refuses it.
using HandlerVerdict = std::optional<IntgError>;

HandlerVerdict HandlePropertySet(IntgInstance& instance, const PropertyRow& row, const PropertyValue& value);
// May fill value itself; the generic copy follows unless the row is an action.
HandlerVerdict HandlePropertyGet(IntgInstance& instance, const PropertyRow& row, PropertyValue& value);

// The bytes written into the buffer that value holds, which then holds just them; false when they do not fit.
bool CopyOut(PropertyValue& value, ByteView bytes);

// The postal selection as the decode request carries it; nothing for a selection the engine does not know.
std::optional<int32_t> PostalOptionsOf(int32_t selection);

}  // namespace kestro
