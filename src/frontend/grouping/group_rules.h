// The rules, one for each symbology, by which a symbol starts, continues or completes a message of several symbols.
#pragma once

#include "frontend/core/kept_properties.h"
#include "frontend/grouping/symbol_group.h"

namespace kestro {

enum class RuleOutcome {
  Complete,   // the records are a message
  Hold,       // they wait for more
  Restart,    // the symbol does not belong to those before it: drop them and try it again, alone
  Refuse,     // drop all, the symbol too
  TooLong,    // the same, because the message would not fit into a record
  Duplicate,  // drop only the symbol
};

// The arriving symbol is the group's last record.
RuleOutcome ApplyGroupRule(SymbolGroup& group, const KeptProperties& properties);

// Takes the start and stop characters off unless they are to be sent.
void ApplyCodabarStartStop(SdResult& symbol, const KeptProperties& properties);

}  // namespace kestro
