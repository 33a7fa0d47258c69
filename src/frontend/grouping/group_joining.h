// What happens to a complete group before it is delivered.
#pragma once

#include "frontend/core/kept_properties.h"
#include "frontend/grouping/symbol_group.h"

namespace kestro {

// Puts the records in order, joins those that are one message and applies the GS1 conversion. Afterwards the first
// record's groupSize tells how many of them count. False when the group lacks a symbol or is too long for a record.
bool OrderAndJoin(GroupRecords& records, const KeptProperties& properties);

// The ordering alone: by sequence number, and by place in the image where the numbers leave gaps. Records that get no
// place are dropped.
bool OrderGroup(GroupRecords& records, bool upsideDown);

}  // namespace kestro
