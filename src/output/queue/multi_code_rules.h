// The user's description of a set of different barcodes that is sent as one: a rule for each, in output order.
#pragma once

#include <cstddef>
#include <optional>

#include "frontend/decode_result.h"
#include "settings/profile.h"

namespace kestro::output {

struct RuleMatch {
  size_t rule;
  size_t ruleCount;
};

// The first rule that takes the result. A result of two parts, or one without an identifier, matches none.
std::optional<RuleMatch> MatchMultiCodeRules(const SettingsProfile& profile, const DecodeResult& result);

// Counts every rule that has an identifier, also behind the end of the list.
int MultiCodeRulesInUse(const SettingsProfile& profile);

}  // namespace kestro::output
