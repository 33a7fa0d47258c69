// A symbol that has just joined a group, as the grouping rules see it.
#pragma once

#include <span>

#include "frontend/grouping/group_rules.h"

namespace kestro::grouping {

struct Arrival {
  SymbolGroup& group;
  const KeptProperties& properties;
  SdResult& symbol = group.records.back();
  std::span<SdResult> earlier{group.records.data(), group.records.size() - 1};

  bool Collects(GroupKind kind) const { return group.kind == kind; }
  bool CollectsOtherThan(GroupKind kind) const { return !Collects(GroupKind::None) && !Collects(kind); }
  bool Follows(SdSymbology symbology) const { return !earlier.empty() && earlier.back().symbology == symbology; }

  // The symbol is a message by itself.
  RuleOutcome Alone() const { return earlier.empty() ? RuleOutcome::Complete : RuleOutcome::Restart; }

  RuleOutcome Hold(GroupKind kind) const {
    group.kind = kind;
    return RuleOutcome::Hold;
  }

  RuleOutcome HoldFor(GroupKind kind, int timeoutMs) const {
    group.timed = true;
    group.timeoutMs = timeoutMs;
    return Hold(kind);
  }

  // The rule has put the whole message into the first record.
  RuleOutcome Joined() const {
    while (group.records.size() > 1) group.records.Pop();
    group.records.front().groupSize = 1;
    return RuleOutcome::Complete;
  }
};

RuleOutcome UpcEanRule(const Arrival& arrival);
RuleOutcome Code128AndDataBarRule(const Arrival& arrival);
RuleOutcome Code39Rule(const Arrival& arrival);
RuleOutcome Code93Rule(const Arrival& arrival);
RuleOutcome CodabarRule(const Arrival& arrival);
RuleOutcome Pdf417Rule(const Arrival& arrival);

}  // namespace kestro::grouping
